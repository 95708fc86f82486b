// A window of known content that repaints only on Expose, some milliseconds late, as programs do.

// A window of known content (BusyScreen) that repaints like an ordinary
// program: only when the server sends Expose, and only some milliseconds
// later. What it shows in between is what the server left there: nothing
// at all with background None (as Qt and GTK windows have), or its
// background colour.
//
// late_painter [--delay MS] [--background none|RRGGBB] [--geometry WxH+X+Y] [--managed]
//              [--below WINDOW]
//
// The window covers the whole root unless --geometry says otherwise; it is
// override-redirect unless --managed. With --below it is mapped under the
// given top-level window (an id, as xwininfo prints it). Runs until it is
// stopped.
#include "support/visual_colour.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <vector>

namespace {

using namespace zorvend::test;
using Clock = std::chrono::steady_clock;

struct Options {
    int delayMs = 2;
    bool backgroundNone = true;
    std::uint32_t background = 0;
    bool placed = false;
    int width = 0, height = 0, x = 0, y = 0;
    bool managed = false;
    std::uint32_t below = 0;
};

bool Parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--managed") {
            options.managed = true;
        } else if (arg == "--delay" && value) {
            options.delayMs = std::atoi(value), ++i;
        } else if (arg == "--background" && value) {
            options.backgroundNone = std::strcmp(value, "none") == 0;
            options.background = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 16));
            ++i;
        } else if (arg == "--below" && value) {
            options.below = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 0));
            ++i;
        } else if (arg == "--geometry" && value) {
            options.placed =
                std::sscanf(value, "%dx%d+%d+%d", &options.width, &options.height, &options.x, &options.y) == 4;
            if (!options.placed)
                return false;
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

class Painter {
public:
    Painter(xcb_connection_t* c, xcb_screen_t* screen, const Options& options)
        : c_(c), colour_(*RootVisualOf(screen)), depth_(screen->root_depth), options_(options)
    {
        for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); f.rem > 0; xcb_format_next(&f))
            if (f.data->depth == depth_)
                bytesPerPixel_ = f.data->bits_per_pixel / 8;
        if (!options_.placed) {
            options_.width = screen->width_in_pixels;
            options_.height = screen->height_in_pixels;
        }
        window_ = xcb_generate_id(c);
        std::vector<std::uint32_t> values;
        std::uint32_t mask = 0;
        if (options_.backgroundNone) {
            mask |= XCB_CW_BACK_PIXMAP;
            values.push_back(XCB_BACK_PIXMAP_NONE);
        } else {
            mask |= XCB_CW_BACK_PIXEL;
            values.push_back(colour_.Pixel(options_.background));
        }
        if (!options_.managed) {
            mask |= XCB_CW_OVERRIDE_REDIRECT;
            values.push_back(1);
        }
        mask |= XCB_CW_EVENT_MASK;
        values.push_back(XCB_EVENT_MASK_EXPOSURE);
        xcb_create_window(c, depth_, window_, screen->root, static_cast<std::int16_t>(options_.x),
            static_cast<std::int16_t>(options_.y), static_cast<std::uint16_t>(options_.width),
            static_cast<std::uint16_t>(options_.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, mask,
            values.data());
        const char name[] = "late_painter";
        xcb_change_property(
            c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof name - 1, name);
        gc_ = xcb_generate_id(c);
        xcb_create_gc(c, gc_, window_, 0, nullptr);
        if (options_.below) {
            const std::uint32_t stacking[] = {options_.below, XCB_STACK_MODE_BELOW};
            xcb_configure_window(
                c, window_, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, stacking);
        }
        xcb_map_window(c, window_);
        // The first picture comes at once, so that the window is ready when
        // a test sees it; the Expose of the map is handled like any other.
        Paint(0, 0, options_.width, options_.height);
        xcb_flush(c);
    }

    void Run()
    {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c_))
                Take(event);
            if (xcb_connection_has_error(c_))
                return;
            const auto now = Clock::now();
            auto next = Clock::time_point::max();
            std::vector<Pending> later;
            for (const Pending& p : pending_) {
                if (p.due <= now)
                    Paint(p.x, p.y, p.width, p.height);
                else
                    later.push_back(p), next = std::min(next, p.due);
            }
            pending_.swap(later);
            xcb_flush(c_);
            // Writing may have read events into XCB's queue, where poll()
            // does not see them.
            if (xcb_generic_event_t* event = xcb_poll_for_queued_event(c_)) {
                Take(event);
                continue;
            }
            // Sleeps until an event comes or the next repaint is due.
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            int timeout = -1;
            if (next != Clock::time_point::max())
                timeout = std::max(
                    0, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count()));
            poll(&fd, 1, timeout);
        }
    }

private:
    void Take(xcb_generic_event_t* event)
    {
        if ((event->response_type & 0x7F) == XCB_EXPOSE) {
            const auto* expose = reinterpret_cast<xcb_expose_event_t*>(event);
            pending_.push_back({expose->x, expose->y, expose->width, expose->height,
                Clock::now() + std::chrono::milliseconds(options_.delayMs)});
        }
        std::free(event);
    }

    struct Pending {
        int x, y, width, height;
        Clock::time_point due;
    };

    void Paint(int x, int y, int width, int height)
    {
        const std::size_t stride = (static_cast<std::size_t>(width) * bytesPerPixel_ + 3) / 4 * 4;
        const std::size_t most = xcb_get_maximum_request_length(c_) * 4 - 64;
        const int bandRows = std::max(1, static_cast<int>(most / stride));
        std::vector<std::uint8_t> band;
        for (int top = 0; top < height; top += bandRows) {
            const int rows = std::min(bandRows, height - top);
            band.assign(stride * rows, 0);
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < width; ++column) {
                    const std::uint32_t pixel =
                        colour_.Pixel(BusyScreen(options_.x + x + column, options_.y + y + top + row));
                    std::memcpy(&band[row * stride + column * bytesPerPixel_], &pixel, bytesPerPixel_);
                }
            xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(width),
                static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(x), static_cast<std::int16_t>(y + top), 0,
                depth_, static_cast<std::uint32_t>(band.size()), band.data());
        }
    }

    xcb_connection_t* c_;
    VisualColour colour_;
    std::uint8_t depth_;
    int bytesPerPixel_ = 4;
    Options options_;
    xcb_window_t window_ = XCB_NONE;
    xcb_gcontext_t gc_ = XCB_NONE;
    std::vector<Pending> pending_;
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(
            stderr, "usage: late_painter [--delay MS] [--background none|RRGGBB] [--geometry WxH+X+Y] [--managed] "
                    "[--below WINDOW]\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "late_painter: cannot open the display\n");
        return 1;
    }
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&roots);
    const xcb_visualtype_t* visual = RootVisualOf(roots.data);
    if (!visual || (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR && visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR)) {
        std::fprintf(stderr, "late_painter: the root visual is not true colour\n");
        return 1;
    }
    Painter(c, roots.data, options).Run();
    xcb_disconnect(c);
    return 0;
}
