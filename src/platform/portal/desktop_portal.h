// The desktop portal on the session bus: its interfaces, and requests answered by a Response.

#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <map>

class QDBusMessage;

namespace zorvend {

// How a portal request ended: Code 0 with its Results when it was granted,
// 1 when the user cancelled it, 2 otherwise (refused, or the call itself
// failed, which Error then says).
struct PortalAnswer {
    uint Code = 2;
    QVariantMap Results;
    QString Error;
};

// The desktop portal (org.freedesktop.portal.Desktop) on a session bus.
class DesktopPortal final : public QObject {
    Q_OBJECT

public:
    explicit DesktopPortal(QDBusConnection bus);
    DesktopPortal(const DesktopPortal&) = delete;
    DesktopPortal& operator=(const DesktopPortal&) = delete;

    QDBusConnection& Bus() { return bus_; }

    // The portal interfaces the desktop offers, such as
    // "org.freedesktop.portal.Screenshot"; none when no portal answers. The
    // first call may start the portal, so it waits up to a few seconds.
    QStringList Interfaces();

    // Calls `method` of the portal `interface` with `arguments` and then
    // `options`, given a handle_token of its own, and runs `answered` once,
    // with the request's Response or the call's failure. The Response is
    // listened for before the call, and until it comes, whatever becomes of
    // the caller: the portal drops a request whose caller leaves the bus.
    void Request(const QString& interface, const QString& method, QVariantList arguments, QVariantMap options,
        std::function<void(const PortalAnswer&)> answered);

    // Whether a request is waiting for its Response.
    bool Waiting() const { return !waiting_.empty(); }

private slots:
    void OnResponse(const QDBusMessage& response);

private:
    // The object path the portal gives the request whose handle_token is `token`.
    QString RequestPath(const QString& token) const;
    void Listen(const QString& path);
    void Answer(const QString& path, const PortalAnswer& answer);

    QDBusConnection bus_;
    quint64 requests_ = 0;
    // What to run with each awaited Response, by request path.
    std::map<QString, std::function<void(const PortalAnswer&)>> waiting_;
};

} // namespace zorvend
