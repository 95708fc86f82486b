// The overlay alone in a process on a private X server, for tests, and random drags over it.

#pragma once

#include "support/child_process.h"

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zorvend::test {

class Xvfb;

// The overlay alone in a process (tests/platform/overlay_driver.cpp) on a
// private server: shown at once, screenshots into a directory of its own,
// failures into a file; stopped and cleaned up with the object.
class DrivenOverlay {
public:
    DrivenOverlay(const std::string& driver, const Xvfb& server, EnvChanges env = {});
    ~DrivenOverlay();
    DrivenOverlay(const DrivenOverlay&) = delete;
    DrivenOverlay& operator=(const DrivenOverlay&) = delete;

    // Brings the overlay up again, as a trigger does after a capture.
    void Trigger();
    // The screenshots written so far.
    std::vector<std::filesystem::path> Shots() const;
    // What it wrote on standard error.
    std::string Errors() const;
    const std::filesystem::path& Scratch() const { return scratch_; }

private:
    std::filesystem::path scratch_;
    std::filesystem::path shots_;
    std::optional<ChildProcess> process_;
};

// The corners of a random left drag over a `width` x `height` overlay that
// shows at once: 16 pixels or more in from its edges, 2 or more apart each
// way, and not pressed on the crosshair nor on the frame as a trigger
// leaves it at (100, 100), which would take the press.
struct DragCorners {
    int x1, y1, x2, y2;
};
DragCorners RandomDrag(std::mt19937& random, int width, int height);

} // namespace zorvend::test
