#include "overlay/form4.h"

#include "core/fixed_behaviour.h"
#include "overlay/overlay_window.h"
#include "overlay/screen_grab.h"

#include <algorithm>

namespace zorvend {

namespace {

constexpr TPen kLinePen{clBlack, psSolid};
constexpr TBrush kLineBrush{clWhite};
constexpr TPen kFramePen{clBlack, psDot};
constexpr TBrush kFrameBrush{clTeal};

Rect HorizontalLine(std::int32_t width, std::int32_t height)
{
    return Rect{width / 2 - kCrosshairLength / 2, height / 2, kCrosshairLength, 1};
}

Rect VerticalLine(std::int32_t width, std::int32_t height)
{
    return Rect{width / 2, height / 2 - kCrosshairLength / 2, 1, kCrosshairLength};
}

} // namespace

TForm4::TForm4(OverlayWindow& window, const CaptureServices& services)
    : Shape1(window, HorizontalLine(kFallbackOverlayWidth, kFallbackOverlayHeight), kLinePen, kLineBrush),
      Shape2(window, VerticalLine(kFallbackOverlayWidth, kFallbackOverlayHeight), kLinePen, kLineBrush),
      Shape3(window, kFrameInitialBounds, kFramePen, kFrameBrush),
      Image1{Rect{200, 96, 81, 65}},
      Image2{Rect{312, 8, 33, 49}},
      window_(window),
      services_(services),
      width_(kFallbackOverlayWidth),
      height_(kFallbackOverlayHeight)
{
    FormCreate();
}

void TForm4::FormCreate()
{
    try {
        const DisplayInfo display = services_.Screen.PrimaryDisplay();
        height_ = display.Height;
        width_ = display.Width;
        Shape1.SetBounds(HorizontalLine(width_, height_));
        Shape2.SetBounds(VerticalLine(width_, height_));
    } catch (...) {
        // Without the display's size the overlay keeps its design size.
    }
}

void TForm4::FormMouseDown(TMouseButton, std::int32_t x, std::int32_t y)
{
    FrameBounds frame = Shape3.Bounds();
    PressAt(selection_, frame, x, y);
    Shape3.SetBounds(frame);
}

void TForm4::FormMouseMove(std::int32_t x, std::int32_t y)
{
    FrameBounds frame = Shape3.Bounds();
    TrackTo(selection_, frame, x, y);
    Shape3.SetBounds(frame);
}

void TForm4::ResetFrame()
{
    FrameBounds frame = Shape3.Bounds();
    zorvend::ResetFrame(frame);
    Shape3.SetBounds(frame);
}

void TForm4::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    if (visible) {
        window_.Show();
    } else {
        // Taking the window off the screen ends any pointer grab it held.
        capture_.reset();
        window_.Hide();
    }
}

void TForm4::Paint(const Canvas& canvas) const
{
    for (std::int32_t y = canvas.Area.Top; y < canvas.Area.Top + canvas.Area.Height; ++y)
        std::fill_n(&canvas.At(canvas.Area.Left, y), canvas.Area.Width, clWhite);
    Shape1.Paint(canvas);
    Shape2.Paint(canvas);
    Shape3.Paint(canvas);
}

} // namespace zorvend
