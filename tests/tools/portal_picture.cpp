// Writes the Screenshot portal's picture of the whole desktop as PPM: the portal path's reference.

// Writes the Screenshot portal's picture of the whole desktop, as the
// portal gives it, to standard output as a PPM picture: the reference for
// the portal path's screenshots. Exits 1 without one.
#include "platform/portal/desktop_portal.h"
#include "platform/portal/screenshot_portal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    zorvend::DesktopPortal portal(QDBusConnection::sessionBus());
    zorvend::ScreenshotPortal screenshots(portal);
    screenshots.Take([](const zorvend::DesktopPicture& taken) {
        if (taken.Picture.isNull()) {
            std::fprintf(stderr, "portal_picture: %s\n", qPrintable(taken.Problem));
            QCoreApplication::exit(1);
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
