// The primary screen's part of the portal's picture of the whole desktop.
#include "platform/portal/screen_picture.h"

#include <gtest/gtest.h>

namespace zorvend {
namespace {

// A desktop picture whose every pixel says where it is.
QImage Desktop(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x >> 8) << 4 | (y >> 8)));
    return picture;
}

TEST(ScreenPicture, OneScreenIsTheWholePictureAtAnyScale)
{
    for (const int scale : {1, 2}) {
        const QImage desktop = Desktop(320 * scale, 200 * scale);
        const QImage screen =
            ScreenPicture(desktop, QRect(0, 0, 320, 200), QRect(0, 0, 320, 200), QSize(320 * scale, 200 * scale));
        EXPECT_EQ(screen.format(), QImage::Format_RGB32);
        EXPECT_EQ(screen, desktop.convertToFormat(QImage::Format_RGB32)) << scale;
    }
}

TEST(ScreenPicture, OfSeveralScreensThePrimaryOnesPartWhiteWhereThePictureFallsShort)
{
    // Two screens side by side at scale 2; the primary one on the right, a
    // picture one row short.
    const QImage desktop = Desktop(1280, 399);
    const QImage screen = ScreenPicture(desktop, QRect(-320, 0, 640, 200), QRect(0, 0, 320, 200), QSize(640, 400));
    ASSERT_EQ(screen.size(), QSize(640, 400));
    EXPECT_EQ(screen.pixel(0, 0), desktop.pixel(640, 0));
    EXPECT_EQ(screen.pixel(639, 398), desktop.pixel(1279, 398));
    EXPECT_EQ(screen.pixel(17, 399), qRgb(255, 255, 255));
}

} // namespace
} // namespace zorvend
