// The selection overlay: the white sheet, its crosshair and the dragged frame; a release captures.

#include "overlay/selection_overlay.h"

#include "capture/screen_grab.h"
#include "core/fixed_behaviour.h"
#include "overlay/overlay_window.h"

#include <algorithm>

namespace zorvend {

namespace {

// The crosshair's lines: black, one pixel wide. The frame: a dotted black
// outline around the see-through colour key.
constexpr ShapeStyle kLineStyle{OutlineStyle::Solid, kColorBlack, kColorWhite};
constexpr ShapeStyle kFrameStyle{OutlineStyle::Dotted, kColorBlack, kColorKey};

Rect HorizontalLineBounds(std::int32_t width, std::int32_t height)
{
    return Rect{width / 2 - kCrosshairLength / 2, height / 2, kCrosshairLength, 1};
}

Rect VerticalLineBounds(std::int32_t width, std::int32_t height)
{
    return Rect{width / 2, height / 2 - kCrosshairLength / 2, 1, kCrosshairLength};
}

} // namespace

SelectionOverlay::SelectionOverlay(OverlayWindow& window, const CaptureServices& services)
    : window_(window),
      screen_(services.Screen),
      width_(kFallbackOverlayWidth),
      height_(kFallbackOverlayHeight),
      horizontalLine_(window, HorizontalLineBounds(width_, height_), kLineStyle),
      verticalLine_(window, VerticalLineBounds(width_, height_), kLineStyle),
      frame_(window, kFrameInitialBounds, kFrameStyle),
      captureSequence_(*this, services)
{
    FitToDisplay();
}

void SelectionOverlay::FitToDisplay()
{
    try {
        display_ = screen_.PrimaryDisplay();
    } catch (...) {
        // Without the display's size the overlay keeps the size it has.
        display_.reset();
        return;
    }
    height_ = display_->Height;
    width_ = display_->Width;
    horizontalLine_.SetBounds(HorizontalLineBounds(width_, height_));
    verticalLine_.SetBounds(VerticalLineBounds(width_, height_));
}

MouseTarget SelectionOverlay::TargetAt(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return MouseTarget::Outside;
    if (frame_.Contains(x, y))
        return MouseTarget::Frame;
    if (verticalLine_.Contains(x, y) || horizontalLine_.Contains(x, y))
        return MouseTarget::Crosshair;
    return MouseTarget::Overlay;
}

void SelectionOverlay::MouseDown(MouseButton button, std::int32_t x, std::int32_t y)
{
    const MouseTarget target = mouseCapture_ ? *mouseCapture_ : TargetAt(x, y);
    if (button == MouseButton::Left)
        mouseCapture_ = target;
    if (target == MouseTarget::Overlay)
        StartSelection(x, y);
}

void SelectionOverlay::MouseMove(std::int32_t x, std::int32_t y)
{
    const MouseTarget target = mouseCapture_ ? *mouseCapture_ : TargetAt(x, y);
    if (target == MouseTarget::Overlay)
        ResizeSelection(x, y);
}

void SelectionOverlay::MouseUp(MouseButton button, std::int32_t x, std::int32_t y)
{
    const MouseTarget target = mouseCapture_ ? *mouseCapture_ : TargetAt(x, y);
    if (button == MouseButton::Left)
        mouseCapture_.reset();
    if (target == MouseTarget::Overlay)
        FinishSelection(x, y);
}

void SelectionOverlay::StartSelection(std::int32_t x, std::int32_t y)
{
    FrameBounds frame = frame_.Bounds();
    PressAt(selection_, frame, x, y);
    frame_.SetBounds(frame);
}

void SelectionOverlay::ResizeSelection(std::int32_t x, std::int32_t y)
{
    FrameBounds frame = frame_.Bounds();
    TrackTo(selection_, frame, x, y);
    frame_.SetBounds(frame);
}

void SelectionOverlay::FinishSelection(std::int32_t x, std::int32_t y)
{
    ReleaseAt(selection_, x, y);
    captureSequence_.Run(
        selection_, display_,
        [this] {
            SetVisible(false);
            if (OnCaptureHidden)
                OnCaptureHidden();
        },
        // The overlay stays up as a trigger leaves it, the frame out of the
        // way: a press anywhere, inside the failed rectangle too, starts the
        // next selection.
        [this](const std::string& notice) {
            ResetFrame();
            if (OnCaptureFailed)
                OnCaptureFailed(notice);
        });
}

void SelectionOverlay::Lift()
{
    frame_.SetOutline(OutlineStyle::None);
    window_.PaintNow();
}

void SelectionOverlay::Restore() noexcept
{
    frame_.SetOutline(OutlineStyle::Dotted);
}

void SelectionOverlay::ResetFrame()
{
    FrameBounds frame = frame_.Bounds();
    zorvend::ResetFrame(frame);
    frame_.SetBounds(frame);
}

void SelectionOverlay::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    if (visible) {
        // The display may have changed since the last show (on Wayland the
        // overlay goes to the output the user works on).
        FitToDisplay();
        window_.Show();
    } else {
        // Taking the window off the screen ends any pointer grab it held.
        mouseCapture_.reset();
        window_.Hide();
    }
}

void SelectionOverlay::FollowDisplay()
{
    if (!visible_)
        return;
    const std::optional<DisplayInfo> before = display_;
    FitToDisplay();
    if (display_ == before)
        return;
    mouseCapture_.reset();
    selection_.Dragging = false;
    ResetFrame();
    window_.Hide();
    window_.Show();
}

void SelectionOverlay::Paint(const Canvas& canvas) const
{
    for (std::int32_t y = canvas.Area.Top; y < canvas.Area.Top + canvas.Area.Height; ++y)
        std::fill_n(&canvas.At(canvas.Area.Left, y), canvas.Area.Width, kColorWhite);
    horizontalLine_.Paint(canvas);
    verticalLine_.Paint(canvas);
    frame_.Paint(canvas);
}

} // namespace zorvend
