// The desktop portal on the session bus: its interfaces, and requests answered by a Response.

#include "platform/portal/desktop_portal.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QXmlStreamReader>

#include <utility>

namespace zorvend {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Long enough for a desktop that starts its portal on this first call.
constexpr int kIntrospectTimeoutMs = 10000;

} // namespace

DesktopPortal::DesktopPortal(QDBusConnection bus) : bus_(std::move(bus)) { }

QStringList DesktopPortal::Interfaces()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kIntrospectTimeoutMs);
    QStringList interfaces;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return interfaces;
    QXmlStreamReader xml(reply.arguments().constFirst().toString());
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("interface"))
            interfaces << xml.attributes().value(QStringLiteral("name")).toString();
    }
    return interfaces;
}

QString DesktopPortal::RequestPath(const QString& token) const
{
    // ":1.42" becomes "1_42".
    QString sender = bus_.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void DesktopPortal::Listen(const QString& path)
{
    bus_.connect(
        kPortalService, path, kRequestInterface, QStringLiteral("Response"), this, SLOT(OnResponse(QDBusMessage)));
}

void DesktopPortal::Request(const QString& interface, const QString& method, QVariantList arguments,
    QVariantMap options, std::function<void(const PortalAnswer&)> answered)
{
    const QString token = QStringLiteral("zorvend%1").arg(++requests_);
    const QString path = RequestPath(token);
    options.insert(QStringLiteral("handle_token"), token);
    arguments << options;
    waiting_[path] = std::move(answered);
    Listen(path);

    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, interface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, path](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        if (reply.isError()) {
            Answer(path, PortalAnswer{2, {}, reply.error().message()});
            return;
        }
        // Portals older than the handle_token answer on a path of their own.
        const QString handle = reply.value().path();
        if (handle != path && waiting_.count(path) != 0) {
            waiting_[handle] = std::move(waiting_[path]);
            waiting_.erase(path);
            bus_.disconnect(kPortalService, path, kRequestInterface, QStringLiteral("Response"), this,
                SLOT(OnResponse(QDBusMessage)));
            Listen(handle);
        }
    });
}

void DesktopPortal::OnResponse(const QDBusMessage& response)
{
    const QVariantList arguments = response.arguments();
    PortalAnswer answer;
    if (arguments.size() >= 2) {
        answer.Code = arguments.at(0).toUInt();
        answer.Results = qdbus_cast<QVariantMap>(arguments.at(1));
    } else {
        answer.Error = QStringLiteral("the portal's answer has no response code");
    }
    Answer(response.path(), answer);
}

void DesktopPortal::Answer(const QString& path, const PortalAnswer& answer)
{
    const auto found = waiting_.find(path);
    if (found == waiting_.end())
        return;
    const auto answered = std::move(found->second);
    waiting_.erase(found);
    bus_.disconnect(
        kPortalService, path, kRequestInterface, QStringLiteral("Response"), this, SLOT(OnResponse(QDBusMessage)));
    answered(answer);
}

} // namespace zorvend
