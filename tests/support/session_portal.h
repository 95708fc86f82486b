// The desktop portal in a headless sway session: PipeWire, the backends, then xdg-desktop-portal.

#pragma once

#include "support/child_process.h"

#include <string>
#include <vector>

namespace zorvend::test {

class HeadlessSway;

// A backend of the desktop portal: how to start it, the bus name it takes,
// and its portal file (what xdg-desktop-portal reads to find it).
struct PortalBackend {
    std::vector<std::string> Command;
    std::string BusName;
    std::string PortalFile;
};

// xdg-desktop-portal-wlr for screenshots and xdg-desktop-portal-gtk for the
// Access dialog, without which xdg-desktop-portal 1.16 offers no Screenshot.
std::vector<PortalBackend> WlrootsPortalBackends();

// The desktop portal in a headless sway session with a /tmp of its own
// (xdg-desktop-portal-wlr always writes its picture to /tmp/out.png):
// PipeWire, the backends, then xdg-desktop-portal reading only their portal
// files, all run as the session's user and stopped by process id. Each
// backend is up before the portal starts, so no call has to wait for one
// to be started on demand.
class SessionPortal {
public:
    SessionPortal(const HeadlessSway& sway, const std::vector<PortalBackend>& backends);
    ~SessionPortal();
    SessionPortal(const SessionPortal&) = delete;
    SessionPortal& operator=(const SessionPortal&) = delete;

private:
    void WaitForName(const std::string& name) const;

    const HeadlessSway& sway_;
    // Stopped last started first.
    std::vector<ChildProcess> processes_;
};

} // namespace zorvend::test
