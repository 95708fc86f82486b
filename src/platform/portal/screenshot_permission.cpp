// Whether the desktop keeps a "Deny" or an "Allow" to screenshots for unsandboxed programs, and how to lift a Deny.

#include "platform/portal/screenshot_permission.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QMap>
#include <QStringList>

namespace zorvend {

namespace {

const QString kStoreService = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
const QString kStorePath = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");
const QString kStoreInterface = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
// The table and the entry the Screenshot portal keeps its answers in; the
// application id of an unsandboxed program is empty.
const QString kTable = QStringLiteral("screenshot");
const QString kEntry = QStringLiteral("screenshot");

constexpr int kLookupTimeoutMs = 2000;

// What the store holds for unsandboxed programs: "yes", "no", or nothing.
QStringList StoredAnswer(QDBusConnection& bus)
{
    QDBusMessage lookup = QDBusMessage::createMethodCall(kStoreService, kStorePath, kStoreInterface,
        QStringLiteral("Lookup"));
    lookup.setArguments({kTable, kEntry});
    const QDBusMessage reply = bus.call(lookup, QDBus::Block, kLookupTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<QMap<QString, QStringList>>(reply.arguments().constFirst()).value(QString());
}

} // namespace

bool ScreenshotsDenied(QDBusConnection& bus)
{
    return StoredAnswer(bus).contains(QStringLiteral("no"));
}

bool ScreenshotsAllowed(QDBusConnection& bus)
{
    return StoredAnswer(bus).contains(QStringLiteral("yes"));
}

QString AllowScreenshotsCommand()
{
    return QStringLiteral("gdbus call --session --dest ") + kStoreService + QStringLiteral(" --object-path ") +
        kStorePath + QStringLiteral(" --method ") + kStoreInterface +
        QStringLiteral(".SetPermission screenshot true screenshot '' \"['yes']\"");
}

} // namespace zorvend
