// A test's look at the windows on a private X server, and xcompmgr started on it.

#pragma once

#include "support/child_process.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace zorvend::test {

// One window as a test sees it.
struct XWindow {
    std::uint32_t id = 0;
    std::uint32_t parent = 0;
    std::string name;     // _NET_WM_NAME, else WM_NAME
    std::string instance; // WM_CLASS instance
    std::string type;     // first atom of _NET_WM_WINDOW_TYPE, by name
    bool mapped = false;  // viewable
    bool overrideRedirect = false;
    std::int32_t x = 0, y = 0; // on the root
    std::int32_t width = 0, height = 0;
};

// A test's own connection to a private X server, for looking at the windows
// of the program under test and sending them what a window manager would.
class XDisplay {
public:
    explicit XDisplay(const std::string& display);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // Every window below the root, depth first.
    std::vector<XWindow> Windows();
    // The first window whose WM_CLASS instance is `instance` and that passes `filter`.
    template <typename Filter>
    std::optional<XWindow> Find(const std::string& instance, Filter filter)
    {
        for (const XWindow& w : Windows())
            if (w.instance == instance && filter(w))
                return w;
        return std::nullopt;
    }

    // _NET_WM_NAME, else WM_NAME.
    std::string Name(std::uint32_t window);

    // Reports map and unmap of the root's children from now on.
    void WatchMaps();
    // Windows mapped (+id) and unmapped (-id) since WatchMaps, in order.
    std::vector<std::int64_t> TakeMapEvents();

    // Whether a window named `name` has been mapped and then unmapped since
    // WatchMaps (or since `seen` began): takes the map events so far, and
    // keeps in `seen` what they showed.
    struct ShowSeen {
        std::optional<std::uint32_t> shown;
        bool hidden = false;
    };
    bool ShownAndHidden(const std::string& name, ShowSeen& seen);

    // What a window manager sends when the user closes a window.
    void SendDeleteWindow(std::uint32_t window);

    std::uint32_t Root() const { return root_; }

private:
    std::uint32_t Atom(const char* name);
    std::string AtomName(std::uint32_t atom);
    std::string Property(std::uint32_t window, std::uint32_t property);

    xcb_connection_t* c_ = nullptr;
    std::uint32_t root_ = 0;
};

// Whether a compositor holds the screen's compositor selection.
bool CompositorRuns(xcb_connection_t* connection);

// xcompmgr on the server of `env`, once it holds the compositor selection.
ChildProcess StartXcompmgr(const EnvChanges& env, xcb_connection_t* connection);

} // namespace zorvend::test
