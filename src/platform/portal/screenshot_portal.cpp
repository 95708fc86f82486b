// Pictures of the whole desktop through the Screenshot portal, read from its file and removed.

#include "platform/portal/screenshot_portal.h"

#include "platform/portal/desktop_portal.h"
#include "platform/portal/screenshot_permission.h"

#include <QFile>
#include <QImageReader>
#include <QUrl>

#include <utility>

namespace zorvend {

namespace {

// A result with no picture, only the reason; its other parts are empty.
DesktopPicture NoPicture(const QString& why)
{
    return {{}, why, {}};
}

DesktopPicture ReadPicture(const PortalAnswer& answer, QDBusConnection& bus, const QString& cancelAdvice)
{
    // An Error is reported as it stands, before the response code is looked at.
    if (!answer.Error.isEmpty())
        return NoPicture(QStringLiteral("the desktop portal failed: ") + answer.Error);
    if (answer.Code == 1)
        return NoPicture(QStringLiteral("the desktop's screenshot was cancelled") +
            (cancelAdvice.isEmpty() ? QString() : QStringLiteral("; ") + cancelAdvice));
    // A kept "Deny" refuses every later screenshot without a word: say how
    // to lift it, since nothing else will.
    if (answer.Code != 0 && ScreenshotsDenied(bus))
        return NoPicture(QStringLiteral("the desktop refused the screenshot: it denies screenshots to programs outside "
                                        "Flatpak since they were denied once; to allow them, run ") +
            AllowScreenshotsCommand());
    // Any other non-zero code, when no Deny is stored.
    if (answer.Code != 0)
        return NoPicture(QStringLiteral("the desktop refused the screenshot"));
    const QUrl uri(answer.Results.value(QStringLiteral("uri")).toString());
    // Only a local file can be read and then removed; anything else is reported with its URI.
    if (!uri.isLocalFile())
        return NoPicture(QStringLiteral("the desktop's screenshot is not a local file: ") + uri.toString());
    const QString file = uri.toLocalFile();
    QImageReader reader(file);
    // Problem stays empty when the read succeeds.
    DesktopPicture picture{reader.read(), {}, {}};
    if (picture.Picture.isNull())
        picture.Problem = QStringLiteral("cannot read the desktop's screenshot ") + file + QStringLiteral(": ") +
            reader.errorString();
    // The file is removed whether or not it could be read, so no screenshot is left behind.
    QFile::remove(file);
    return picture;
}

} // namespace

void ScreenshotPortal::Take(std::function<void(const DesktopPicture&)> taken)
{
    // The empty string is the parent window. With interactive false, no selection dialog is asked
    // for. The callback keeps cancelAdvice_ as it was when the request was made, and it captures
    // `this`, so this object must outlive the request.
    portal_.Request(QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"), {QString()},
        {{QStringLiteral("interactive"), false}, {QStringLiteral("modal"), false}},
        [this, taken = std::move(taken), advice = cancelAdvice_](const PortalAnswer& answer) {
            // ReadPicture runs here, so a refusal also makes a blocking permission-store lookup of
            // up to 2 s.
            taken(ReadPicture(answer, portal_.Bus(), advice));
        });
}

} // namespace zorvend
