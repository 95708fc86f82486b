// Times each way a program outside Flatpak can picture a GNOME 43 screen, run inside the session by gnome_bench.

// Usage: gnome_capture_routes ROUTE RUNS, ROUTE one of
//   portal   the Screenshot portal (interactive=false), as Zorvend asks it:
//            the call until the Response, then reading the PNG it wrote
//   shell    org.gnome.Shell.Screenshot without the flash (the portal's
//            backend asks for it with): only callers owning an allow-listed name
//            (gsd-media-keys's here, which the headless session does not run)
//            may; the call, then the PNG
//   mutter   org.gnome.Mutter.ScreenCast's RecordMonitor of the primary
//            monitor, without the cursor, until PipeWire delivers the first
//            frame, as Zorvend takes it (MutterScreenCast): the session's
//            creation, its start, the stream's connection and the frame
// Prints one line per run: "ROUTE desktop_ms read_ms total_ms WxH", and
// writes the last picture as PPM to ROUTE.ppm in the current directory, so
// that the routes' pixels can be compared.
#include "platform/portal/desktop_portal.h"
#include "platform/portal/mutter_screen_cast.h"
#include "platform/portal/screenshot_portal.h"


#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Timed {
    double desktopMs = 0;
    double readMs = 0;
    QImage picture;
};

QImage ReadPng(const QString& file)
{
    QImageReader reader(file);
    QImage picture = reader.read();
    QFile::remove(file);
    if (picture.isNull())
        throw std::runtime_error("cannot read " + file.toStdString());
    return picture;
}

Timed ThroughPortal(zorvend::DesktopPortal& portal)
{
    Timed timed;
    QEventLoop loop;
    zorvend::PortalAnswer answer;
    const auto start = Clock::now();
    portal.Request(QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"), {QString()},
        {{QStringLiteral("interactive"), false}, {QStringLiteral("modal"), false}},
        [&](const zorvend::PortalAnswer& given) {
            answer = given;
            loop.quit();
        });
    loop.exec();
    const auto answered = Clock::now();
    if (answer.Code != 0)
        throw std::runtime_error("the portal refused: " + answer.Error.toStdString());
    timed.picture = ReadPng(QUrl(answer.Results.value(QStringLiteral("uri")).toString()).toLocalFile());
    timed.desktopMs = Ms(start, answered);
    timed.readMs = Ms(answered, Clock::now());
    return timed;
}

Timed ThroughShell(QDBusConnection& bus)
{
    Timed timed;
    const QString file = QDir::currentPath() + QStringLiteral("/shell-route.png");
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell.Screenshot"),
        QStringLiteral("/org/gnome/Shell/Screenshot"), QStringLiteral("org.gnome.Shell.Screenshot"),
        QStringLiteral("Screenshot"));
    call.setArguments({false, false, file});
    const auto start = Clock::now();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 20000);
    const auto answered = Clock::now();
    if (reply.type() != QDBusMessage::ReplyMessage || !reply.arguments().value(0).toBool())
        throw std::runtime_error("the Shell refused: " + reply.errorMessage().toStdString());
    timed.picture = ReadPng(file);
    timed.desktopMs = Ms(start, answered);
    timed.readMs = Ms(answered, Clock::now());
    return timed;
}

Timed ThroughMutter(zorvend::MutterScreenCast& screenCast)
{
    Timed timed;
    QEventLoop loop;
    const auto start = Clock::now();
    screenCast.Take([&](const zorvend::DesktopPicture& taken) {
        timed.picture = taken.Picture;
        loop.quit();
    });
    loop.exec();
    if (timed.picture.isNull())
        throw std::runtime_error("no picture");
    timed.desktopMs = Ms(start, Clock::now());
    return timed;
}

void WritePpm(const QImage& picture, const QString& file)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + file.toStdString());
    out.write(QStringLiteral("P6\n%1 %2\n255\n").arg(rgb.width()).arg(rgb.height()).toLatin1());
    for (int y = 0; y < rgb.height(); ++y)
        out.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), 3 * rgb.width());
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QString route = argc == 3 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int runs = argc == 3 ? std::atoi(argv[2]) : 0;
    if (runs < 1 || (route != QLatin1String("portal") && route != QLatin1String("shell") &&
                        route != QLatin1String("mutter"))) {
        std::fprintf(stderr, "usage: gnome_capture_routes portal|shell|mutter RUNS\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    zorvend::DesktopPortal portal(bus);
    zorvend::ScreenshotPortal screenshots(portal);
    // Zorvend's own route: the portal only when the screen cast fails, which it says.
    zorvend::MutterScreenCast screenCast(bus, screenshots, [](const QString& line) {
        std::fprintf(stderr, "%s\n", qPrintable(line));
        std::exit(1);
    });
    if (route == QLatin1String("shell") &&
        bus.interface()->registerService(QStringLiteral("org.gnome.SettingsDaemon.MediaKeys")).value() !=
            QDBusConnectionInterface::ServiceRegistered) {
        std::fprintf(stderr, "cannot own org.gnome.SettingsDaemon.MediaKeys\n");
        return 1;
    }
    try {
        Timed timed;
        for (int run = 0; run < runs; ++run) {
            const auto start = Clock::now();
            timed = route == QLatin1String("portal") ? ThroughPortal(portal)
                : route == QLatin1String("shell")    ? ThroughShell(bus)
                                                     : ThroughMutter(screenCast);
            std::printf("%s %.1f %.1f %.1f %dx%d\n", qPrintable(route), timed.desktopMs, timed.readMs,
                Ms(start, Clock::now()), timed.picture.width(), timed.picture.height());
            std::fflush(stdout);
        }
        WritePpm(timed.picture, route + QStringLiteral(".ppm"));
    } catch (const std::exception& problem) {
        std::fprintf(stderr, "gnome_capture_routes: %s\n", problem.what());
        return 1;
    }
    return 0;
}
