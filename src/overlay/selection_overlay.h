// The selection overlay: the white sheet, its crosshair and the dragged frame; a release captures.

#pragma once

#include "capture/capture_sequence.h"
#include "capture/held_picture.h"
#include "core/selection.h"
#include "overlay/canvas.h"
#include "overlay/shape.h"
#include "tray/overlay_control.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zorvend {

class OverlayWindow;

enum class MouseButton { Left, Right, Middle };

// What a mouse event reaches: the overlay itself, or one of the shapes
// painted on it, which take the event and do nothing with it; or nothing of
// the overlay at all, when the pointer is off it (the window system still
// delivers such events while a button it pressed is held).
enum class MouseTarget { Overlay, Crosshair, Frame, Outside };

// The selection overlay: a white sheet over the primary display with a
// crosshair at its centre, on which the user drags the frame of a
// screenshot. Seen through (in the colour key) where the frame's inside is.
// Its system window is reached through OverlayWindow, which feeds it the
// mouse events and asks it to paint. The tray controller shows and hides it.
class SelectionOverlay final : public OverlayControl, private SelectionOutline {
public:
    // Sizes the overlay to the primary display, with the crosshair at its
    // centre; the system window is then made at the size the overlay has.
    SelectionOverlay(OverlayWindow& window, const CaptureServices& services);
    SelectionOverlay(const SelectionOverlay&) = delete;
    SelectionOverlay& operator=(const SelectionOverlay&) = delete;

    // Client size in pixels; the client's (0, 0) is the primary display's.
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }

    // Mouse events of the client area as the window system delivers them
    // (a double click as a press). Only those that reach the overlay itself
    // act: a press of any button starts a selection, a move resizes the
    // frame, a release captures the selection. A left press takes the mouse
    // capture for what it reaches, the left release frees it: while it is
    // held every event goes there, wherever the pointer is.
    void MouseDown(MouseButton button, std::int32_t x, std::int32_t y);
    void MouseMove(std::int32_t x, std::int32_t y);
    void MouseUp(MouseButton button, std::int32_t x, std::int32_t y);
    // The window system took the capture away (the window was hidden).
    void MouseCaptureLost() { mouseCapture_.reset(); }
    std::optional<MouseTarget> MouseCapture() const { return mouseCapture_; }
    // What an event at (x, y) reaches when nothing holds the capture: the
    // frame before the crosshair, the crosshair before the overlay, nothing
    // outside the client area.
    MouseTarget TargetAt(std::int32_t x, std::int32_t y) const;

    // Shrinks the frame to a 1 x 1 speck out of the way.
    void ResetFrame() override;
    // Showing an overlay that is shown, or hiding a hidden one, does nothing:
    // in particular it is neither raised nor activated again. Each show
    // reads the primary display afresh, before the window shows; the window
    // is placed over it, and the captures of that show grab from it.
    void SetVisible(bool visible) override;
    bool Visible() const override { return visible_; }
    // The monitors changed. While the overlay is up, a primary display that
    // moved or changed size has the overlay put over it as freshly shown: a
    // drag in progress ends and the frame is reset.
    void FollowDisplay();
    // The reading of the primary display the overlay is fitted to; none when
    // it could not be read (the overlay then has its fallback size).
    const std::optional<DisplayInfo>& Display() const { return display_; }

    // Paints the canvas's area of the client: white, then the crosshair,
    // then the frame. The pixels in kColorKey are the see-through ones.
    void Paint(const Canvas& canvas) const;

    const SelectionState& Selection() const { return selection_; }
    // The crosshair's two lines and the selection frame, whose bounds are
    // the FrameBounds of the selection.
    const Shape& HorizontalLine() const { return horizontalLine_; }
    const Shape& VerticalLine() const { return verticalLine_; }
    const Shape& Frame() const { return frame_; }
    // The picture of the last capture, cropped to its selection.
    const HeldPicture& Picture() const { return captureSequence_.Picture(); }

    // Run when a finished capture has hidden the overlay.
    std::function<void()> OnCaptureHidden;
    // Run once for each capture that failed, with the sentence that tells
    // the user why. The overlay stays up as a trigger leaves it.
    std::function<void(const std::string& notice)> OnCaptureFailed;

private:
    // The capture's view of the frame's outline.
    void Lift() override;
    void Restore() noexcept override;

    // Reads the primary display, sizes the overlay to it and centres the
    // crosshair on it; without the display's size it keeps the fallback size.
    void FitToDisplay();

    void StartSelection(std::int32_t x, std::int32_t y);
    void ResizeSelection(std::int32_t x, std::int32_t y);
    void FinishSelection(std::int32_t x, std::int32_t y);

    OverlayWindow& window_;
    ScreenSource& screen_;
    std::optional<DisplayInfo> display_;
    std::int32_t width_;
    std::int32_t height_;
    // Painted in this order.
    Shape horizontalLine_;
    Shape verticalLine_;
    Shape frame_;
    bool visible_ = false;
    std::optional<MouseTarget> mouseCapture_;
    SelectionState selection_;
    CaptureSequence captureSequence_;
};

} // namespace zorvend
