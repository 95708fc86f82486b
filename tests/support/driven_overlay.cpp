// The overlay alone in a process on a private X server, for tests, and random drags over it.

#include "support/driven_overlay.h"

#include "support/screen_files.h"
#include "support/xvfb.h"

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <stdlib.h>

namespace zorvend::test {

// try_emplace adds the server's variables only where `env` has none, so the caller's values win.
DrivenOverlay::DrivenOverlay(const std::string& driver, const Xvfb& server, EnvChanges env)
{
    char dir[] = "/tmp/zorvend-driven-XXXXXX";
    if (!mkdtemp(dir))
        throw std::runtime_error("mkdtemp failed");
    scratch_ = dir;
    shots_ = scratch_ / "shots";
    std::filesystem::create_directory(shots_);
    for (const auto& [name, value] : server.Environment())
        env.try_emplace(name, value);
    // Qt and fontconfig keep caches until exit that LeakSanitizer reports.
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    // The shell enters the shots directory, so files the driver writes by relative name land in
    // shots_. Its standard error goes to the file that Errors reads. exec keeps the same process
    // id for the driver.
    process_.emplace(std::vector<std::string>{"sh", "-c", "cd \"$0\" && exec \"$1\" 2>\"$2\"", shots_.string(), driver,
                         (scratch_ / "stderr").string()},
        env);
}

DrivenOverlay::~DrivenOverlay()
{
    // The process is stopped before its directory is removed.
    process_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
}

void DrivenOverlay::Trigger()
{
    // Goes to the driver itself, since exec replaced the shell under the same id.
    kill(process_->Pid(), SIGUSR1);
}

std::vector<std::filesystem::path> DrivenOverlay::Shots() const
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(shots_))
        files.push_back(entry.path());
    return files;
}

std::string DrivenOverlay::Errors() const
{
    return FileContents(scratch_ / "stderr");
}

DragCorners RandomDrag(std::mt19937& random, int width, int height)
{
    // Corners stay at least 16 pixels inside each edge: for width 320, columns run from 16 to 303.
    // Widths or heights under 33 leave no valid range.
    std::uniform_int_distribution<int> column(16, width - 17), row(16, height - 17);
    DragCorners d{};
    // Redraws until both extents are at least 2 and the first corner is not on the centre column
    // or row, nor at (100, 100).
    do {
        d = {column(random), row(random), column(random), row(random)};
    } while (std::abs(d.x2 - d.x1) < 2 || std::abs(d.y2 - d.y1) < 2 || d.x1 == width / 2 || d.y1 == height / 2 ||
        (d.x1 == 100 && d.y1 == 100));
    return d;
}

} // namespace zorvend::test
