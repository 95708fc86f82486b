// The pointer's image over Zorvend's Wayland surfaces, from the user's cursor theme.

#pragma once

#include "platform/wayland/wayland_connection.h"

#include <wayland-cursor.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zorvend {

// A pointer image of the user's cursor theme ($XCURSOR_THEME,
// $XCURSOR_SIZE), for a surface of a given buffer scale: the first of
// `names` that the theme has.
class WaylandCursor {
public:
    WaylandCursor(WaylandConnection& connection, std::vector<std::string> names);
    ~WaylandCursor();
    WaylandCursor(const WaylandCursor&) = delete;
    WaylandCursor& operator=(const WaylandCursor&) = delete;

    // Shows the image over the pointer's current surface; `serial` is that
    // of the pointer's entry into it.
    void Show(wl_pointer* pointer, std::uint32_t serial, std::int32_t scale);
    // Shows no image at all while the pointer stays over the surface.
    static void Hide(wl_pointer* pointer, std::uint32_t serial);

private:
    void Load(std::int32_t scale);

    WaylandConnection& connection_;
    std::vector<std::string> names_;
    wl_cursor_theme* theme_ = nullptr;
    std::int32_t themeScale_ = 0;
    wl_cursor* cursor_ = nullptr;
    Proxy<wl_surface> surface_;
};

} // namespace zorvend
