// The choice of display system at start-up: native Wayland, the desktop portal, or X11.

#pragma once

#include "app/command_line.h"

#include <optional>
#include <string>
#include <vector>

namespace zorvend {

// What start-up found out about the session's Wayland compositor.
struct WaylandProbe {
    // $WAYLAND_DISPLAY is set: the session is a Wayland one.
    bool Session = false;
    // A compositor answered.
    bool Reached = false;
    // The protocols the native path needs that it lacks.
    std::vector<std::string> Missing;
};

// The display system to run on, and the line for standard error when the
// program falls back from the one the session suggests (empty when not).
struct DisplayChoice {
    DisplaySystem System = DisplaySystem::X11;
    std::string Fallback;
};

// Whether start-up has to ask the desktop portal what it offers before it
// can choose: on a Wayland desktop without the native path, or when forced.
bool PortalWorthAsking(std::optional<DisplaySystem> forced, const WaylandProbe& wayland);

// Native on Wayland where the compositor offers the wlroots layer shell and
// screen copy; else through the desktop portal where the session has one
// with the Screenshot portal (`portalScreenshot`, asked only where
// PortalWorthAsking says so); else X11 (XWayland on a Wayland desktop).
// --platform decides alone. A forced system that cannot be had throws with
// the reason.
DisplayChoice ChooseDisplay(
    std::optional<DisplaySystem> forced, const WaylandProbe& wayland, bool portalScreenshot = false);

} // namespace zorvend
