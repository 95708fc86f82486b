// A StatusNotifier host that shows nothing: it makes a session's tray present for the KWin tests.

// Registers as a StatusNotifierHost with the session's
// org.kde.StatusNotifierWatcher, as a desktop's panel does, so that
// programs show their tray icons (and send their notifications) as
// StatusNotifier items; then runs until it is ended. Exits 1 when the
// watcher does not take it.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString name = QStringLiteral("org.kde.StatusNotifierHost-%1").arg(getpid());
    if (!bus.registerService(name)) {
        std::fputs("status_notifier_host: cannot own the host's name\n", stderr);
        return 1;
    }
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.kde.StatusNotifierWatcher"),
        QStringLiteral("/StatusNotifierWatcher"), QStringLiteral("org.kde.StatusNotifierWatcher"),
        QStringLiteral("RegisterStatusNotifierHost"))
                                            << name);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "status_notifier_host: %s\n", qPrintable(reply.errorMessage()));
        return 1;
    }
    return application.exec();
}
