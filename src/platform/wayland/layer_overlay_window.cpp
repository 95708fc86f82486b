#include "platform/wayland/layer_overlay_window.h"

#include "overlay/layering.h"
#include "overlay/selection_overlay.h"
#include "platform/wayland/surface_scale.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zorvend {

namespace {

// More damaged rectangles than this are painted as the one that holds them all.
// A move of a drag damages up to eight bands, and a buffer carries those of
// the moves since it was last painted: merged, they would be the whole frame.
constexpr std::size_t kMostDamageRects = 32;
// Buffers a shown overlay may hold: one on screen, one being painted, and
// one more while the compositor is slow to release.
constexpr std::size_t kMostBuffers = 3;

Rect Bounding(const std::vector<Rect>& rects)
{
    std::int32_t left = rects.front().Left, top = rects.front().Top;
    std::int32_t right = left + rects.front().Width, bottom = top + rects.front().Height;
    for (const Rect& r : rects) {
        left = std::min(left, r.Left);
        top = std::min(top, r.Top);
        right = std::max(right, r.Left + r.Width);
        bottom = std::max(bottom, r.Top + r.Height);
    }
    return Rect{left, top, right - left, bottom - top};
}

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
}

LayerOverlayWindow::~LayerOverlayWindow()
{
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

OverlayPlacement LayerOverlayWindow::Place()
{
    // A hidden overlay asks anew: the user may have moved to another output.
    if (!shown_) {
        DestroySurface();
        MakeSurface();
    }
    return placement_;
}

void LayerOverlayWindow::MakeSurface()
{
    if (!connection_.LayerShell())
        throw std::runtime_error("the compositor offers no layer shell");
    static constexpr wl_surface_listener surfaceListener{
        .enter = HandleEnter,
        .leave = HandleLeave,
    };
    static constexpr zwlr_layer_surface_v1_listener layerListener{
        .configure = HandleConfigure,
        .closed = HandleClosed,
    };
    surface_.reset(wl_compositor_create_surface(connection_.Compositor()));
    wl_surface_add_listener(surface_.get(), &surfaceListener, this);
    seat_.Route(surface_.get(), *this);
    // A fractional scale needs a viewport to be drawn at.
    preferredScale_.reset();
    if (connection_.FractionalScale() && connection_.Viewporter()) {
        static constexpr wp_fractional_scale_v1_listener scaleListener{.preferred_scale = HandlePreferredScale};
        fractionalScale_.reset(
            wp_fractional_scale_manager_v1_get_fractional_scale(connection_.FractionalScale(), surface_.get()));
        wp_fractional_scale_v1_add_listener(fractionalScale_.get(), &scaleListener, this);
    }
    // No output named: the compositor puts it where the user is working.
    layer_.reset(zwlr_layer_shell_v1_get_layer_surface(
        connection_.LayerShell(), surface_.get(), nullptr, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "zorvend"));
    zwlr_layer_surface_v1_add_listener(layer_.get(), &layerListener, this);
    zwlr_layer_surface_v1_set_anchor(layer_.get(),
        ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
            ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Over panels too, moving nothing aside.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_.get(), -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_.get(), ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    configured_ = false;
    entered_ = nullptr;
    wl_surface_commit(surface_.get());
    connection_.WaitUntil([this] { return configured_ || !layer_; });
    if (!layer_)
        throw std::runtime_error("the compositor closed the overlay's surface");
    FindOutput();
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
        wl_surface_attach(surface_.get(), speck.Handle(), 0, 0);
        wl_surface_commit(surface_.get());
        connection_.WaitUntil([this] { return entered_ != nullptr || !layer_; });
        if (fractionalScale_ && layer_)
            connection_.RoundTrip();
        output = entered_ ? connection_.Find(entered_) : nullptr;
        wl_surface_attach(surface_.get(), nullptr, 0, 0);
        if (!output)
            throw std::runtime_error("the compositor put the overlay on no output");
    }
    placement_.Output = output;
    const SurfaceScale scale = ScaleSurface(placement_.LogicalWidth,
        OutputScaling{output->ShownWidth(), output->Scale, preferredScale_, connection_.Viewporter() != nullptr});
    placement_.Factor = scale.Factor;
    // Whole factors: the buffer is the surface at that scale. Fractional
    // ones: a viewport maps the buffer onto the surface's logical size.
    if (scale.BufferScale > 0) {
        wl_surface_set_buffer_scale(surface_.get(), scale.BufferScale);
    } else {
        viewport_.reset(wp_viewporter_get_viewport(connection_.Viewporter(), surface_.get()));
        wp_viewport_set_destination(viewport_.get(), placement_.LogicalWidth, placement_.LogicalHeight);
    }
}

void LayerOverlayWindow::HandleEnter(void* data, wl_surface*, wl_output* output)
{
    auto& self = *static_cast<LayerOverlayWindow*>(data);
    self.entered_ = output;
    if (const WaylandOutput* entered = self.connection_.Find(output); entered && self.placement_.Output &&
        entered->ShownWidth() == self.placement_.Output->ShownWidth() &&
        entered->ShownHeight() == self.placement_.Output->ShownHeight())
        self.placement_.Output = entered;
}

void LayerOverlayWindow::HandleLeave(void*, wl_surface*, wl_output*) { }

void LayerOverlayWindow::HandlePreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale120)
{
    // Read when the overlay is placed. A change while it is up waits for
    // the next show, whose new surface the compositor tells it again.
    static_cast<LayerOverlayWindow*>(data)->preferredScale_ = scale120;
}

void LayerOverlayWindow::HandleConfigure(
    void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width, std::uint32_t height)
{
    auto& self = *static_cast<LayerOverlayWindow*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    self.placement_.LogicalWidth = static_cast<std::int32_t>(width);
    self.placement_.LogicalHeight = static_cast<std::int32_t>(height);
    self.configured_ = true;
}

void LayerOverlayWindow::HandleClosed(void* data, zwlr_layer_surface_v1*)
{
    // The output went away. A shown overlay comes back on the output the
    // compositor picks now.
    auto& self = *static_cast<LayerOverlayWindow*>(data);
    const bool shown = self.shown_;
    self.DestroySurface();
    if (shown)
        self.reopen_ = true;
}

void LayerOverlayWindow::DestroySurface()
{
    frameCallback_.reset();
    viewport_.reset();
    fractionalScale_.reset();
    layer_.reset();
    if (surface_)
        seat_.Unroute(surface_.get());
    surface_.reset();
    buffers_.clear();
    pending_.clear();
    pointerInside_ = false;
    cursorHidden_ = false;
    shown_ = false;
    configured_ = false;
    entered_ = nullptr;
}

void LayerOverlayWindow::Invalidate(const Rect& area)
{
    if (!shown_)
        return;
    const Rect clipped = Intersect(Normalized(area), Rect{0, 0, placement_.PixelWidth(), placement_.PixelHeight()});
    if (IsEmpty(clipped))
        return;
    pending_.push_back(clipped);
    for (Buffer& buffer : buffers_)
        buffer.Damage.push_back(clipped);
}

ShmBuffer& LayerOverlayWindow::FreeBuffer()
{
    const auto free = [this] {
        return std::any_of(buffers_.begin(), buffers_.end(), [](const Buffer& b) { return !b.Pixels->Busy(); });
    };
    if (!free() && buffers_.size() >= kMostBuffers)
        connection_.WaitUntil(free);
    for (Buffer& buffer : buffers_)
        if (!buffer.Pixels->Busy())
            return *buffer.Pixels;
    const std::int32_t width = placement_.PixelWidth();
    const std::int32_t height = placement_.PixelHeight();
    buffers_.push_back(
        Buffer{std::make_unique<ShmBuffer>(connection_.Shm(), width, height, width * 4, WL_SHM_FORMAT_ARGB8888),
            {Rect{0, 0, width, height}}});
    return *buffers_.back().Pixels;
}

void LayerOverlayWindow::Commit()
{
    ShmBuffer& pixels = FreeBuffer();
    Buffer& buffer =
        *std::find_if(buffers_.begin(), buffers_.end(), [&](const Buffer& b) { return b.Pixels.get() == &pixels; });
    if (buffer.Damage.size() > kMostDamageRects)
        buffer.Damage = {Bounding(buffer.Damage)};
    for (const Rect& area : buffer.Damage) {
        const Canvas canvas{area, pixels.Row(area.Top) + area.Left, pixels.Stride() / 4};
        if (overlay_)
            overlay_->Paint(canvas);
        for (std::int32_t y = 0; y < area.Height; ++y) {
            std::uint32_t* row = pixels.Row(area.Top + y) + area.Left;
            std::transform(row, row + area.Width, row, LayeredPixel);
        }
    }
    buffer.Damage.clear();
    wl_surface_attach(surface_.get(), pixels.Handle(), 0, 0);
    if (pending_.size() > kMostDamageRects)
        pending_ = {Bounding(pending_)};
    for (const Rect& area : pending_)
        wl_surface_damage_buffer(surface_.get(), area.Left, area.Top, area.Width, area.Height);
    pending_.clear();
    static constexpr wl_callback_listener frameListener{.done = HandleFrameDone};
    frameCallback_.reset(wl_surface_frame(surface_.get()));
    wl_callback_add_listener(frameCallback_.get(), &frameListener, this);
    wl_surface_commit(surface_.get());
    pixels.Attached();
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
    if (shown_ && !pending_.empty() && !frameCallback_)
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
    connection_.Flush();
}

void LayerOverlayWindow::Show()
{
    if (shown_)
        return;
    if (!surface_)
        MakeSurface();
    shown_ = true;
    pending_ = {Rect{0, 0, placement_.PixelWidth(), placement_.PixelHeight()}};
    Commit();
    connection_.Flush();
}

void LayerOverlayWindow::Hide()
{
    // The surface and its buffers go: nothing screen-sized is kept while
    // the overlay rests.
    DestroySurface();
    reopen_ = false;
    connection_.Flush();
}

} // namespace zorvend
