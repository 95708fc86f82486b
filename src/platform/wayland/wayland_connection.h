// Zorvend's own Wayland connection: the globals, the outputs, dispatch, and a broken connection.

#pragma once

#include "platform/wayland/wayland_proxy.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zorvend {

// An output as the compositor describes it.
struct WaylandOutput {
    std::uint32_t Name = 0;
    // Its current mode: the output's physical pixels.
    std::int32_t PixelWidth = 0;
    std::int32_t PixelHeight = 0;
    // wl_output.scale: the integer buffer scale the compositor prefers,
    // rounded up where the output's own scale is fractional.
    std::int32_t Scale = 1;
    std::int32_t Transform = WL_OUTPUT_TRANSFORM_NORMAL;
    // Whether the compositor has sent the description whole.
    bool Described = false;
    Proxy<wl_output> Handle;

    // The mode as the output shows it: width and height swapped when it is
    // turned by a quarter.
    std::int32_t ShownWidth() const;
    std::int32_t ShownHeight() const;
};

// Zorvend's own connection to the Wayland compositor, beside the one Qt
// keeps for its message boxes: the globals the overlay, the grab and the
// tray menu use, and the outputs. Runs on the program's one thread.
class WaylandConnection {
public:
    // Connects to the compositor of $WAYLAND_DISPLAY and reads its globals
    // and outputs. Throws when none answers.
    WaylandConnection();
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* Display() const { return display_.get(); }
    int Fd() const;

    wl_compositor* Compositor() const { return compositor_.get(); }
    wl_shm* Shm() const { return shm_.get(); }
    // Binds the first seat, null when the compositor has none. The caller
    // owns it, and adds its listener before the next dispatch, so that the
    // seat's first description is not lost.
    wl_seat* BindSeat(std::uint32_t version) const;
    // Null where the compositor does not offer them.
    zwlr_layer_shell_v1* LayerShell() const { return layerShell_.get(); }
    zwlr_screencopy_manager_v1* Screencopy() const { return screencopy_.get(); }
    wp_viewporter* Viewporter() const { return viewporter_.get(); }
    wp_fractional_scale_manager_v1* FractionalScale() const { return fractionalScale_.get(); }
    zwlr_data_control_manager_v1* DataControl() const { return dataControl_.get(); }

    // The protocols the native overlay and grab need that the compositor
    // lacks, by name; empty when it has them all.
    std::vector<std::string> MissingProtocols() const;

    const std::vector<std::unique_ptr<WaylandOutput>>& Outputs() const { return outputs_; }
    // The output behind `output`, or null when it is gone.
    const WaylandOutput* Find(const wl_output* output) const;

    // Runs the idle handlers, then sends the requests still queued. Call it
    // before the program's loop sleeps.
    void Flush();
    // Sends the requests queued so far, without running the idle handlers:
    // for requests the compositor must have now, from code that the idle
    // handlers must not run inside.
    void Send();
    // `handler` runs each time before the queued requests are sent: the
    // place to paint what the handled events changed, once for all of them.
    void AddIdleHandler(std::function<void()> handler);
    // Runs the handlers of the events the compositor sent, reading them
    // when the connection has some; never waits.
    void Dispatch();
    // Runs handlers, waiting for the compositor, until `done` holds: those
    // of the default queue, or, given `queue`, only those of that queue.
    // The other queues' events that come meanwhile wait, read, for their
    // own dispatch.
    void WaitUntil(const std::function<bool()>& done, wl_event_queue* queue = nullptr);
    // Runs the handlers of the events of `queue` read so far; never waits.
    void DispatchPending(wl_event_queue* queue);
    // Whether events wait in the default queue, read by a wait on another
    // queue: the connection has no more to read for them, so nothing but
    // a Dispatch runs their handlers.
    bool EventsWaiting();
    // Returns when the compositor has handled every request sent so far.
    void RoundTrip();

    // Run when the connection breaks (the compositor went away or closed
    // it), with a line that says why. Unset, the break throws.
    std::function<void(const std::string&)> OnBroken;
    // Run when an output goes (unplugged, or its window closed), before its
    // record does: whatever points at the record lets go of it.
    std::function<void(const WaylandOutput& output)> OnOutputGone;

private:
    static void HandleGlobal(
        void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
    static void HandleGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
    // Throws DisplayLostError, after telling OnBroken, when the connection is
    // broken.
    void Check(int result);

    Proxy<wl_display> display_;
    Proxy<wl_registry> registry_;
    Proxy<wl_compositor> compositor_;
    Proxy<wl_shm> shm_;
    std::uint32_t seatName_ = 0;
    std::uint32_t seatVersion_ = 0;
    Proxy<zwlr_layer_shell_v1> layerShell_;
    Proxy<zwlr_screencopy_manager_v1> screencopy_;
    Proxy<wp_viewporter> viewporter_;
    Proxy<wp_fractional_scale_manager_v1> fractionalScale_;
    Proxy<zwlr_data_control_manager_v1> dataControl_;
    std::vector<std::unique_ptr<WaylandOutput>> outputs_;
    std::vector<std::function<void()>> idleHandlers_;
    bool broken_ = false;
};

} // namespace zorvend
