// The real zorvend on a headless GNOME Shell 43 session: the portal path as GNOME users meet it.

// One session for the whole group (it takes seconds to start), driven
// through Mutter's RemoteDesktop, with the screenshot permission set
// through the permission store. Files are compared byte for byte with
// cjpeg's encoding of the Screenshot portal's own picture of the same
// pixels; what the screen shows, with alpha, is the Shell's own screenshot.
#include "support/child_process.h"
#include "support/headless_gnome.h"
#include "support/headless_sway.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <filesystem>
#include <optional>
#include <thread>

namespace zorvend::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class GnomeProgram : public testing::Test {
protected:
    // Away from the top bar, the notifications and the pointer's corner.
    static constexpr int kProbeX = 40;
    static constexpr int kProbeY = 400;

    static void SetUpTestSuite()
    {
        if (!HeadlessGnome::Available(why_))
            return;
        gnome_.emplace(ZORVEND_BINARY, ZORVEND_GNOME_SHELL_DRIVER);
        const std::string portalPicture = gnome_->Directory() + "/portal_picture";
        fs::copy_file(ZORVEND_PORTAL_PICTURE, portalPicture);
        HeadlessSway::GiveToUser(portalPicture);
    }
    static void TearDownTestSuite() { gnome_.reset(); }

    void SetUp() override
    {
        if (!gnome_)
            GTEST_SKIP() << why_;
        gnome_->SetScreenshotPermission(HeadlessGnome::Permission::Granted);
        probe_ = Probe();
    }

    void TearDown() override
    {
        zorvend_.reset();
        if (!gnome_)
            return;
        gnome_->MoveTo(0, 0);
        for (const auto& entry : fs::directory_iterator(gnome_->Shots()))
            fs::remove(entry.path());
        fs::remove(Log());
        if (gnome_->Scale() != 1)
            gnome_->SetScale(1);
    }

    std::string Log() const { return gnome_->Directory() + "/zorvend.log"; }

    // Starts zorvend, screenshots going into the shots folder, standard
    // error into Log(); true once its trigger answers.
    bool StartZorvend()
    {
        zorvend_.emplace(gnome_->AsUser(
            {"sh", "-c", "cd \"$0\" && exec \"$@\"", gnome_->Shots(), gnome_->Zorvend()}, {}, Log()));
        return WaitUntil([&] { return fs::exists(gnome_->Directory() + "/zorvend.socket"); }, 20s);
    }

    void Trigger() const { ASSERT_EQ(gnome_->Run({gnome_->Zorvend(), "--trigger"}).exitCode, 0); }

    QRgb Probe() const { return gnome_->Screenshot().pixel(kProbeX, kProbeY); }
    bool SheetUp() const { return Probe() != probe_; }
    bool WaitForSheet(bool up) const
    {
        return WaitUntil([&] { return SheetUp() == up; }, 30s);
    }

    std::optional<fs::path> Shot() const
    {
        std::optional<fs::path> found;
        for (const auto& entry : fs::directory_iterator(gnome_->Shots()))
            found = entry.path();
        return found;
    }
    bool WaitForShot() const
    {
        return WaitUntil([&] { return Shot().has_value(); }, 20s);
    }

    // What cjpeg makes of the physical pixels (x, y, w, h) of the portal's
    // own picture of the screen.
    std::string ReferenceJpeg(int x, int y, int w, int h) const
    {
        const CommandResult taken = gnome_->Run({gnome_->Directory() + "/portal_picture"});
        if (taken.exitCode != 0)
            throw std::runtime_error("the portal gave the test no picture");
        const std::string ppm = gnome_->Directory() + "/reference.ppm";
        WritePpm(ppm, ReadPpm(taken.output).Crop(x, y, w, h));
        return RunCommand({"cjpeg", "-quality", "100", "-dct", "float", "-sample", "2x2", ppm}).output;
    }

    // A trigger, then a drag with odd corners (at scale 2 they fall inside
    // logical units): the file holds the portal's own pixels.
    void DragOverTheFrozenFrame()
    {
        ASSERT_TRUE(StartZorvend()) << ReadFile(Log());
        Trigger();
        ASSERT_TRUE(WaitForSheet(true)) << ReadFile(Log());
        gnome_->Drag(301, 263, 1101, 717, BTN_LEFT);
        ASSERT_TRUE(WaitForShot()) << ReadFile(Log());
        ASSERT_TRUE(WaitForSheet(false)) << ReadFile(Log());
        EXPECT_EQ(ReadFile(*Shot()), ReferenceJpeg(301, 263, 800, 454));
    }

    static inline std::string why_;
    static inline std::optional<HeadlessGnome> gnome_;
    std::optional<ChildProcess> zorvend_;
    QRgb probe_ = 0;
};

TEST_F(GnomeProgram, ADragOverTheFrozenFrameWritesThePortalsPixels)
{
    DragOverTheFrozenFrame();
}

TEST_F(GnomeProgram, AtScaleTwoTheFileHoldsThePortalsPhysicalPixels)
{
    gnome_->SetScale(2);
    probe_ = Probe();
    DragOverTheFrozenFrame();
}

} // namespace
} // namespace zorvend::test
