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

    // A Wayland session without them falls back, and says why in one line.
    const DisplayChoice fallback = ChooseDisplay(std::nullopt, gnome);
    EXPECT_EQ(fallback.System, DisplaySystem::X11);
    EXPECT_EQ(fallback.Fallback,
        "zorvend: the Wayland compositor does not offer zwlr_layer_shell_v1, "
        "zwlr_screencopy_manager_v1: running on X11 (XWayland) instead");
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
}

} // namespace
} // namespace zorvend
