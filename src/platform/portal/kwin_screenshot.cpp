// The frozen frame's picture on KDE Plasma: KWin's own ScreenShot2, else the Screenshot portal.

#include "platform/portal/kwin_screenshot.h"

#include "platform/portal/pipe_reader.h"
#include "platform/portal/screenshot_portal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QGuiApplication>
#include <QPixelFormat>
#include <QScreen>
#include <QVariantMap>

#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace zorvend {

namespace {

const QString kKWinService = QStringLiteral("org.kde.KWin");
const QString kScreenShotPath = QStringLiteral("/org/kde/KWin/ScreenShot2");
const QString kScreenShotInterface = QStringLiteral("org.kde.KWin.ScreenShot2");
const QString kNotAuthorized = QStringLiteral("org.kde.KWin.ScreenShot2.Error.NoAuthorized");

// Whether every pixel of 32-bit ARGB `pixels` is opaque.
bool Opaque(const QByteArray& pixels, int width, int height, qsizetype stride)
{
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constData() + y * stride);
        for (int x = 0; x < width; ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

// The screen's picture from the pixels KWin wrote and their layout (type
// "raw", width, height, stride, a QImage::Format and the screen's scale),
// at the screen's logical place `screen`, as QImage::Format_RGB32.
DesktopPicture KWinPicture(const QVariantMap& layout, const QByteArray& pixels, const QRect& screen)
{
    if (layout.value(QStringLiteral("type")).toString() != QStringLiteral("raw"))
        return {{}, QStringLiteral("KWin's picture is not raw pixels"), {}};
    const int width = layout.value(QStringLiteral("width")).toInt();
    const int height = layout.value(QStringLiteral("height")).toInt();
    const qsizetype stride = layout.value(QStringLiteral("stride")).toInt();
    const uint format = layout.value(QStringLiteral("format")).toUInt();
    if (format <= QImage::Format_Invalid || format >= QImage::NImageFormats)
        return {{}, QStringLiteral("KWin's picture has an unknown pixel format %1").arg(format), {}};
    const QImage::Format imageFormat = static_cast<QImage::Format>(format);
    const qsizetype rowBytes =
        (static_cast<qsizetype>(width) * QImage::toPixelFormat(imageFormat).bitsPerPixel() + 7) / 8;
    if (width <= 0 || height <= 0 || stride < rowBytes || pixels.size() < stride * (height - 1) + rowBytes)
        return {{}, QStringLiteral("KWin's picture is cut short"), {}};
    DesktopPicture picture;
    // The picture holds the pipe's data (shared, not copied) until it goes.
    // KWin's screens come as ARGB32, opaque: the same bytes as RGB32.
    auto kept = std::make_unique<QByteArray>(pixels);
    const QImage::Format shownAs = imageFormat == QImage::Format_ARGB32 && Opaque(*kept, width, height, stride)
        ? QImage::Format_RGB32
        : imageFormat;
    const QImage raw(reinterpret_cast<const uchar*>(kept->constData()), width, height, stride, shownAs,
        [](void* data) { delete static_cast<QByteArray*>(data); }, kept.get());
    if (raw.isNull())
        return {{}, QStringLiteral("KWin's picture is too large"), {}};
    kept.release();
    picture.Picture = raw.convertToFormat(QImage::Format_RGB32);
    // Physical pixels, `scale` of them to a logical unit.
    const double scale = layout.value(QStringLiteral("scale"), 1.0).toDouble();
    picture.Area = QRect(screen.topLeft(),
        scale > 0 ? QSize(static_cast<int>(std::lround(width / scale)), static_cast<int>(std::lround(height / scale)))
                  : screen.size());
    return picture;
}

} // namespace

// One picture on its way: KWin's answer (the picture's layout) and the
// pixels it writes into the pipe, which may come in either order.
struct KWinScreenShot::Capture {
    std::unique_ptr<PipeReader> pipe;
    std::optional<QVariantMap> layout;
    std::optional<QByteArray> pixels;
    QRect screen;
    std::function<void(const DesktopPicture&)> taken;
};

KWinScreenShot::KWinScreenShot(QDBusConnection bus, ScreenshotPortal& fallback, std::function<void(const QString&)> say)
    : bus_(std::move(bus)), fallback_(fallback), say_(std::move(say))
{
}

bool KWinScreenShot::Offered(QDBusConnection& bus)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        kKWinService, kScreenShotPath, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
        reply.arguments().constFirst().toString().contains(QStringLiteral("\"") + kScreenShotInterface +
            QStringLiteral("\""));
}

void KWinScreenShot::Fall(const QString& why, std::function<void(const DesktopPicture&)> taken)
{
    say_(QStringLiteral("zorvend: no picture from KWin's ScreenShot2 (") + why +
        QStringLiteral("): taking it through the Screenshot portal"));
    fallback_.Take(std::move(taken));
}

void KWinScreenShot::Take(std::function<void(const DesktopPicture&)> taken)
{
    if (refused_) {
        fallback_.Take(std::move(taken));
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        Fall(QStringLiteral("no screen"), std::move(taken));
        return;
    }
    auto capture = std::make_shared<Capture>();
    capture->screen = screen->geometry();
    try {
        capture->pipe = std::make_unique<PipeReader>();
    } catch (const std::exception& error) {
        Fall(QString::fromLocal8Bit(error.what()), std::move(taken));
        return;
    }
    capture->taken = std::move(taken);
    captures_.insert(capture);
    const std::weak_ptr<Capture> weak = capture;
    capture->pipe->OnEnd = [this, weak](const QByteArray& data, const QString& problem) {
        const std::shared_ptr<Capture> capture = weak.lock();
        if (!capture)
            return;
        capture->pixels = data;
        if (!problem.isEmpty() || capture->layout)
            Finish(capture, problem);
    };

    // The message holds copies of the write end; they go with it, so that
    // KWin's copy is the last one and its close ends the pixels.
    QDBusMessage call = QDBusMessage::createMethodCall(
        kKWinService, kScreenShotPath, kScreenShotInterface, QStringLiteral("CaptureScreen"));
    call << screen->name()
         << QVariantMap{{QStringLiteral("native-resolution"), true}, {QStringLiteral("include-cursor"), false}}
         << QVariant::fromValue(QDBusUnixFileDescriptor(capture->pipe->WriteEnd()));
    capture->pipe->CloseWriteEnd();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    call = QDBusMessage();
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, weak](QDBusPendingCallWatcher* answered) {
        answered->deleteLater();
        const std::shared_ptr<Capture> capture = weak.lock();
        if (!capture)
            return;
        const QDBusMessage reply = answered->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            if (reply.errorName() == kNotAuthorized) {
                refused_ = true;
                Finish(capture,
                    QStringLiteral("not granted: KWin grants it to Zorvend as installed, named by path in its "
                                   "desktop entry"));
            } else {
                Finish(capture, reply.errorName() + QStringLiteral(": ") + reply.errorMessage());
            }
            return;
        }
        capture->layout = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
        if (capture->pixels)
            Finish(capture, {});
    });
}

void KWinScreenShot::Finish(const std::shared_ptr<Capture>& capture, const QString& problem)
{
    if (captures_.erase(capture) == 0)
        return;
    // This may run from the pipe's own event: the pipe goes after it.
    capture->pipe.release()->deleteLater();
    auto taken = std::move(capture->taken);
    if (!problem.isEmpty()) {
        Fall(problem, std::move(taken));
        return;
    }
    const DesktopPicture picture = KWinPicture(*capture->layout, *capture->pixels, capture->screen);
    if (picture.Picture.isNull())
        Fall(picture.Problem, std::move(taken));
    else
        taken(picture);
}

} // namespace zorvend
