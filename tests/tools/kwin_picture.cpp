// Writes KWin's own picture of the primary screen as PPM: the reference and the eye of the KWin tests.

// Writes the picture KWin's ScreenShot2 gives of the primary screen, in
// physical pixels and without the pointer, to standard output as a PPM
// picture. Exits 1 when KWin gives none (this program's desktop entry must
// grant it the interface).
#include "platform/portal/desktop_portal.h"
#include "platform/portal/kwin_screenshot.h"
#include "platform/portal/screenshot_portal.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!zorvend::KWinScreenShot::Offered(bus)) {
        std::fputs("kwin_picture: KWin offers no ScreenShot2\n", stderr);
        return 1;
    }
    zorvend::DesktopPortal portal(bus);
    zorvend::ScreenshotPortal unused(portal);
    // A picture from anywhere but KWin is no answer here.
    zorvend::KWinScreenShot kwin(bus, unused, [](const QString& line) {
        std::fprintf(stderr, "kwin_picture: %s\n", qPrintable(line));
        std::exit(1);
    });
    kwin.Take([](const zorvend::DesktopPicture& taken) {
        const QImage rgb = taken.Picture.convertToFormat(QImage::Format_RGB888);
        std::printf("P6\n%d %d\n255\n", rgb.width(), rgb.height());
        for (int y = 0; y < rgb.height(); ++y)
            std::fwrite(rgb.constScanLine(y), 3, static_cast<std::size_t>(rgb.width()), stdout);
        QCoreApplication::exit(std::fflush(stdout) == 0 ? 0 : 1);
    });
    return application.exec();
}
