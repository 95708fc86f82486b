// Drives a GNOME Shell session for the tests: input through Mutter's RemoteDesktop, pictures from the Shell's own screenshots.

// Reads one command a line from the file descriptor given as its only
// argument and answers each on it with one line, "ok" or "error: why":
//   move X Y              the pointer to (X, Y), physical pixels of the monitor
//   press B / release B   a pointer button (a Linux input code: 272 is left)
//   key SYM               presses and releases the keysym SYM (decimal)
//   keydown SYM / keyup SYM
//   shot FILE             the Shell's screenshot of the whole screen, as PNG
//   shot FILE X Y W H     the same of that area only (far quicker on a busy
//                         machine than the whole screen)
//   home S                the pointer to the top-left corner of a monitor
//                         now at scale S
//   paste MIME FILE       the clipboard's content in MIME into FILE, as
//                         Mutter reads it (the session's clipboard access)
// It holds one RemoteDesktop session for its whole life (the session ends
// when its client leaves the bus) and owns org.gnome.Screenshot, the name
// the Shell lets take its screenshots. Mutter takes only relative motions
// without a screen cast, in logical units: the pointer is pushed far up and
// left to the corner, and then moved by differences divided by the scale.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const QString kRemoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString kSessionInterface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");

class Driver {
public:
    explicit Driver(int fd) : fd_(fd), bus_(QDBusConnection::sessionBus()) { }

    QString Start()
    {
        if (bus_.interface()->registerService(QStringLiteral("org.gnome.Screenshot")).value() !=
            QDBusConnectionInterface::ServiceRegistered)
            return QStringLiteral("cannot own org.gnome.Screenshot");
        const QDBusMessage created = bus_.call(QDBusMessage::createMethodCall(
            kRemoteDesktop, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), kRemoteDesktop,
            QStringLiteral("CreateSession")));
        if (created.type() != QDBusMessage::ReplyMessage)
            return created.errorMessage();
        session_ = created.arguments().value(0).value<QDBusObjectPath>().path();
        const QString problem = Session(QStringLiteral("Start"), {});
        return problem.isEmpty() ? Home() : problem;
    }

    // Runs one command line; the problem, or empty.
    QString Run(const QString& line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString command = words.value(0);
        if (command == QLatin1String("move") && words.size() == 3) {
            const double x = words[1].toDouble();
            const double y = words[2].toDouble();
            const QString problem =
                Session(QStringLiteral("NotifyPointerMotionRelative"), {(x - x_) / scale_, (y - y_) / scale_});
            x_ = x;
            y_ = y;
            return problem;
        }
        if (command == QLatin1String("home") && words.size() == 2) {
            scale_ = words[1].toDouble();
            return Home();
        }
        if ((command == QLatin1String("press") || command == QLatin1String("release")) && words.size() == 2)
            return Session(QStringLiteral("NotifyPointerButton"),
                {words[1].toInt(), command == QLatin1String("press")});
        if ((command == QLatin1String("keydown") || command == QLatin1String("keyup")) && words.size() == 2)
            return Session(QStringLiteral("NotifyKeyboardKeysym"),
                {words[1].toUInt(), command == QLatin1String("keydown")});
        if (command == QLatin1String("key") && words.size() == 2) {
            const QString problem = Session(QStringLiteral("NotifyKeyboardKeysym"), {words[1].toUInt(), true});
            return problem.isEmpty() ? Session(QStringLiteral("NotifyKeyboardKeysym"), {words[1].toUInt(), false})
                                     : problem;
        }
        if (command == QLatin1String("shot") && (words.size() == 2 || words.size() == 6)) {
            const bool area = words.size() == 6;
            QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell.Screenshot"),
                QStringLiteral("/org/gnome/Shell/Screenshot"), QStringLiteral("org.gnome.Shell.Screenshot"),
                area ? QStringLiteral("ScreenshotArea") : QStringLiteral("Screenshot"));
            if (area)
                call.setArguments({words[2].toInt(), words[3].toInt(), words[4].toInt(), words[5].toInt(), false,
                    words[1]});
            else
                call.setArguments({false, false, words[1]});
            const QDBusMessage reply = bus_.call(call, QDBus::Block, 20000);
            if (reply.type() != QDBusMessage::ReplyMessage)
                return reply.errorMessage();
            return reply.arguments().value(0).toBool() ? QString() : QStringLiteral("the Shell took no screenshot");
        }
        if (command == QLatin1String("paste") && words.size() == 3)
            return Paste(words[1], words[2]);
        return QStringLiteral("unknown command");
    }

    void Answer(const QString& problem)
    {
        const std::string line = problem.isEmpty() ? "ok\n" : "error: " + problem.toStdString() + "\n";
        if (write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            QCoreApplication::exit(1);
    }

    // Runs every whole line read so far; false once the other side is gone.
    bool Read()
    {
        char bytes[256];
        const ssize_t got = read(fd_, bytes, sizeof bytes);
        if (got <= 0)
            return false;
        pending_.append(bytes, got);
        for (qsizetype end; (end = pending_.indexOf('\n')) != -1;) {
            Answer(Run(QString::fromUtf8(pending_.left(end))));
            pending_.remove(0, end + 1);
        }
        return true;
    }

private:
    // Reads the selection through the session, which Mutter serves from
    // the program that owns it.
    QString Paste(const QString& type, const QString& file)
    {
        if (!clipboardEnabled_) {
            if (const QString problem = Session(QStringLiteral("EnableClipboard"), {QVariantMap{}}); !problem.isEmpty())
                return problem;
            clipboardEnabled_ = true;
        }
        QDBusMessage call =
            QDBusMessage::createMethodCall(kRemoteDesktop, session_, kSessionInterface, QStringLiteral("SelectionRead"));
        call.setArguments({type});
        const QDBusMessage reply = bus_.call(call, QDBus::Block, 20000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return reply.errorMessage();
        const int fd = reply.arguments().value(0).value<QDBusUnixFileDescriptor>().fileDescriptor();
        QByteArray bytes;
        char chunk[65536];
        for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;)
            bytes.append(chunk, got);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return QStringLiteral("cannot write ") + file;
        return {};
    }

    QString Home()
    {
        x_ = 0;
        y_ = 0;
        return Session(QStringLiteral("NotifyPointerMotionRelative"), {-100000.0, -100000.0});
    }

    QString Session(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kRemoteDesktop, session_, kSessionInterface, method);
        call.setArguments(arguments);
        const QDBusMessage reply = bus_.call(call);
        return reply.type() == QDBusMessage::ReplyMessage ? QString() : reply.errorMessage();
    }

    int fd_;
    double scale_ = 1;
    QDBusConnection bus_;
    bool clipboardEnabled_ = false;
    QString session_;
    QByteArray pending_;
    double x_ = 0;
    double y_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gnome_shell_driver FD\n");
        return 2;
    }
    const int fd = std::atoi(argv[1]);
    Driver driver(fd);
    driver.Answer(driver.Start());
    QSocketNotifier readable(fd, QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        if (!driver.Read())
            QCoreApplication::quit();
    });
    return application.exec();
}
