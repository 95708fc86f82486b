// The Wayland overlay's window in this process, against a headless sway session of its own: where it says the sheet
// shows, and where the sheet shows.
#include "platform/wayland/layer_overlay_window.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_seat.h"
#include "support/headless_sway.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace zorvend::test {
namespace {

TEST(WaylandOverlayWindow, ItsPlacementChangesNothingTheShowGoesWhereTheUserIs)
{
    std::string why;
    if (!HeadlessSway::Available(why))
        GTEST_SKIP() << why;
    HeadlessSway sway(ZORVEND_BINARY);
    sway.AddOutput();
    sway.Msg({"output", "HEADLESS-2", "mode", "1280x720"});
    sway.Msg({"focus", "output", "HEADLESS-1"});
    // Root may use the session user's socket.
    setenv("WAYLAND_DISPLAY", sway.WaylandSocket().c_str(), 1);
    WaylandConnection connection;
    WaylandSeat seat(connection);
    LayerOverlayWindow window(connection, seat);

    // Never shown: the first output.
    const OverlayPlacement first = window.Place();
    EXPECT_EQ(first.PixelWidth(), 1920);
    EXPECT_EQ(first.PixelHeight(), 1080);
    // The user goes to the other output before the show: the sheet goes there.
    sway.Msg({"focus", "output", "HEADLESS-2"});
    window.Show();
    const OverlayPlacement shown = window.Place();
    EXPECT_EQ(shown.PixelWidth(), 1280);
    EXPECT_EQ(shown.PixelHeight(), 720);
    // Hidden, it says where it was.
    window.Hide();
    EXPECT_EQ(window.Place().PixelWidth(), 1280);
    EXPECT_EQ(window.Place().Output, shown.Output);
}

} // namespace
} // namespace zorvend::test
