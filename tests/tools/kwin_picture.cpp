// KWin's own picture of the primary screen: the reference and the eye of the KWin tests and bench.

// kwin_picture: writes the picture KWin's ScreenShot2 gives of the primary
// screen, in physical pixels and without the pointer, to standard output as
// a PPM picture.
// kwin_picture --time: takes the same picture and prints instead the
// milliseconds from the request to the picture in memory (its start not
// counted).
// kwin_picture --watch X Y: asks KWin for the one pixel at logical (X, Y)
// over and over (each answer waits for KWin's next frame); prints "ready"
// once it has the first, then, when an answer differs from it, the
// CLOCK_MONOTONIC time in nanoseconds at which that answer came.
// Exits 1 when KWin gives nothing (this program's desktop entry must grant
// it the interface).
#include "platform/portal/desktop_portal.h"
#include "platform/portal/kwin_screenshot.h"
#include "platform/portal/screenshot_portal.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QGuiApplication>
#include <QImage>
#include <QVariantMap>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

// The raw pixels KWin writes for the one-pixel area at (x, y), or nothing.
std::optional<QByteArray> AreaPixel(QDBusConnection& bus, int x, int y)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"),
        QStringLiteral("/org/kde/KWin/ScreenShot2"), QStringLiteral("org.kde.KWin.ScreenShot2"),
        QStringLiteral("CaptureArea"));
    call << x << y << 1u << 1u
         << QVariantMap{{QStringLiteral("native-resolution"), false}, {QStringLiteral("include-cursor"), false}}
         << QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]));
    close(ends[1]);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    // The call's copy of the write end goes with it.
    call = QDBusMessage();
    QByteArray pixels;
    char buffer[256];
    for (ssize_t got; reply.type() == QDBusMessage::ReplyMessage && (got = read(ends[0], buffer, sizeof buffer)) > 0;)
        pixels.append(buffer, got);
    close(ends[0]);
    if (reply.type() != QDBusMessage::ReplyMessage || pixels.isEmpty())
        return std::nullopt;
    return pixels;
}

int Watch(QDBusConnection& bus, int x, int y)
{
    const std::optional<QByteArray> first = AreaPixel(bus, x, y);
    if (!first)
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        const std::optional<QByteArray> now = AreaPixel(bus, x, y);
        if (!now)
            return 1;
        if (*now != *first) {
            timespec seen{};
            clock_gettime(CLOCK_MONOTONIC, &seen);
            std::printf("%lld\n", static_cast<long long>(seen.tv_sec) * 1000000000LL + seen.tv_nsec);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!zorvend::KWinScreenShot::Offered(bus)) {
        std::fputs("kwin_picture: KWin offers no ScreenShot2\n", stderr);
        return 1;
    }
    if (argc == 4 && QByteArray(argv[1]) == "--watch")
        return Watch(bus, std::atoi(argv[2]), std::atoi(argv[3]));
    zorvend::DesktopPortal portal(bus);
    zorvend::ScreenshotPortal unused(portal);
    // A picture from anywhere but KWin is no answer here.
    zorvend::KWinScreenShot kwin(bus, unused, [](const QString& line) {
        std::fprintf(stderr, "kwin_picture: %s\n", qPrintable(line));
        std::exit(1);
    });
    const bool timed = argc == 2 && QByteArray(argv[1]) == "--time";
    const auto asked = std::chrono::steady_clock::now();
    kwin.Take([timed, asked](const zorvend::DesktopPicture& taken) {
        if (timed) {
            std::printf("%.1f\n", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
            QCoreApplication::exit(std::fflush(stdout) == 0 ? 0 : 1);
            return;
        }
        const QImage rgb = taken.Picture.convertToFormat(QImage::Format_RGB888);
        std::printf("P6\n%d %d\n255\n", rgb.width(), rgb.height());
        for (int y = 0; y < rgb.height(); ++y)
            std::fwrite(rgb.constScanLine(y), 3, static_cast<std::size_t>(rgb.width()), stdout);
        QCoreApplication::exit(std::fflush(stdout) == 0 ? 0 : 1);
    });
    return application.exec();
}
