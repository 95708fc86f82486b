// The fixture of tests of the real zorvend in a headless sway session: start, trigger, shots.

#include "support/sway_program.h"

namespace zorvend::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Skips the test, with HeadlessSway's reason, when no headless session can run here.
void SwayProgram::SetUp()
{
    std::string why;
    if (!HeadlessSway::Available(why))
        GTEST_SKIP() << why;
}

// Stops the zorvend processes first, then the virtual pointer's connection to the compositor, then
// the session itself.
void SwayProgram::TearDown()
{
    zorvend_.clear();
    pointer_.reset();
    sway_.reset();
}

// probe_ records the wallpaper pixel at (kProbeX, kProbeY) before zorvend runs; OverlayUp compares
// against it.
void SwayProgram::StartSession(const SwayOutput& output, SessionTmp tmp)
{
    sway_.emplace(ZORVEND_BINARY, output, tmp);
    pointer_.emplace(*sway_);
    probe_ = sway_->Region(kProbeX, kProbeY, 1, 1);
}

ChildProcess& SwayProgram::StartZorvend(const std::vector<std::string>& arguments)
{
    // In `sh -c`, $0 is the shots folder and "$@" the zorvend binary with its arguments, so
    // zorvend runs with the shots folder as its current directory.
    std::vector<std::string> argv{"sh", "-c", "cd \"$0\" && exec \"$@\"", sway_->Shots(), sway_->Zorvend()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    zorvend_.emplace_back(sway_->AsUser(argv, {}, Log()));
    return zorvend_.back();
}

std::string SwayProgram::Log() const
{
    return sway_->Directory() + "/zorvend.log";
}

bool SwayProgram::WaitForStart() const
{
    // Up means the socket file appears within 20 seconds and then the probe pixel matches the
    // wallpaper within 30 seconds.
    return WaitUntil([&] { return fs::exists(sway_->Directory() + "/zorvend.socket"); }, 20s) && WaitForOverlay(false);
}

bool SwayProgram::OverlayUp() const
{
    // Any change of the probe pixel from the recorded wallpaper counts as the overlay being up.
    return sway_->Region(kProbeX, kProbeY, 1, 1).rgb != probe_.rgb;
}

bool SwayProgram::WaitForOverlay(bool up) const
{
    return WaitUntil([&] { return OverlayUp() == up; }, 30s);
}

// Returns the last entry the directory listing yields, in no set order; nothing when the folder is
// empty.
std::optional<fs::path> SwayProgram::Shot() const
{
    std::optional<fs::path> found;
    for (const auto& entry : fs::directory_iterator(sway_->Shots()))
        found = entry.path();
    return found;
}

bool SwayProgram::WaitForShot() const
{
    return WaitUntil(
        [&] {
            const auto shot = Shot();
            return shot && fs::exists(*shot);
        },
        20s);
}

void SwayProgram::Trigger() const
{
    // The trigger runs inside the session; ASSERT_EQ on failure returns from Trigger only, not
    // from the test body.
    ASSERT_EQ(sway_->Run({sway_->Zorvend(), "--trigger"}).exitCode, 0);
}

std::string SwayProgram::Cjpeg(const RgbPicture& picture) const
{
    const std::string ppm = sway_->Directory() + "/reference.ppm";
    WritePpm(ppm, picture);
    // These cjpeg settings include 2×2 chroma subsampling.
    return RunCommand({"cjpeg", "-quality", "100", "-dct", "float", "-sample", "2x2", ppm}).output;
}

} // namespace zorvend::test
