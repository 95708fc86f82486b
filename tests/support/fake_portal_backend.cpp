// A desktop portal backend for tests: global shortcuts, screenshots and access, driven by the test.

// A desktop portal backend for tests, behind the real xdg-desktop-portal on
// a private session bus: org.freedesktop.impl.portal.GlobalShortcuts (with
// its sessions), Screenshot and Access. It binds what it is asked to bind,
// remembers the bindings across sessions as a desktop does, grants access,
// and answers screenshots from a queue the test fills. The test drives it
// through org.zorvend.test.FakePortal on /org/zorvend/test:
//   Activate(s id), Deactivate(s id): the shortcut's signals;
//   Reassign(s id, s trigger): the user gave the shortcut another key;
//   CloseSession(): the desktop ends the session;
//   QueueScreenshot(u code, s picture): the answer to a coming Screenshot;
//   Events() -> as: what the backend was asked, in order.
// Usage: fake_portal_backend BUS_NAME
#include "platform/portal/portal_shortcuts.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QUrl>

#include <cstdio>
#include <deque>

namespace {

using zorvend::PortalShortcut;
using zorvend::PortalShortcuts;

// The path the portal frontend calls this backend on; main registers it with SubPath, so session
// objects below it, such as those whose Close is handled here, reach the same object.
const QString kDesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kControlPath = QStringLiteral("/org/zorvend/test");
const QString kShortcutsInterface = QStringLiteral("org.freedesktop.impl.portal.GlobalShortcuts");
const QString kScreenshotInterface = QStringLiteral("org.freedesktop.impl.portal.Screenshot");
const QString kAccessInterface = QStringLiteral("org.freedesktop.impl.portal.Access");
const QString kSessionInterface = QStringLiteral("org.freedesktop.impl.portal.Session");
const QString kControlInterface = QStringLiteral("org.zorvend.test.FakePortal");

// What one Screenshot call answers. With the queue empty, the default Code of 2 applies: it is not
// 0, so the reply carries no uri.
struct ScreenshotAnswer {
    uint Code = 2;
    QString Picture;
};

// One virtual object serves both the desktop path and the control path. Every message is answered
// synchronously from the state below, which lives as long as the process.
class FakePortal final : public QDBusVirtualObject {
public:
    explicit FakePortal(QDBusConnection bus) : bus_(std::move(bus)) { }

    // Only the desktop path is described. GlobalShortcuts and Screenshot each get a read-only
    // version property, and Access is listed with no members.
    QString introspect(const QString& path) const override
    {
        if (path != kDesktopPath)
            return {};
        const QString version = QStringLiteral("<property name=\"version\" type=\"u\" access=\"read\"/>");
        return QStringLiteral("<interface name=\"%1\">%2</interface><interface name=\"%3\">%2</interface>"
                              "<interface name=\"%4\"/>")
            .arg(kShortcutsInterface, version, kScreenshotInterface, kAccessInterface);
    }

    // Returning true tells Qt that the message was handled. Handle builds a reply or an error for
    // every message, so no caller is left waiting, even for a method nobody handles.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QDBusMessage reply = Handle(message);
        connection.send(reply);
        return true;
    }

private:
    QDBusMessage Handle(const QDBusMessage& m)
    {
        const QString member = m.member();
        const QString interface = m.interface();
        const QVariantList args = m.arguments();
        if (interface == QStringLiteral("org.freedesktop.DBus.Properties")) {
            // Version 1 of every interface: the frontend then asks no Access
            // dialog before a screenshot, as with xdg-desktop-portal-wlr.
            if (member == QStringLiteral("Get"))
                return m.createReply(QVariant::fromValue(QDBusVariant(uint(1))));
            // Any other Properties member, GetAll included, gets the same version as a one-entry
            // map.
            return m.createReply(QVariantMap{{QStringLiteral("version"), uint(1)}});
        }
        if (interface == kShortcutsInterface && member == QStringLiteral("CreateSession")) {
            // The second argument is the session handle the frontend chose. Only the latest one is
            // kept, and every later signal names it.
            session_ = args.value(1).value<QDBusObjectPath>().path();
            Record(QStringLiteral("create-session ") + session_);
            return m.createReply(QVariantList{uint(0), QVariantMap{{QStringLiteral("session_handle"), session_}}});
        }
        if (interface == kShortcutsInterface && member == QStringLiteral("BindShortcuts")) {
            // Forget runs before each append, so binding an id again replaces its entry instead of
            // duplicating it. bound_ is not cleared when a session ends, so the bindings outlive
            // their session.
            for (const PortalShortcut& asked : qdbus_cast<PortalShortcuts>(args.value(2))) {
                const QString trigger = asked.Properties.value(QStringLiteral("preferred_trigger")).toString();
                const QString description = asked.Properties.value(QStringLiteral("description")).toString();
                Record(
                    QStringLiteral("bind ") + asked.Id + QLatin1Char(' ') + trigger + QLatin1Char(' ') + description);
                Forget(asked.Id);
                bound_.append({asked.Id,
                    {{QStringLiteral("description"), description}, {QStringLiteral("trigger_description"), trigger}}});
            }
            // The reply lists everything bound so far, not only the shortcuts asked for in this
            // call.
            return m.createReply(QVariantList{uint(0), Listing()});
        }
        if (interface == kShortcutsInterface && member == QStringLiteral("ListShortcuts")) {
            Record(QStringLiteral("list"));
            return m.createReply(QVariantList{uint(0), Listing()});
        }
        if (interface == kSessionInterface && member == QStringLiteral("Close")) {
            Record(QStringLiteral("close-session ") + m.path());
            // Closing an older session leaves the current handle in place; only the session in use
            // is cleared.
            if (m.path() == session_)
                session_.clear();
            return m.createReply();
        }
        if (interface == kScreenshotInterface && member == QStringLiteral("Screenshot")) {
            Record(QStringLiteral("screenshot"));
            ScreenshotAnswer answer;
            // Answers are taken in the order they were queued, one per Screenshot call.
            if (!screenshots_.empty()) {
                answer = screenshots_.front();
                screenshots_.pop_front();
            }
            QVariantMap results;
            if (answer.Code == 0)
                results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(answer.Picture).toString());
            return m.createReply(QVariantList{answer.Code, results});
        }
        if (interface == kAccessInterface && member == QStringLiteral("AccessDialog"))
            return m.createReply(QVariantList{uint(0), QVariantMap{}});
        if (interface == kControlInterface)
            return Control(m);
        return m.createErrorReply(QDBusError::UnknownMethod, member);
    }

    QDBusMessage Control(const QDBusMessage& m)
    {
        const QString member = m.member();
        const QVariantList args = m.arguments();
        // Milliseconds times 1000 gives microseconds, so 1234 ms becomes 1234000.
        const quint64 now = quint64(QDateTime::currentMSecsSinceEpoch()) * 1000;
        if (member == QStringLiteral("Activate") || member == QStringLiteral("Deactivate")) {
            QDBusMessage signal = QDBusMessage::createSignal(kDesktopPath, kShortcutsInterface,
                member == QStringLiteral("Activate") ? QStringLiteral("Activated") : QStringLiteral("Deactivated"));
            // The signal's arguments are the current session's path, the shortcut id, the
            // timestamp and an empty options map.
            signal << QVariant::fromValue(QDBusObjectPath(session_)) << args.value(0).toString() << now
                   << QVariantMap{};
            bus_.send(signal);
        } else if (member == QStringLiteral("Reassign")) {
            // Every entry with the matching id gets the new trigger. ShortcutsChanged then carries
            // the whole bound list, not just the changed shortcut.
            for (PortalShortcut& shortcut : bound_) {
                if (shortcut.Id == args.value(0).toString())
                    shortcut.Properties.insert(QStringLiteral("trigger_description"), args.value(1).toString());
            }
            QDBusMessage signal =
                QDBusMessage::createSignal(kDesktopPath, kShortcutsInterface, QStringLiteral("ShortcutsChanged"));
            signal << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(bound_);
            bus_.send(signal);
        } else if (member == QStringLiteral("CloseSession")) {
            // Later signals still name the closed session: the frontend
            // should drop them.
            bus_.send(QDBusMessage::createSignal(session_, kSessionInterface, QStringLiteral("Closed")));
        } else if (member == QStringLiteral("QueueScreenshot")) {
            screenshots_.push_back({args.value(0).toUInt(), args.value(1).toString()});
        } else if (member == QStringLiteral("Events")) {
            // The whole record is returned each time; it is never cleared, so a test can compare
            // the full sequence of calls.
            return m.createReply(events_);
        } else {
            return m.createErrorReply(QDBusError::UnknownMethod, member);
        }
        // Every handled control member except Events answers with an empty reply.
        return m.createReply();
    }

    // This builds the results map that BindShortcuts and ListShortcuts both reply with.
    QVariantMap Listing() const { return {{QStringLiteral("shortcuts"), QVariant::fromValue(bound_)}}; }

    // This removes every binding with this id. A missing id is not an error.
    void Forget(const QString& id)
    {
        bound_.removeIf([&](const PortalShortcut& shortcut) { return shortcut.Id == id; });
    }

    void Record(const QString& event)
    {
        events_ << event;
        // Each event also goes to standard output, flushed at once, so whoever reads the process's
        // output sees events as they happen even when output is piped.
        std::printf("%s\n", qPrintable(event));
        std::fflush(stdout);
    }

    QDBusConnection bus_;
    QString session_;
    // Shortcuts in the order they were first bound. A rebound id moves to the end.
    PortalShortcuts bound_;
    std::deque<ScreenshotAnswer> screenshots_;
    QStringList events_;
};

} // namespace

// Exit status 2 means wrong usage, and 1 means the bus would not accept the objects or the name.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fake_portal_backend BUS_NAME\n");
        return 2;
    }
    // The shortcut types must be registered before any BindShortcuts argument is read with
    // qdbus_cast or any list is sent.
    zorvend::RegisterPortalShortcutTypes();
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakePortal portal(bus);
    // The service name is requested last, so by the time the name appears on the bus, both objects
    // are already in place to answer.
    if (!bus.registerVirtualObject(kDesktopPath, &portal, QDBusConnection::SubPath) ||
        !bus.registerVirtualObject(kControlPath, &portal) || !bus.registerService(QString::fromUtf8(argv[1]))) {
        std::fprintf(stderr, "fake_portal_backend: cannot take %s on the session bus\n", argv[1]);
        return 1;
    }
    return application.exec();
}
