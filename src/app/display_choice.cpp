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
    std::string names;
    for (const std::string& name : wayland.Missing)
        names += (names.empty() ? "" : ", ") + name;
    return "the Wayland compositor does not offer " + names;
}

} // namespace

DisplayChoice ChooseDisplay(std::optional<DisplaySystem> forced, const WaylandProbe& wayland)
{
    if (forced == DisplaySystem::X11)
        return {DisplaySystem::X11, ""};
    if (forced == DisplaySystem::Wayland) {
        if (const std::string obstacle = WaylandObstacle(wayland); !obstacle.empty())
            throw std::runtime_error("cannot run on Wayland: " + obstacle);
        return {DisplaySystem::Wayland, ""};
    }
    if (!wayland.Session)
        return {DisplaySystem::X11, ""};
    if (const std::string obstacle = WaylandObstacle(wayland); !obstacle.empty())
        return {DisplaySystem::X11, "zorvend: " + obstacle + ": running on X11 (XWayland) instead"};
    return {DisplaySystem::Wayland, ""};
}

} // namespace zorvend
