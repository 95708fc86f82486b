// The fixture of tests of the real zorvend in a headless sway session: start, trigger, shots.

#pragma once

#include "support/child_process.h"
#include "support/headless_sway.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorvend::test {

// A test of the real zorvend in a headless sway session of its own: the
// session, a virtual pointer, the zorvend processes the test started, and a
// pixel of the wallpaper away from the crosshair, the frame's reset place and
// the bar, which is tinted while the sheet is up.
class SwayProgram : public testing::Test {
protected:
    static constexpr int kProbeX = 40;
    static constexpr int kProbeY = 40;

    void SetUp() override;
    void TearDown() override;

    void StartSession(const SwayOutput& output = {}, SessionTmp tmp = SessionTmp::Shared);
    // Starts zorvend in the session with `arguments`, screenshots going into
    // its shots folder, standard error into Log().
    ChildProcess& StartZorvend(const std::vector<std::string>& arguments = {});
    // Where zorvend's standard error goes: in the session's directory.
    virtual std::string Log() const;

    // Zorvend is up once its trigger answers and no sheet is up.
    bool WaitForStart() const;
    bool OverlayUp() const;
    bool WaitForOverlay(bool up) const;
    // The one screenshot written so far.
    std::optional<std::filesystem::path> Shot() const;
    bool WaitForShot() const;
    void Trigger() const;
    // What cjpeg makes of `picture`, as Zorvend encodes.
    std::string Cjpeg(const RgbPicture& picture) const;

    std::optional<HeadlessSway> sway_;
    std::optional<VirtualPointer> pointer_;
    RgbPicture probe_;
    std::vector<ChildProcess> zorvend_;
};

} // namespace zorvend::test
