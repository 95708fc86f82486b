// The clipboard on wlroots compositors: the screenshot offered through data control, no focus needed.

#include "platform/wayland/data_control_clipboard.h"

#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_seat.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>

namespace zorvend {
namespace {

// Recovers the clipboard from a listener's user data; both listeners are added with `this`, so
// every handler below reaches the same object.
DataControlClipboard& ClipboardOf(void* data)
{
    return *static_cast<DataControlClipboard*>(data);
}

} // namespace

// The constructor passes both objects to get_data_device, so construct only where this returns
// true.
bool DataControlClipboard::Offered(const WaylandConnection& connection, const WaylandSeat& seat)
{
    return connection.DataControl() && seat.Seat();
}

DataControlClipboard::DataControlClipboard(WaylandConnection& connection, WaylandSeat& seat)
    : connection_(connection),
      device_(zwlr_data_control_manager_v1_get_data_device(connection.DataControl(), seat.Seat()))
{
    static constexpr zwlr_data_control_device_v1_listener listener{
        .data_offer = HandleDataOffer,
        .selection = HandleSelection,
        .finished = HandleFinished,
        .primary_selection = nullptr, // not sent at version 1
    };
    zwlr_data_control_device_v1_add_listener(device_.get(), &listener, this);
}

void DataControlClipboard::Hold(ClipboardPicture picture)
{
    // HandleFinished resets device_, so a Hold after the seat has gone ends here.
    if (!device_)
        throw std::runtime_error("the compositor ended the clipboard's data control");
    static constexpr zwlr_data_control_source_v1_listener listener{
        .send = HandleSend,
        .cancelled = HandleCancelled,
    };
    // Each picture gets a new source of its own, and that source becomes the selection.
    Proxy<zwlr_data_control_source_v1> source(
        zwlr_data_control_manager_v1_create_data_source(connection_.DataControl()));
    zwlr_data_control_source_v1_add_listener(source.get(), &listener, this);
    // Every type in kMimeTypes is offered, so a paste may ask for any of them through HandleSend.
    for (const std::string_view type : ClipboardPicture::kMimeTypes)
        zwlr_data_control_source_v1_offer(source.get(), std::string(type).c_str());
    zwlr_data_control_device_v1_set_selection(device_.get(), source.get());
    // The source of the picture before goes now; its pastes under way go on.
    source_ = std::move(source);
    picture_ = std::move(picture);
    connection_.Send();
}

void DataControlClipboard::HandleDataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer)
{
    // Resetting destroys the offer held before and keeps the new one, which is never read.
    ClipboardOf(data).offer_.reset(offer);
}

// The selection is never read, so its event needs no work.
void DataControlClipboard::HandleSelection(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) { }

void DataControlClipboard::HandleFinished(void* data, zwlr_data_control_device_v1*)
{
    // The seat went: the device and the selection with it.
    auto& self = ClipboardOf(data);
    // Everything tied to the device goes, so Holding turns false and the next Hold throws.
    self.offer_.reset();
    self.source_.reset();
    self.picture_.reset();
    self.device_.reset();
}

void DataControlClipboard::HandleSend(void* data, zwlr_data_control_source_v1*, const char* mimeType, std::int32_t fd)
{
    auto& self = ClipboardOf(data);
    try {
        // After a cancel or a finished seat there is no picture, and the paste gets only a closed
        // pipe.
        if (self.picture_) {
            if (auto bytes = self.picture_->InMimeType(mimeType)) {
                // The fd now belongs to pastes_, so the return skips the close below.
                self.pastes_.Start(fd, std::move(*bytes));
                return;
            }
        }
    } catch (const std::exception& e) {
        // A failed conversion is only reported; the fd is still closed below, so the pasting
        // program sees the end.
        std::fprintf(stderr, "zorvend: the screenshot could not be pasted as %s: %s\n", mimeType, e.what());
    }
    close(fd);
}

void DataControlClipboard::HandleCancelled(void* data, zwlr_data_control_source_v1* source)
{
    // Another program took the clipboard: the picture is freed.
    auto& self = ClipboardOf(data);
    // A cancel for any source other than the current one leaves the current picture in place.
    if (source != self.source_.get())
        return;
    self.source_.reset();
    self.picture_.reset();
}

} // namespace zorvend
