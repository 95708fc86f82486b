// Tests of the display choice: native Wayland only with the wlroots protocols; --platform decides.

#include "app/display_choice.h"

#include <gtest/gtest.h>

namespace zorvend {
namespace {

TEST(DisplayChoice, NativeWaylandOnlyWithTheWlrootsProtocols)
{
    const WaylandProbe wlroots{true, true, {}};
    const WaylandProbe gnome{true, true, {"zwlr_layer_shell_v1", "zwlr_screencopy_manager_v1"}};
    const WaylandProbe gone{true, false, {}};
    const WaylandProbe x11Session{false, false, {}};

    EXPECT_EQ(ChooseDisplay(std::nullopt, wlroots).System, DisplaySystem::Wayland);
    EXPECT_EQ(ChooseDisplay(std::nullopt, wlroots).Fallback, "");
    EXPECT_EQ(ChooseDisplay(std::nullopt, x11Session).System, DisplaySystem::X11);
    EXPECT_EQ(ChooseDisplay(std::nullopt, x11Session).Fallback, "");

    // A Wayland session without them goes through the desktop portal, or
    // falls back to X11 where there is no Screenshot portal either, and
    // says why in one line.
    EXPECT_TRUE(PortalWorthAsking(std::nullopt, gnome));
    const DisplayChoice portal = ChooseDisplay(std::nullopt, gnome, true);
    EXPECT_EQ(portal.System, DisplaySystem::Portal);
    EXPECT_EQ(portal.Fallback,
        "zorvend: the Wayland compositor does not offer zwlr_layer_shell_v1, zwlr_screencopy_manager_v1: "
        "running through the desktop portal instead (the overlay shows a frozen frame)");
    const DisplayChoice fallback = ChooseDisplay(std::nullopt, gnome, false);
    EXPECT_EQ(fallback.System, DisplaySystem::X11);
    EXPECT_EQ(fallback.Fallback,
        "zorvend: the Wayland compositor does not offer zwlr_layer_shell_v1, "
        "zwlr_screencopy_manager_v1, the desktop portal offers no Screenshot: running on X11 (XWayland) instead");
    // The portal is not asked where the native path or no Wayland is there.
    for (const WaylandProbe& probe : {wlroots, gone, x11Session}) {
        EXPECT_FALSE(PortalWorthAsking(std::nullopt, probe));
        EXPECT_NE(ChooseDisplay(std::nullopt, probe, true).System, DisplaySystem::Portal);
    }
    EXPECT_EQ(ChooseDisplay(std::nullopt, gone).Fallback,
        "zorvend: cannot connect to the Wayland compositor: running on X11 (XWayland) instead");
}

TEST(DisplayChoice, TheSwitchDecidesAlone)
{
    const WaylandProbe wlroots{true, true, {}};
    EXPECT_EQ(ChooseDisplay(DisplaySystem::X11, wlroots).System, DisplaySystem::X11);
    EXPECT_EQ(ChooseDisplay(DisplaySystem::X11, wlroots).Fallback, "");
    EXPECT_EQ(ChooseDisplay(DisplaySystem::Wayland, WaylandProbe{false, true, {}}).System, DisplaySystem::Wayland);
    EXPECT_THROW(ChooseDisplay(DisplaySystem::Wayland, WaylandProbe{true, true, {"zwlr_screencopy_manager_v1"}}),
        std::runtime_error);
    EXPECT_THROW(ChooseDisplay(DisplaySystem::Wayland, WaylandProbe{false, false, {}}), std::runtime_error);

    // Through the portal wherever it offers screenshots, native path or not.
    EXPECT_TRUE(PortalWorthAsking(DisplaySystem::Portal, wlroots));
    EXPECT_FALSE(PortalWorthAsking(DisplaySystem::Wayland, wlroots));
    EXPECT_EQ(ChooseDisplay(DisplaySystem::Portal, wlroots, true).System, DisplaySystem::Portal);
    EXPECT_EQ(ChooseDisplay(DisplaySystem::Portal, wlroots, true).Fallback, "");
    EXPECT_THROW(ChooseDisplay(DisplaySystem::Portal, wlroots, false), std::runtime_error);
    // It runs Qt on Wayland, so it needs the compositor.
    EXPECT_FALSE(PortalWorthAsking(DisplaySystem::Portal, WaylandProbe{false, false, {}}));
    EXPECT_THROW(ChooseDisplay(DisplaySystem::Portal, WaylandProbe{false, false, {}}), std::runtime_error);
}

} // namespace
} // namespace zorvend
