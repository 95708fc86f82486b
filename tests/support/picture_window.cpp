// A window and a root background of known content on a private X server, for tests.

#include "support/picture_window.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zorvend::test {
namespace {

// xcb_request_check waits for the server's answer to the request, so an error thrown here belongs
// to that request.
void Check(xcb_connection_t* connection, xcb_void_cookie_t cookie, const char* what)
{
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(connection, cookie), &std::free);
    if (error)
        throw std::runtime_error(std::string(what) + " failed with X error " + std::to_string(error->error_code));
}

// A pixmap of the root's size and depth that holds `picture`.
xcb_pixmap_t PicturePixmap(xcb_connection_t* connection, xcb_screen_t* screen, const ScreenPicture& picture)
{
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, screen->root), nullptr), &std::free);
    if (!geometry)
        throw std::runtime_error("GetGeometry of the root failed");
    const int width = geometry->width, height = geometry->height;
    const int depth = screen->root_depth;
    if (depth != 24 && depth != 16)
        throw std::runtime_error("Pictures are painted at depth 24 and 16 only");
    // At depth 24 each pixel takes 4 bytes in a Z-pixmap, the fourth left zero; at 16 it takes 2.
    const int bytes = depth == 24 ? 4 : 2;

    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    Check(
        connection, xcb_create_pixmap_checked(connection, depth, pixmap, screen->root, width, height), "CreatePixmap");
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    Check(connection, xcb_create_gc_checked(connection, gc, pixmap, 0, nullptr), "CreateGC");

    // Bands of rows small enough for one PutImage request each.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytes;
    // The request limit is in 4-byte units; 64 bytes are held back for the PutImage header. With
    // the plain limit of 65535 units and a width of 1920 at 4 bytes, a band has 34 rows.
    const std::size_t maxBytes = xcb_get_maximum_request_length(connection) * 4 - 64;
    // At least one row, even when one row is over the limit.
    const int bandRows = std::max(1, static_cast<int>(maxBytes / rowBytes));
    std::vector<std::uint8_t> band;
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        band.assign(rowBytes * rows, 0);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t rgb = picture(x, top + y);
                std::uint8_t* p = band.data() + y * rowBytes + x * bytes;
                if (bytes == 4) {
                    // Blue, green, red in increasing bytes, from 0xRRGGBB.
                    p[0] = rgb & 0xFF, p[1] = rgb >> 8 & 0xFF, p[2] = rgb >> 16 & 0xFF;
                } else {
                    // The top 5, 6 and 5 bits of red, green and blue: 0xFF8000 gives 0xF800 |
                    // 0x400 = 0xFC00, stored in host byte order.
                    const std::uint16_t v = (rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb >> 3 & 0x1F);
                    std::memcpy(p, &v, 2);
                }
            }
        }
        Check(connection,
            xcb_put_image_checked(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, rows, 0, top, 0, depth,
                static_cast<std::uint32_t>(band.size()), band.data()),
            "PutImage");
    }
    // The pixmap belongs to the caller, which frees it.
    xcb_free_gc(connection, gc);

    return pixmap;
}

} // namespace

PictureWindow::PictureWindow(xcb_connection_t* connection, xcb_screen_t* screen, const ScreenPicture& picture)
    : connection_(connection), pixmap_(PicturePixmap(connection, screen, picture))
{
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, screen->root), nullptr), &std::free);
    if (!geometry)
        throw std::runtime_error("GetGeometry of the root failed");
    const int depth = screen->root_depth;
    window_ = xcb_generate_id(connection);
    // Values in the order of their mask bits: background pixmap, then override-redirect.
    const std::uint32_t values[] = {pixmap_, 1};
    // Override-redirect keeps a window manager from moving, framing or restacking the window.
    Check(connection,
        xcb_create_window_checked(connection, depth, window_, screen->root, 0, 0, geometry->width, geometry->height, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values),
        "CreateWindow");
    // Mapping paints the background before the server answers the check.
    Check(connection, xcb_map_window_checked(connection, window_), "MapWindow");
}

void PictureWindow::Lower()
{
    // Below with no sibling sends the window to the bottom of the root's children.
    const std::uint32_t below = XCB_STACK_MODE_BELOW;
    Check(connection_, xcb_configure_window_checked(connection_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &below),
        "ConfigureWindow");
}

PictureWindow::~PictureWindow()
{
    // Unchecked, so nothing waits for the server; the flush sends both requests before the
    // connection may close.
    xcb_destroy_window(connection_, window_);
    xcb_free_pixmap(connection_, pixmap_);
    xcb_flush(connection_);
}

RootPicture::RootPicture(xcb_connection_t* connection, xcb_screen_t* screen, const ScreenPicture& picture)
    : connection_(connection), root_(screen->root), pixmap_(PicturePixmap(connection, screen, picture))
{
    // Only the attribute is changed; ClearArea makes the server repaint with it.
    Check(connection, xcb_change_window_attributes_checked(connection, root_, XCB_CW_BACK_PIXMAP, &pixmap_),
        "ChangeWindowAttributes");
    // A width and height of 0 reach to the window's edges, so the whole root is repainted.
    Check(connection, xcb_clear_area_checked(connection, 0, root_, 0, 0, 0, 0), "ClearArea");
    // Each property holds one 32-bit pixmap id, replacing any earlier value.
    for (const std::string name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(connection,
                xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr),
            &std::free);
        if (!atom)
            throw std::runtime_error("InternAtom " + name + " failed");
        Check(connection,
            xcb_change_property_checked(
                connection, XCB_PROP_MODE_REPLACE, root_, atom->atom, XCB_ATOM_PIXMAP, 32, 1, &pixmap_),
            "ChangeProperty");
    }
}

RootPicture::~RootPicture()
{
    // The root's background goes back to none before its pixmap is freed.
    const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_BACK_PIXMAP, &none);
    xcb_free_pixmap(connection_, pixmap_);
    xcb_flush(connection_);
}

} // namespace zorvend::test
