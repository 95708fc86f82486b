// The real zorvend on a headless GNOME Shell 43 session: the portal path as GNOME users meet it.

// One session for the whole group (it takes seconds to start), driven
// through Mutter's RemoteDesktop, with the screenshot permission set
// through the permission store. Once screenshots are allowed Zorvend takes
// its frozen frame from GNOME's screen cast; files are compared byte for
// byte with cjpeg's encoding of the Screenshot portal's own picture of the
// same pixels; what the screen shows, with alpha, is the Shell's own
// screenshot.
#include "support/child_process.h"
#include "support/headless_gnome.h"
#include "support/headless_sway.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

namespace zorvend::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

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
        gnome_->CloseOverview();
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

    // Starts zorvend with `options`, screenshots going into the shots
    // folder, standard error into Log(); true once its trigger answers.
    bool StartZorvend(const std::vector<std::string>& options = {})
    {
        std::vector<std::string> argv{"sh", "-c", "cd \"$0\" && exec \"$@\"", gnome_->Shots(), gnome_->Zorvend()};
        argv.insert(argv.end(), options.begin(), options.end());
        zorvend_.emplace(gnome_->AsUser(argv, {}, Log()));
        return WaitUntil([&] { return fs::exists(gnome_->Directory() + "/zorvend.socket"); }, 20s);
    }

    void Trigger() const { ASSERT_EQ(gnome_->Run({gnome_->Zorvend(), "--trigger"}).exitCode, 0); }

    QRgb Probe() const { return gnome_->Pixel(kProbeX, kProbeY); }
    bool SheetUp() const { return Probe() != probe_; }
    // What the sheet shows over the wallpaper's probe pixel: white at
    // 150/255 over it, opaque, as the Shell's own screenshot has it
    // (within one step of rounding).
    bool IsSheet(QRgb seen) const
    {
        const auto near = [](int seen, int under) { return std::abs(seen - (255 * 150 + under * 105) / 255) <= 1; };
        return qAlpha(seen) == 255 && near(qRed(seen), qRed(probe_)) && near(qGreen(seen), qGreen(probe_)) &&
            near(qBlue(seen), qBlue(probe_));
    }
    // Up: the probe shows the sheet in two screenshots in a row. GNOME
    // Shell flashes white over the screen for half a second once the
    // portal has pictured it, and that flash takes every pointer event
    // meanwhile: the sheet is there to use only after it.
    bool WaitForSheet(bool up) const
    {
        int seen = 0;
        return WaitUntil(
            [&] {
                const QRgb now = Probe();
                seen = IsSheet(now) ? seen + 1 : 0;
                return up ? seen == 2 : now == probe_;
            },
            30s);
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
    // logical units) as soon as the sheet is seen: the file holds the
    // portal's own pixels. With screenshots allowed the frame comes from
    // the screen cast: the probe goes from the wallpaper straight to the
    // sheet, without the white flash the Shell shows after a Screenshot
    // portal picture (which also takes every pointer event meanwhile, so a
    // drag at once would be lost).
    void DragOverTheFrozenFrame(const std::vector<std::string>& options = {})
    {
        ASSERT_TRUE(StartZorvend(options)) << ReadFile(Log());
        Trigger();
        std::vector<QRgb> seen;
        if (!WaitUntil(
                [&] {
                    seen.push_back(Probe());
                    return IsSheet(seen.back());
                },
                30s)) {
            const std::string screen = fs::temp_directory_path() / "gnome-no-sheet.png";
            gnome_->Screenshot().save(QString::fromStdString(screen));
            FAIL() << "no sheet (the screen: " << screen << ")\n" << ReadFile(Log());
        }
        for (const QRgb pixel : seen)
            EXPECT_TRUE(pixel == probe_ || IsSheet(pixel)) << std::hex << pixel << " between the wallpaper's "
                                                           << probe_ << " and the sheet";
        gnome_->Drag(301, 263, 1101, 717, BTN_LEFT);
        ASSERT_TRUE(WaitForShot()) << ReadFile(Log());
        ASSERT_TRUE(WaitForSheet(false)) << ReadFile(Log());
        EXPECT_EQ(ReadFile(*Shot()), ReferenceJpeg(301, 263, 800, 454));
        EXPECT_EQ(ReadFile(Log()).find("screen cast"), std::string::npos) << ReadFile(Log());
    }

    bool WaitForLog(const std::string& text) const
    {
        return WaitUntil([&] { return ReadFile(Log()).find(text) != std::string::npos; }, 20s);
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

// With --copy the screenshot is the clipboard's content, taken while the
// frozen frame has the focus: GNOME has no data control, and gives the
// clipboard only to the focused program. It stays after the sheet is gone;
// read as Mutter serves it to a program that pastes.
// Disabled: on the headless Shell 43 Mutter reports a selection owner once
// the seat has a keyboard (without one: "No selection owner available"),
// but its SelectionRead gives 0 bytes of either type; not yet found whether
// Qt's data source or the headless session is at fault.
TEST_F(GnomeProgram, DISABLED_CopyLeavesTheShotOnTheClipboardAfterTheSheetHasGone)
{
    // A key press gives the headless seat its keyboard, as users' seats
    // have one: without it no window has the keyboard focus.
    gnome_->Key(0xffe1); // Shift_L
    DragOverTheFrozenFrame({"--copy"});
    ASSERT_TRUE(Shot());
    const std::string pixels =
        RunCommand({"sh", "-c", "djpeg -pnm \"$0\" | convert ppm:- rgb:-", Shot()->string()}).output;
    ASSERT_EQ(pixels.size(), 800u * 454u * 3u);
    EXPECT_TRUE(gnome_->Paste("image/jpeg") == ReadFile(*Shot())) << "not the file's bytes";
    const std::string png = gnome_->Directory() + "/pasted.png";
    const std::string pasted = gnome_->Paste("image/png");
    WriteFile(png, pasted);
    EXPECT_TRUE(RunCommand({"convert", "png:" + png, "rgb:-"}).output == pixels)
        << "the PNG's pixels are not the file's: " << pasted.size() << " bytes pasted";
    fs::remove(png);
    EXPECT_EQ(ReadFile(Log()).find("not copied"), std::string::npos) << ReadFile(Log());
}

TEST_F(GnomeProgram, ADenyIsToldWithHowToAllowScreenshotsAgainAndAllowingThemBringsTheSheet)
{
    // As after "Deny" in "Allow Applications to Take Screenshots?".
    gnome_->SetScreenshotPermission(HeadlessGnome::Permission::Denied);
    ASSERT_TRUE(StartZorvend()) << ReadFile(Log());
    Trigger();
    const std::string line = "zorvend: no overlay: the desktop refused the screenshot: it denies screenshots to "
                             "programs outside Flatpak since they were denied once; to allow them, run ";
    ASSERT_TRUE(WaitForLog(line)) << ReadFile(Log());
    EXPECT_TRUE(WaitUntil(
        [&] {
            return gnome_->Notifications().find("No screenshot: the desktop refused the screenshot: it denies") !=
                std::string::npos;
        },
        10s))
        << gnome_->Notifications();
    EXPECT_FALSE(SheetUp());

    // The command the line gives, as a user pastes it into a shell.
    const std::string log = ReadFile(Log());
    const auto start = log.find(line) + line.size();
    const std::string command = log.substr(start, log.find('\n', start) - start);
    ASSERT_EQ(gnome_->Run({"sh", "-c", command}).exitCode, 0) << command;
    EXPECT_EQ(gnome_->ScreenshotPermission(), "yes");
    Trigger();
    ASSERT_TRUE(WaitForSheet(true)) << ReadFile(Log());
    gnome_->Drag(301, 263, 1101, 717, BTN_LEFT);
    EXPECT_TRUE(WaitForShot()) << ReadFile(Log());
}

// Last: the desktop's dropped dialog may stay on the screen.
TEST_F(GnomeProgram, ARequestLeftUnansweredIsToldOnceAndTheNextTriggerAsksAfresh)
{
    // Not asked yet: the portal shows its dialog, nobody answers, and
    // xdg-desktop-portal drops the request after 25 s without a Response.
    gnome_->SetScreenshotPermission(HeadlessGnome::Permission::Unasked);
    ASSERT_TRUE(StartZorvend()) << ReadFile(Log());
    Trigger();
    const std::string line = "zorvend: no overlay: the desktop did not answer within 30 s; trigger again to ask afresh";
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(Log()).find(line) != std::string::npos; }, 45s)) << ReadFile(Log());
    EXPECT_TRUE(WaitUntil(
        [&] { return gnome_->Notifications().find("No screenshot: the desktop did not answer") != std::string::npos; },
        10s))
        << gnome_->Notifications();

    // The dropped dialog stays, modal, over everything: the user closes it
    // (its answer is lost), and allows screenshots meanwhile. Then one
    // trigger brings the sheet.
    gnome_->Key(0xff1b); // Escape
    gnome_->SetScreenshotPermission(HeadlessGnome::Permission::Granted);
    Trigger();
    ASSERT_TRUE(WaitForSheet(true)) << ReadFile(Log());
    gnome_->Drag(301, 263, 1101, 717, BTN_LEFT);
    EXPECT_TRUE(WaitForShot()) << ReadFile(Log());
    // Told once.
    const std::string log = ReadFile(Log());
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

} // namespace
} // namespace zorvend::test
