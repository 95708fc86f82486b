// The GDI grab against the real display under Wine: the whole screen in BGRX, white beyond it.

// The GDI grab against the real display (Wine on a private X server in the
// test run).
#include "platform/windows/gdi_screen_source.h"

#include "capture/held_picture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/windows/windows_api.h"

namespace zorvend {
namespace {

constexpr int kLeft = 10, kTop = 20, kWidth = 64, kHeight = 32;

// A topmost window at (kLeft, kTop): red on its left half, blue on its right.
LRESULT CALLBACK PaintTwoColours(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    const RECT left{0, 0, kWidth / 2, kHeight}, right{kWidth / 2, 0, kWidth, kHeight};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &left, red);
    FillRect(dc, &right, blue);
    DeleteObject(red);
    DeleteObject(blue);
    EndPaint(window, &paint);
    return 0;
}

class ColouredWindow {
public:
    ColouredWindow()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = PaintTwoColours;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ZorvendGrabTest";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"ZorvendGrabTest", L"", WS_POPUP | WS_VISIBLE,
                                  kLeft, kTop, kWidth, kHeight, nullptr, nullptr, windowClass.hInstance, nullptr);
        UpdateWindow(window_);
    }
    ~ColouredWindow() { DestroyWindow(window_); }
    ColouredWindow(const ColouredWindow&) = delete;
    ColouredWindow& operator=(const ColouredWindow&) = delete;

    HWND Handle() const { return window_; }

private:
    HWND window_;
};

// 0x00RRGGBB of a BGRX pixel.
std::uint32_t PixelAt(const ShotImage& image, int x, int y)
{
    const std::uint8_t* p = image.Pixels + y * image.Stride + x * 4;
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

// Grabs the selection until the display shows the window (it maps and
// paints asynchronously) or a few seconds pass.
template <typename Shows>
void GrabUntil(HeldPicture& picture, const SelectionState& selection, Shows shows)
{
    GdiScreenSource screen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        GrabScreenRegion(picture, MakeGrabRect(selection), screen, screen.PrimaryDisplay());
        if (picture.HasPixels() && shows(picture.Image()))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
}

TEST(GdiScreenSource, PrimaryDisplayIsTheWholeScreenInBgrx)
{
    GdiScreenSource screen;
    const DisplayInfo display = screen.PrimaryDisplay();
    EXPECT_EQ(display.Width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(display.Height, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GT(display.Width, kLeft + kWidth);
    EXPECT_EQ(display.Format, PixelFormat::Bgrx8888);
}

TEST(GdiScreenSource, GrabsTheSelectedPixelsInTheirColours)
{
    const ColouredWindow window;
    HeldPicture picture;
    // Dragged from the bottom-right corner up to the top-left one.
    const SelectionState selection{kLeft + kWidth, kTop + kHeight, kLeft, kTop, false};
    GrabUntil(picture, selection, [](const ShotImage& image) {
        return PixelAt(image, 0, 0) == 0xFF0000 && PixelAt(image, kWidth - 1, kHeight - 1) == 0x0000FF;
    });
    // The crop the capture makes next.
    picture.SetHeight(kHeight);
    picture.SetWidth(kWidth);
    const ShotImage image = picture.Image();
    ASSERT_EQ(image.Width, kWidth);
    ASSERT_EQ(image.Height, kHeight);
    EXPECT_EQ(PixelAt(image, 0, 0), 0xFF0000u);
    EXPECT_EQ(PixelAt(image, kWidth / 2 - 1, kHeight - 1), 0xFF0000u);
    EXPECT_EQ(PixelAt(image, kWidth / 2, 0), 0x0000FFu);
    EXPECT_EQ(PixelAt(image, kWidth - 1, kHeight - 1), 0x0000FFu);
}

TEST(GdiScreenSource, BeyondTheScreenIsWhite)
{
    const ColouredWindow window;
    GdiScreenSource screen;
    const DisplayInfo display = screen.PrimaryDisplay();
    // A bitmap wider than the area, so that the rows are copied one by one.
    Bitmap target(40, 40, PixelFormat::Bgrx8888);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        screen.CopyRect(display, {kLeft - 20, -10, 30, 40}, target);
        if (PixelAt(target.View(), 20, 30) == 0xFF0000)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    const ShotImage image = target.View();
    EXPECT_EQ(PixelAt(image, 0, 0) & 0xFFFFFF, 0xFFFFFFu);    // left of the screen
    EXPECT_EQ(PixelAt(image, 29, 9) & 0xFFFFFF, 0xFFFFFFu);   // above it
    EXPECT_EQ(PixelAt(image, 20, 30), 0xFF0000u);             // the window's top-left pixel
}

} // namespace
} // namespace zorvend
