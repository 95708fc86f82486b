// The clipboard on wlroots compositors: the screenshot offered through data control, no focus needed.

#pragma once

#include "capture/shot_clipboard.h"
#include "platform/qt/pipe_writes.h"
#include "platform/wayland/wayland_proxy.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zorvend {

class WaylandConnection;
class WaylandSeat;

// The seat's clipboard through zwlr_data_control_manager_v1, which lets a
// program set the selection without a focused surface, unlike wl_data_device:
// the picture is the clipboard's as soon as the capture has saved it, and
// stays served for as long as Zorvend runs and no other program takes the
// clipboard. Each paste is written from Qt's loop (PipeWrites).
class DataControlClipboard final : public ShotClipboard {
public:
    // Whether `connection` offers data control and has a seat for it.
    static bool Offered(const WaylandConnection& connection, const WaylandSeat& seat);
    DataControlClipboard(WaylandConnection& connection, WaylandSeat& seat);
    DataControlClipboard(const DataControlClipboard&) = delete;
    DataControlClipboard& operator=(const DataControlClipboard&) = delete;

    // Throws when the compositor ended the seat's data control.
    void Hold(ClipboardPicture picture) override;
    // Whether a picture of Zorvend's is the clipboard's content.
    bool Holding() const { return picture_.has_value(); }
    // Pastes whose bytes are still being written.
    std::size_t Pastes() const { return pastes_.Pending(); }

private:
    static void HandleDataOffer(void* data, zwlr_data_control_device_v1* device, zwlr_data_control_offer_v1* offer);
    static void HandleSelection(void* data, zwlr_data_control_device_v1* device, zwlr_data_control_offer_v1* offer);
    static void HandleFinished(void* data, zwlr_data_control_device_v1* device);
    static void HandleSend(void* data, zwlr_data_control_source_v1* source, const char* mimeType, std::int32_t fd);
    static void HandleCancelled(void* data, zwlr_data_control_source_v1* source);

    WaylandConnection& connection_;
    Proxy<zwlr_data_control_device_v1> device_;
    // What the compositor announced last; Zorvend reads no clipboard, it
    // only lets go of the offer the next one replaces.
    Proxy<zwlr_data_control_offer_v1> offer_;
    // The source of the selection, while the picture is the clipboard's.
    Proxy<zwlr_data_control_source_v1> source_;
    std::optional<ClipboardPicture> picture_;
    PipeWrites pastes_;
};

} // namespace zorvend
