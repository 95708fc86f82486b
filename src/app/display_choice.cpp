// The choice of display system at start-up: native Wayland, the desktop portal, or X11.

#include "app/display_choice.h"

#include <stdexcept>

namespace zorvend {

namespace {

// Why the native Wayland path is out, or empty when it is not.
std::string WaylandObstacle(const WaylandProbe& wayland)
{
    if (!wayland.Reached)
        return "cannot connect to the Wayland compositor";
    if (wayland.Missing.empty())
        return "";
    // The missing names are joined with ", ", so Missing {"p", "q"} gives "the Wayland compositor
    // does not offer p, q".
    std::string names;
    for (const std::string& name : wayland.Missing)
        names += (names.empty() ? "" : ", ") + name;
    return "the Wayland compositor does not offer " + names;
}

constexpr char kNoScreenshotPortal[] = "the desktop portal offers no Screenshot";

} // namespace

bool PortalWorthAsking(std::optional<DisplaySystem> forced, const WaylandProbe& wayland)
{
    // The portal path runs Qt on Wayland: it needs the compositor.
    if (!wayland.Reached)
        return false;
    // A forced X11 or Wayland never needs the portal's answer; a forced portal needs it once the
    // compositor has answered.
    if (forced)
        return forced == DisplaySystem::Portal;
    // When nothing is forced, the portal is asked only in a Wayland session whose compositor lacks
    // native protocols.
    return wayland.Session && !wayland.Missing.empty();
}

DisplayChoice ChooseDisplay(std::optional<DisplaySystem> forced, const WaylandProbe& wayland, bool portalScreenshot)
{
    // A forced X11 is taken without looking at the probe.
    if (forced == DisplaySystem::X11)
        return {DisplaySystem::X11, ""};
    if (forced == DisplaySystem::Wayland) {
        if (const std::string obstacle = WaylandObstacle(wayland); !obstacle.empty())
            throw std::runtime_error("cannot run on Wayland: " + obstacle);
        return {DisplaySystem::Wayland, ""};
    }
    // A forced portal needs both the compositor, for Qt on Wayland, and the Screenshot interface.
    if (forced == DisplaySystem::Portal) {
        if (!wayland.Reached)
            throw std::runtime_error("cannot run through the desktop portal: cannot connect to the Wayland compositor");
        if (!portalScreenshot)
            throw std::runtime_error(std::string("cannot run through the desktop portal: ") + kNoScreenshotPortal);
        return {DisplaySystem::Portal, ""};
    }
    // Nothing is forced from here on: without $WAYLAND_DISPLAY the choice is X11, with no fallback
    // line.
    if (!wayland.Session)
        return {DisplaySystem::X11, ""};
    const std::string obstacle = WaylandObstacle(wayland);
    if (obstacle.empty())
        return {DisplaySystem::Wayland, ""};
    // With `forced` empty, this checks whether the portal was asked at all; an unreachable
    // compositor means it was not.
    if (PortalWorthAsking(forced, wayland) && portalScreenshot)
        return {DisplaySystem::Portal,
            "zorvend: " + obstacle + ": running through the desktop portal instead (the overlay shows a frozen frame)"};
    // The portal's reason is added only where the portal was asked and lacked Screenshot, e.g.
    // "zorvend: the Wayland compositor does not offer p, the desktop portal offers no Screenshot:
    // running on X11 (XWayland) instead".
    const std::string portal = PortalWorthAsking(forced, wayland) ? std::string(", ") + kNoScreenshotPortal : "";
    return {DisplaySystem::X11, "zorvend: " + obstacle + portal + ": running on X11 (XWayland) instead"};
}

} // namespace zorvend
