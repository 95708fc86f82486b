// The overlay's window on a wlroots compositor: the sheet's surface, output and scale, its paint and its pointer.
#include "platform/wayland/layer_overlay_window.h"

#include "overlay/layering.h"
#include "overlay/selection_overlay.h"
#include "platform/wayland/surface_scale.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace zorvend {

namespace {

std::optional<MouseButton> OverlayButton(std::uint32_t button)
{
    switch (button) {
    case BTN_LEFT:
        return MouseButton::Left;
    case BTN_RIGHT:
        return MouseButton::Right;
    case BTN_MIDDLE:
        return MouseButton::Middle;
    default:
        return std::nullopt;
    }
}

// Whether a sheet placed at `placement` covers the display the overlay is
// fitted to, pixel for pixel.
bool Covers(const OverlayPlacement& placement, const std::optional<DisplayInfo>& display)
{
    return display && display->Width == placement.PixelWidth() && display->Height == placement.PixelHeight();
}

} // namespace

std::int32_t OverlayPlacement::PixelWidth() const
{
    return static_cast<std::int32_t>(std::lround(LogicalWidth * Factor));
}

std::int32_t OverlayPlacement::PixelHeight() const
{
    return static_cast<std::int32_t>(std::lround(LogicalHeight * Factor));
}

LayerOverlayWindow::LayerOverlayWindow(WaylandConnection& connection, WaylandSeat& seat)
    : connection_(connection),
      seat_(seat),
      // The cross; a theme without one gives the arrow.
      cursor_(connection, {"crosshair", "cross", "left_ptr"})
{
    connection_.AddIdleHandler([this] { PaintWhenReady(); });
    connection_.OnOutputGone = [this](const WaylandOutput& output) { HandleOutputGone(output); };
}

LayerOverlayWindow::~LayerOverlayWindow()
{
    connection_.OnOutputGone = nullptr;
    DestroySurface();
}

void LayerOverlayWindow::Create(SelectionOverlay& overlay)
{
    overlay_ = &overlay;
}

void LayerOverlayWindow::PointerAt(double x, double y)
{
    pointerX_ = static_cast<std::int32_t>(std::floor(x * placement_.Factor));
    pointerY_ = static_cast<std::int32_t>(std::floor(y * placement_.Factor));
}

void LayerOverlayWindow::PointerEnter(std::uint32_t serial, double x, double y)
{
    enterSerial_ = serial;
    pointerInside_ = true;
    cursorHidden_ = false;
    cursor_.Show(seat_.Pointer(), serial, CursorScale());
    // The pointer arriving somewhere is a move there: after the compositor
    // hid the pointer, it comes back with an entry and no motion.
    PointerAt(x, y);
    if (overlay_ && shown_)
        overlay_->MouseMove(pointerX_, pointerY_);
}

void LayerOverlayWindow::PointerLeave()
{
    pointerInside_ = false;
}

void LayerOverlayWindow::PointerMotion(double x, double y)
{
    if (!shown_)
        return;
    if (cursorHidden_) {
        cursor_.Show(seat_.Pointer(), enterSerial_, CursorScale());
        cursorHidden_ = false;
    }
    PointerAt(x, y);
    if (overlay_)
        overlay_->MouseMove(pointerX_, pointerY_);
}

void LayerOverlayWindow::PointerButton(std::uint32_t button, bool pressed)
{
    const auto overlayButton = OverlayButton(button);
    if (!shown_ || !overlay_ || !overlayButton)
        return;
    if (pressed)
        overlay_->MouseDown(*overlayButton, pointerX_, pointerY_);
    else
        overlay_->MouseUp(*overlayButton, pointerX_, pointerY_);
}

std::int32_t LayerOverlayWindow::CursorScale() const
{
    return placement_.Output ? std::max(placement_.Output->Scale, 1) : 1;
}

OverlayPlacement LayerOverlayWindow::Place() const
{
    if (shown_ || placement_.Output)
        return placement_;
    for (const auto& output : connection_.Outputs())
        if (output->Described && output->ShownWidth() > 0) {
            const std::int32_t scale = std::max(output->Scale, 1);
            return OverlayPlacement{
                output.get(), output->ShownWidth() / scale, output->ShownHeight() / scale, static_cast<double>(scale)};
        }
    throw std::runtime_error("the compositor has no output");
}

void LayerOverlayWindow::MakeSurface()
{
    if (!connection_.LayerShell())
        throw std::runtime_error("the compositor offers no layer shell");
    // No output named: the compositor puts it where the user is working.
    surface_.emplace(connection_, seat_, static_cast<SeatTarget&>(*this), nullptr, "zorvend");
    // A fractional scale needs a viewport to be drawn at.
    preferredScale_.reset();
    if (connection_.FractionalScale() && connection_.Viewporter()) {
        static constexpr wp_fractional_scale_v1_listener scaleListener{.preferred_scale = HandlePreferredScale};
        fractionalScale_.reset(
            wp_fractional_scale_manager_v1_get_fractional_scale(connection_.FractionalScale(), surface_->Surface()));
        wp_fractional_scale_v1_add_listener(fractionalScale_.get(), &scaleListener, this);
    }
    zwlr_layer_surface_v1* layer = surface_->Layer();
    zwlr_layer_surface_v1_set_anchor(layer,
        ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
            ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Over panels too, moving nothing aside.
    zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    surface_->Configure();
    if (surface_->Closed()) {
        DestroySurface();
        throw std::runtime_error("the compositor closed the overlay's surface");
    }
    placement_.LogicalWidth = surface_->Width();
    placement_.LogicalHeight = surface_->Height();
    FindOutput();
    surface_->OnEnter = [this](const wl_output* output) { HandleEnter(output); };
    surface_->OnClosed = [this] { HandleClosed(); };
}

void LayerOverlayWindow::FindOutput()
{
    // The compositor does not say which output it picked until the surface
    // shows. The outputs whose pixels fit the configured size are the
    // candidates; when they all have the same pixels, which one it is does
    // not matter for the painting and is known by the time of a grab.
    std::vector<const WaylandOutput*> fitting;
    for (const auto& output : connection_.Outputs()) {
        if (!output->Described || output->ShownWidth() <= 0)
            continue;
        const double across = static_cast<double>(output->ShownWidth()) / placement_.LogicalWidth;
        const double down = static_cast<double>(output->ShownHeight()) / placement_.LogicalHeight;
        if (std::abs(across - down) < 0.01)
            fitting.push_back(output.get());
    }
    const auto samePixels = [&](const WaylandOutput* output) {
        return output->ShownWidth() == fitting.front()->ShownWidth() &&
            output->ShownHeight() == fitting.front()->ShownHeight();
    };
    const WaylandOutput* output = nullptr;
    if (!fitting.empty() && std::all_of(fitting.begin(), fitting.end(), samePixels) && !fractionalScale_) {
        output = fitting.front();
    } else {
        // Show a transparent speck and learn where it went; the compositor
        // tells the preferred scale along with the entry.
        ShmBuffer speck(connection_.Shm(), 1, 1, 4, WL_SHM_FORMAT_ARGB8888);
        *speck.Row(0) = 0;
        wl_surface_attach(surface_->Surface(), speck.Handle(), 0, 0);
        wl_surface_commit(surface_->Surface());
        connection_.WaitUntil([this] { return surface_->Output() != nullptr || surface_->Closed(); });
        if (fractionalScale_ && !surface_->Closed())
            connection_.RoundTrip();
        output = surface_->Output() && !surface_->Closed() ? connection_.Find(surface_->Output()) : nullptr;
        wl_surface_attach(surface_->Surface(), nullptr, 0, 0);
        if (!output) {
            DestroySurface();
            throw std::runtime_error("the compositor put the overlay on no output");
        }
    }
    placement_.Output = output;
    const SurfaceScale scale = ScaleSurface(placement_.LogicalWidth,
        OutputScaling{output->ShownWidth(), output->Scale, preferredScale_, connection_.Viewporter() != nullptr});
    placement_.Factor = scale.Factor;
    // Whole factors: the buffer is the surface at that scale. Fractional
    // ones: a viewport maps the buffer onto the surface's logical size.
    if (scale.BufferScale > 0) {
        wl_surface_set_buffer_scale(surface_->Surface(), scale.BufferScale);
    } else {
        viewport_.reset(wp_viewporter_get_viewport(connection_.Viewporter(), surface_->Surface()));
        wp_viewport_set_destination(viewport_.get(), placement_.LogicalWidth, placement_.LogicalHeight);
    }
}

void LayerOverlayWindow::HandleEnter(const wl_output* output)
{
    // Of outputs with the same pixels, the one the overlay is on.
    if (const WaylandOutput* entered = connection_.Find(output); entered && placement_.Output &&
        entered->ShownWidth() == placement_.Output->ShownWidth() &&
        entered->ShownHeight() == placement_.Output->ShownHeight())
        placement_.Output = entered;
}

void LayerOverlayWindow::HandlePreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale120)
{
    // Read when the overlay is placed. A change while it is up waits for
    // the next show, whose new surface the compositor tells it again.
    static_cast<LayerOverlayWindow*>(data)->preferredScale_ = scale120;
}

void LayerOverlayWindow::HandleClosed()
{
    // The output went away. A shown overlay comes back on the output the
    // compositor picks now.
    const bool shown = shown_;
    DestroySurface();
    if (shown)
        reopen_ = true;
}

void LayerOverlayWindow::HandleOutputGone(const WaylandOutput& output)
{
    if (placement_.Output != &output)
        return;
    // Nothing reads its record any more. A shown sheet comes back on the
    // output the compositor picks now, as when the compositor closes the
    // surface, which sway does only after the output's removal.
    placement_.Output = nullptr;
    if (shown_)
        HandleClosed();
}

void LayerOverlayWindow::DestroySurface()
{
    frameCallback_.reset();
    viewport_.reset();
    fractionalScale_.reset();
    surface_.reset();
    buffers_.reset();
    pointerInside_ = false;
    cursorHidden_ = false;
    shown_ = false;
}

void LayerOverlayWindow::Invalidate(const Rect& area)
{
    if (!shown_)
        return;
    const Rect clipped = Intersect(Normalized(area), Rect{0, 0, placement_.PixelWidth(), placement_.PixelHeight()});
    if (!IsEmpty(clipped))
        buffers_->Damage(clipped);
}

void LayerOverlayWindow::Commit()
{
    buffers_->Attach(surface_->Surface(), [this](const Canvas& canvas) {
        if (overlay_)
            overlay_->Paint(canvas);
        // The sheet is nearly all one colour: its pixel is worked out once.
        const std::uint32_t sheet = LayeredPixel(kColorWhite);
        const auto layered = [sheet](Color color) { return color == kColorWhite ? sheet : LayeredPixel(color); };
        for (std::int32_t y = 0; y < canvas.Area.Height; ++y) {
            std::uint32_t* row = &canvas.At(canvas.Area.Left, canvas.Area.Top + y);
            std::transform(row, row + canvas.Area.Width, row, layered);
        }
    });
    static constexpr wl_callback_listener frameListener{.done = HandleFrameDone};
    frameCallback_.reset(wl_surface_frame(surface_->Surface()));
    wl_callback_add_listener(frameCallback_.get(), &frameListener, this);
    wl_surface_commit(surface_->Surface());
}

void LayerOverlayWindow::HandleFrameDone(void* data, wl_callback*, std::uint32_t)
{
    auto& self = *static_cast<LayerOverlayWindow*>(data);
    self.frameCallback_.reset();
    self.PaintWhenReady();
}

void LayerOverlayWindow::PaintWhenReady()
{
    if (reopen_) {
        reopen_ = false;
        Show();
        return;
    }
    if (refit_) {
        refit_ = false;
        // The overlay shows the window anew where it differs from the
        // placement; else the sheet is painted below.
        overlay_->FollowDisplay();
    }
    if (shown_ && !refit_ && buffers_->Damaged() && !frameCallback_)
        Commit();
}

void LayerOverlayWindow::PaintNow()
{
    if (!shown_)
        return;
    if (seat_.Pointer() && pointerInside_) {
        WaylandCursor::Hide(seat_.Pointer(), enterSerial_);
        cursorHidden_ = true;
    }
    // No wait for the frame callback: the compositor draws each frame from
    // what was committed before it, and a screen copy asked for after this
    // commit, on this connection, copies a later frame.
    Commit();
    connection_.Send();
}

void LayerOverlayWindow::Show()
{
    if (shown_)
        return;
    MakeSurface();
    shown_ = true;
    buffers_.emplace(connection_, placement_.PixelWidth(), placement_.PixelHeight());
    // The overlay fitted itself to Place() before the show.
    refit_ = overlay_ && !Covers(placement_, overlay_->Display());
    if (!refit_)
        Commit();
    connection_.Send();
}

void LayerOverlayWindow::Hide()
{
    // The surface and its buffers go: nothing screen-sized is kept while
    // the overlay rests.
    DestroySurface();
    reopen_ = false;
    refit_ = false;
    connection_.Send();
}

} // namespace zorvend
