// The pointer's image over Zorvend's Wayland surfaces, from the user's cursor theme.

#include "platform/wayland/wayland_cursor.h"

#include <cstdlib>
#include <string>

namespace zorvend {

namespace {

// The size used when XCURSOR_SIZE is unset, or set to text that does not read as a positive
// number.
constexpr int kDefaultCursorSize = 24;

int CursorSize()
{
    const char* size = std::getenv("XCURSOR_SIZE");
    // std::atoi gives 0 for text that is not a number, so "abc", "0" and "-8" all fall back to the
    // default, while "32" gives 32.
    const int value = size ? std::atoi(size) : 0;
    return value > 0 ? value : kDefaultCursorSize;
}

} // namespace

WaylandCursor::WaylandCursor(WaylandConnection& connection, std::vector<std::string> names)
    : connection_(connection), names_(std::move(names))
{
}

WaylandCursor::~WaylandCursor()
{
    // The surface goes first, while the theme that owns the buffer attached to it still exists.
    surface_.reset();
    if (theme_)
        wl_cursor_theme_destroy(theme_);
}

void WaylandCursor::Load(std::int32_t scale)
{
    // The theme is reloaded only when the scale changes. A theme that failed to load stays null,
    // so the load is tried again on the next call.
    if (theme_ && themeScale_ == scale)
        return;
    if (theme_)
        wl_cursor_theme_destroy(theme_);
    // The theme's pixel size is the logical size times the buffer scale: 24 at scale 2 loads
    // 48-pixel images. A null theme name loads the default theme.
    theme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), CursorSize() * scale, connection_.Shm());
    themeScale_ = scale;
    cursor_ = nullptr;
    // The first name in `names_` that the theme has wins. With no theme, or no match, `cursor_`
    // stays null and Show leaves the pointer's image as it was.
    for (const std::string& name : names_)
        if (!cursor_ && theme_)
            cursor_ = wl_cursor_theme_get_cursor(theme_, name.c_str());
}

void WaylandCursor::Show(wl_pointer* pointer, std::uint32_t serial, std::int32_t scale)
{
    Load(scale);
    if (!cursor_ || cursor_->image_count == 0)
        return;
    // Only the first image is shown, so an animated cursor stays on its first frame.
    wl_cursor_image* image = cursor_->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer)
        return;
    // One surface is made on the first Show and reused afterwards.
    if (!surface_)
        surface_.reset(wl_compositor_create_surface(connection_.Compositor()));
    // Matches the theme's scale, so a 48-pixel image covers 24 logical pixels.
    wl_surface_set_buffer_scale(surface_.get(), scale);
    wl_surface_attach(surface_.get(), buffer, 0, 0);
    wl_surface_damage_buffer(
        surface_.get(), 0, 0, static_cast<std::int32_t>(image->width), static_cast<std::int32_t>(image->height));
    wl_surface_commit(surface_.get());
    // The hotspot is in buffer pixels, but the request takes surface-local logical units: a
    // hotspot of 10 at scale 2 becomes 5.
    wl_pointer_set_cursor(pointer, serial, surface_.get(), static_cast<std::int32_t>(image->hotspot_x) / scale,
        static_cast<std::int32_t>(image->hotspot_y) / scale);
}

void WaylandCursor::Hide(wl_pointer* pointer, std::uint32_t serial)
{
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
}

} // namespace zorvend
