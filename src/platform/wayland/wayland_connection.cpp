// Zorvend's own Wayland connection: the globals, the outputs, dispatch, and a broken connection.

#include "platform/wayland/wayland_connection.h"

#include "core/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>

namespace zorvend {

namespace {

// The versions this program speaks; a compositor offering less is bound at its own.
constexpr std::uint32_t kCompositorVersion = 4;
constexpr std::uint32_t kShmVersion = 1;
constexpr std::uint32_t kOutputVersion = 2;
constexpr std::uint32_t kLayerShellVersion = 4;
constexpr std::uint32_t kScreencopyVersion = 3;
constexpr std::uint32_t kViewporterVersion = 1;
constexpr std::uint32_t kFractionalScaleVersion = 1;
// Version 1: the clipboard's selection only, not the primary one.
constexpr std::uint32_t kDataControlVersion = 1;

// Binds at the lower of the offered and the wanted version: offered 5 and wanted 4 gives 4,
// offered 2 and wanted 4 gives 2.
template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
    std::uint32_t wanted)
{
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

// Of the geometry only the transform is kept; ShownWidth, ShownHeight and the screencopy grab read
// it.
void HandleOutputGeometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
    const char*, const char*, std::int32_t transform)
{
    static_cast<WaylandOutput*>(data)->Transform = transform;
}

void HandleOutputMode(
    void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t)
{
    // An output lists every mode it supports, but only the one marked current sets the physical
    // size, so the others leave PixelWidth and PixelHeight as they were.
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0)
        return;
    auto* output = static_cast<WaylandOutput*>(data);
    output->PixelWidth = width;
    output->PixelHeight = height;
}

// The done event closes a batch of geometry, mode and scale events, so Described means the fields
// above hold a whole description.
void HandleOutputDone(void* data, wl_output*)
{
    static_cast<WaylandOutput*>(data)->Described = true;
}

void HandleOutputScale(void* data, wl_output*, std::int32_t factor)
{
    static_cast<WaylandOutput*>(data)->Scale = factor;
}

// Outputs are bound at version 2 at most, below the version that brings the name and description
// events, so those events never come and need no handlers.
constexpr wl_output_listener kOutputListener{
    .geometry = HandleOutputGeometry,
    .mode = HandleOutputMode,
    .done = HandleOutputDone,
    .scale = HandleOutputScale,
    .name = nullptr,
    .description = nullptr,
};

} // namespace

std::int32_t WaylandOutput::ShownWidth() const
{
    // Bit 1 is set in 90, 270 and their flipped forms (1, 3, 5 and 7): a 1920x1080 mode at 90
    // degrees shows 1080 wide and 1920 high.
    return (Transform & WL_OUTPUT_TRANSFORM_90) ? PixelHeight : PixelWidth;
}

std::int32_t WaylandOutput::ShownHeight() const
{
    return (Transform & WL_OUTPUT_TRANSFORM_90) ? PixelWidth : PixelHeight;
}

WaylandConnection::WaylandConnection() : display_(wl_display_connect(nullptr))
{
    if (!display_)
        throw std::runtime_error("cannot connect to the Wayland compositor");
    static constexpr wl_registry_listener listener{
        .global = HandleGlobal,
        .global_remove = HandleGlobalRemove,
    };
    registry_.reset(wl_display_get_registry(display_.get()));
    wl_registry_add_listener(registry_.get(), &listener, this);
    // The globals, then what the outputs say of themselves.
    RoundTrip();
    // The output listeners were added while the first round trip's global events were handled, so
    // their answers come back in the second.
    RoundTrip();
}

WaylandConnection::~WaylandConnection()
{
    // The proxies go before the display they belong to.
    outputs_.clear();
    dataControl_.reset();
    fractionalScale_.reset();
    viewporter_.reset();
    screencopy_.reset();
    layerShell_.reset();
    shm_.reset();
    compositor_.reset();
    registry_.reset();
    // A broken connection is not flushed, since Check has already found that nothing more can be
    // sent.
    if (!broken_)
        wl_display_flush(display_.get());
}

int WaylandConnection::Fd() const
{
    return wl_display_get_fd(display_.get());
}

void WaylandConnection::HandleGlobal(
    void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version)
{
    auto& self = *static_cast<WaylandConnection*>(data);
    const auto is = [interface](const wl_interface& wanted) { return std::strcmp(interface, wanted.name) == 0; };
    // Only the first compositor and shm are bound; for the globals below, a later offer is bound
    // in place of the earlier proxy.
    if (is(wl_compositor_interface) && !self.compositor_) {
        self.compositor_.reset(
            Bind<wl_compositor>(registry, name, wl_compositor_interface, version, kCompositorVersion));
    } else if (is(wl_shm_interface) && !self.shm_) {
        self.shm_.reset(Bind<wl_shm>(registry, name, wl_shm_interface, version, kShmVersion));
    } else if (is(wl_seat_interface) && self.seatName_ == 0) {
        // The seat is only noted, not bound: BindSeat binds it later, so its caller can add a
        // listener before any of its events are dispatched. Zero means no seat has been seen yet.
        self.seatName_ = name;
        self.seatVersion_ = version;
    } else if (is(zwlr_layer_shell_v1_interface)) {
        self.layerShell_.reset(
            Bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, version, kLayerShellVersion));
    } else if (is(zwlr_screencopy_manager_v1_interface)) {
        self.screencopy_.reset(Bind<zwlr_screencopy_manager_v1>(
            registry, name, zwlr_screencopy_manager_v1_interface, version, kScreencopyVersion));
    } else if (is(wp_viewporter_interface)) {
        self.viewporter_.reset(
            Bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, kViewporterVersion));
    } else if (is(wp_fractional_scale_manager_v1_interface)) {
        self.fractionalScale_.reset(Bind<wp_fractional_scale_manager_v1>(
            registry, name, wp_fractional_scale_manager_v1_interface, version, kFractionalScaleVersion));
    } else if (is(zwlr_data_control_manager_v1_interface)) {
        self.dataControl_.reset(Bind<zwlr_data_control_manager_v1>(
            registry, name, zwlr_data_control_manager_v1_interface, version, kDataControlVersion));
    } else if (is(wl_output_interface)) {
        // The listener's data is the record itself, held through a unique_ptr so that its address
        // stays put while outputs_ grows.
        auto output = std::make_unique<WaylandOutput>();
        output->Name = name;
        output->Handle.reset(Bind<wl_output>(registry, name, wl_output_interface, version, kOutputVersion));
        wl_output_add_listener(output->Handle.get(), &kOutputListener, output.get());
        self.outputs_.push_back(std::move(output));
    }
}

void WaylandConnection::HandleGlobalRemove(void* data, wl_registry*, std::uint32_t name)
{
    auto& self = *static_cast<WaylandConnection*>(data);
    // Only outputs are looked up; the removal of any other global is ignored.
    const auto gone = std::find_if(
        self.outputs_.begin(), self.outputs_.end(), [name](const auto& output) { return output->Name == name; });
    if (gone == self.outputs_.end())
        return;
    // OnOutputGone runs while the record is still in outputs_, so the handler can read it before
    // it is erased.
    if (self.OnOutputGone)
        self.OnOutputGone(**gone);
    self.outputs_.erase(gone);
}

wl_seat* WaylandConnection::BindSeat(std::uint32_t version) const
{
    if (seatName_ == 0)
        return nullptr;
    return Bind<wl_seat>(registry_.get(), seatName_, wl_seat_interface, seatVersion_, version);
}

std::vector<std::string> WaylandConnection::MissingProtocols() const
{
    std::vector<std::string> missing;
    // Only the layer shell and screencopy count as missing; the viewporter, fractional scale and
    // data control are optional and stay null when absent.
    if (!layerShell_)
        missing.emplace_back(zwlr_layer_shell_v1_interface.name);
    if (!screencopy_)
        missing.emplace_back(zwlr_screencopy_manager_v1_interface.name);
    return missing;
}

const WaylandOutput* WaylandConnection::Find(const wl_output* output) const
{
    for (const auto& candidate : outputs_)
        if (candidate->Handle.get() == output)
            return candidate.get();
    return nullptr;
}

void WaylandConnection::Check(int result)
{
    // Success, or any failure after the first break, returns quietly, so the break is reported and
    // thrown once.
    if (result >= 0 || broken_)
        return;
    const int error = wl_display_get_error(display_.get());
    // With no protocol error, EAGAIN or EINTR is a passing condition, not a broken connection.
    if (error == 0 && (errno == EAGAIN || errno == EINTR))
        return;
    broken_ = true;
    // No protocol error otherwise, or a closed socket, is reported as the compositor going away;
    // any other error is named by strerror.
    const std::string why = (error == EPIPE || error == ECONNRESET || error == 0)
        ? std::string("the Wayland compositor went away")
        : std::string("the Wayland connection failed: ") + std::strerror(error);
    // OnBroken hears the reason before the throw.
    if (OnBroken)
        OnBroken(why);
    throw DisplayLostError(why);
}

void WaylandConnection::AddIdleHandler(std::function<void()> handler)
{
    idleHandlers_.push_back(std::move(handler));
}

void WaylandConnection::Flush()
{
    // Once broken, neither the idle handlers nor the send run.
    if (broken_)
        return;
    for (const auto& handler : idleHandlers_)
        handler();
    Send();
}

void WaylandConnection::Send()
{
    if (!broken_)
        Check(wl_display_flush(display_.get()));
}

void WaylandConnection::Dispatch()
{
    wl_display* display = display_.get();
    // prepare_read fails while the default queue still holds events, so those are dispatched
    // first, until a read can be prepared.
    while (wl_display_prepare_read(display) != 0)
        Check(wl_display_dispatch_pending(display));
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    // poll with a zero timeout only looks: the read happens only when data waits; otherwise the
    // prepared read is cancelled, so other readers of the display are not held up.
    if (poll(&fd, 1, 0) > 0) {
        Check(wl_display_read_events(display));
    } else {
        wl_display_cancel_read(display);
    }
    // Runs the handlers of what was just read, or of nothing new when the poll found no data.
    Check(wl_display_dispatch_pending(display));
}

void WaylandConnection::WaitUntil(const std::function<bool()>& done, wl_event_queue* queue)
{
    // done is tested before each dispatch, so a condition that already holds returns at once; each
    // dispatch blocks until its queue has an event.
    while (!done())
        Check(queue ? wl_display_dispatch_queue(display_.get(), queue) : wl_display_dispatch(display_.get()));
}

void WaylandConnection::DispatchPending(wl_event_queue* queue)
{
    Check(wl_display_dispatch_queue_pending(display_.get(), queue));
}

bool WaylandConnection::EventsWaiting()
{
    // Reading is refused while the default queue holds events.
    if (wl_display_prepare_read(display_.get()) != 0)
        return true;
    // The read prepared only to test the queue is cancelled, since nothing is to be read here.
    wl_display_cancel_read(display_.get());
    return false;
}

void WaylandConnection::RoundTrip()
{
    // A failure in the round trip goes through Check like any other dispatch.
    Check(wl_display_roundtrip(display_.get()));
}

} // namespace zorvend
