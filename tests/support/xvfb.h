// A private Xvfb for tests, stopped by process id, and xdotool run on it.

#pragma once

#include "support/child_process.h"

#include <optional>
#include <string>
#include <vector>

namespace zorvend::test {

// A private X server on a display number of its own, stopped by process id
// when the object goes away. Xvfb picks the free number itself (-displayfd).
class Xvfb {
public:
    // `screen` is WxHxDEPTH; `extraArgs` go to Xvfb as they are
    // (for example {"-extension", "MIT-SHM"}).
    explicit Xvfb(const std::string& screen = "1280x800x24", const std::vector<std::string>& extraArgs = {});
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N"
    const std::string& Display() const { return display_; }
    // DISPLAY set to this server, and a private XDG_RUNTIME_DIR; no session bus,
    // so Qt docks tray icons through XEmbed.
    EnvChanges Environment() const;

private:
    std::string display_;
    std::string runtimeDir_;
    std::optional<ChildProcess> server_;
};

// Runs xdotool with `args` on `server`'s display.
CommandResult Xdotool(const Xvfb& server, std::vector<std::string> args);

// xdotool arguments that move the pointer to (x, y) and wait until it is
// there; `mousemove --sync` alone never returns when it is there already.
std::vector<std::string> XdotoolMoveTo(int x, int y);

} // namespace zorvend::test
