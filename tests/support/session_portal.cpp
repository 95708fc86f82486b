// The desktop portal in a headless sway session: PipeWire, the backends, then xdg-desktop-portal.

#include "support/session_portal.h"

#include "support/headless_sway.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zorvend::test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads a portal file shipped under /usr/share/xdg-desktop-portal/portals; a missing file gives
// empty text.
std::string SystemPortalFile(const std::string& name)
{
    std::ifstream file("/usr/share/xdg-desktop-portal/portals/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

std::vector<PortalBackend> WlrootsPortalBackends()
{
    return {{{"/usr/libexec/xdg-desktop-portal-wlr"}, "org.freedesktop.impl.portal.desktop.wlr",
                SystemPortalFile("wlr.portal")},
        {{"/usr/libexec/xdg-desktop-portal-gtk"}, "org.freedesktop.impl.portal.desktop.gtk",
            SystemPortalFile("gtk.portal")}};
}

SessionPortal::SessionPortal(const HeadlessSway& sway, const std::vector<PortalBackend>& backends) : sway_(sway)
{
    // Each backend's portal file goes in as backend0.portal, backend1.portal and so on, and this
    // directory is later given to xdg-desktop-portal as XDG_DESKTOP_PORTAL_DIR, so it reads only
    // these.
    const std::string portals = sway.Directory() + "/portals";
    fs::create_directory(portals);
    for (std::size_t i = 0; i < backends.size(); ++i)
        std::ofstream(portals + "/backend" + std::to_string(i) + ".portal") << backends[i].PortalFile;
    sway.GiveToUser(portals);

    processes_.emplace_back(sway.AsUser({"pipewire"}, {}, sway.Directory() + "/pipewire.log"));
    // PipeWire counts as up once its socket pipewire-0 exists in the session's directory, waited
    // for up to 20 seconds; the backends start only after that.
    if (!WaitUntil([&] { return fs::exists(sway.Directory() + "/pipewire-0"); }, 20s))
        throw std::runtime_error("PipeWire did not come up");
    // Backends start one at a time, each waited for until it owns its bus name, and all log to one
    // shared file.
    for (const PortalBackend& backend : backends) {
        processes_.emplace_back(sway.AsUser(backend.Command, {}, sway.Directory() + "/portal-backends.log"));
        WaitForName(backend.BusName);
    }
    // The portal starts last, with XDG_CURRENT_DESKTOP set to sway.
    processes_.emplace_back(sway.AsUser({"/usr/libexec/xdg-desktop-portal"},
        {{"XDG_CURRENT_DESKTOP", "sway"}, {"XDG_DESKTOP_PORTAL_DIR", portals}},
        sway.Directory() + "/xdg-desktop-portal.log"));
    WaitForName("org.freedesktop.portal.Desktop");
}

// Popping from the back ends each child in reverse start order: the portal first, PipeWire last.
SessionPortal::~SessionPortal()
{
    while (!processes_.empty())
        processes_.pop_back();
}

// Polls the session bus's names for up to 30 seconds and throws with the missing name.
void SessionPortal::WaitForName(const std::string& name) const
{
    const auto owned = [&] {
        const std::vector<std::string> names = sway_.BusNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    if (!WaitUntil(owned, 30s))
        throw std::runtime_error(name + " did not come up");
}

} // namespace zorvend::test
