// The real zorvend on KDE Plasma's KWin 5.27 (headless, --virtual): the frozen frame from KWin's ScreenShot2
// where zorvend's desktop entry grants it, else from the Screenshot portal; input through KWin's fake input.

#include "support/child_process.h"
#include "support/headless_kwin.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorvend::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A pixel away from the crosshair and the frame's reset place.
constexpr int kProbeX = 40;
constexpr int kProbeY = 40;

std::uint32_t PixelAt(const RgbPicture& picture, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
    return std::uint32_t{picture.rgb[at]} << 16 | std::uint32_t{picture.rgb[at + 1]} << 8 | picture.rgb[at + 2];
}

// A drag at a scale, from one corner to the other, in physical pixels.
struct ScaledDrag {
    int scale;
    int fromX, fromY, toX, toY;
};

class KWinProgram : public testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!HeadlessKWin::Available(why))
            GTEST_SKIP() << why;
    }

    void TearDown() override
    {
        zorvend_.reset();
        input_.reset();
        kwin_.reset();
    }

    void StartSession(const KWinSetup& setup)
    {
        kwin_.emplace(ZORVEND_BINARY, ZORVEND_PATTERN_WINDOW, ZORVEND_KWIN_PICTURE, setup);
        input_.emplace(*kwin_);
        input_->MoveTo(
            kwin_->Setup().width * kwin_->Setup().scale - 1, kwin_->Setup().height * kwin_->Setup().scale - 1);
    }

    // Zorvend as a user starts it: from its desktop entry's path, with no
    // arguments, screenshots going into the session's shots folder.
    void StartZorvend()
    {
        zorvend_.emplace(
            kwin_->AsUser({"sh", "-c", "cd \"$0\" && exec \"$1\"", kwin_->Shots(), kwin_->Zorvend()}, {}, Log()));
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(kwin_->Directory() + "/zorvend.socket"); }, 30s))
            << ReadFile(Log());
    }

    std::string Log() const { return kwin_->Directory() + "/zorvend.log"; }

    bool WaitForLog(const std::string& text) const
    {
        return WaitUntil([&] { return ReadFile(Log()).find(text) != std::string::npos; }, 30s);
    }

    void Trigger() const { ASSERT_EQ(kwin_->Run({kwin_->Zorvend(), "--trigger"}).exitCode, 0); }

    // Whether the screen at the probe differs from `unsheeted`.
    bool WaitForSheet(const RgbPicture& unsheeted) const
    {
        return WaitUntil(
            [&] { return PixelAt(kwin_->Picture(), kProbeX, kProbeY) != PixelAt(unsheeted, kProbeX, kProbeY); }, 30s);
    }

    std::optional<fs::path> Shot() const
    {
        std::optional<fs::path> found;
        for (const auto& entry : fs::directory_iterator(kwin_->Shots()))
            found = entry.path();
        return found;
    }

    std::string Cjpeg(const RgbPicture& picture) const
    {
        const std::string ppm = kwin_->Directory() + "/reference.ppm";
        WritePpm(ppm, picture);
        return RunCommand({"cjpeg", "-quality", "100", "-dct", "float", "-sample", "2x2", ppm}).output;
    }

    // Whether kglobalaccel (inside KWin) holds zorvend's shortcut, in the
    // component KDE's portal backend names after the session's token.
    bool ShortcutBound() const
    {
        return kwin_
                   ->Run({"busctl", "--user", "call", "org.kde.kglobalaccel", "/component/zorvend",
                       "org.kde.kglobalaccel.Component", "shortcutNames"})
                   .output.find("\"screenshot\"") != std::string::npos;
    }

    // A drag over the sheet writes exactly the pattern's pixels of its
    // rectangle, and the sheet goes.
    void DragWritesThePattern(const RgbPicture& pattern, const ScaledDrag& drag)
    {
        input_->Drag(drag.fromX, drag.fromY, drag.toX, drag.toY, BTN_LEFT);
        ASSERT_TRUE(WaitUntil([&] { return Shot() && fs::file_size(*Shot()) > 0; }, 30s)) << ReadFile(Log());
        ASSERT_TRUE(WaitUntil([&] { return kwin_->Picture().rgb == pattern.rgb; }, 30s)) << "the sheet stays";
        EXPECT_TRUE(ReadFile(*Shot()) ==
            Cjpeg(pattern.Crop(drag.fromX, drag.fromY, drag.toX - drag.fromX, drag.toY - drag.fromY)))
            << "not the pattern's pixels";
    }

    std::optional<HeadlessKWin> kwin_;
    std::optional<FakeInput> input_;
    std::optional<ChildProcess> zorvend_;
};

class GrantedKWinProgram : public KWinProgram, public testing::WithParamInterface<ScaledDrag> { };

// Granted by its desktop entry, zorvend freezes KWin's own picture of the
// screen, in physical pixels: a drag writes exactly the pattern's pixels.
TEST_P(GrantedKWinProgram, ADragWritesThePatternsPixels)
{
    const ScaledDrag drag = GetParam();
    StartSession({.scale = drag.scale});
    StartZorvend();
    const RgbPicture pattern = kwin_->Pattern();
    Trigger();
    ASSERT_TRUE(WaitForSheet(pattern)) << ReadFile(Log());

    DragWritesThePattern(pattern, drag);
    // KWin's route needs no word.
    EXPECT_EQ(ReadFile(Log()).find("ScreenShot2"), std::string::npos) << ReadFile(Log());
}

// Odd corners at scale 1. At scale 2 the corners are even: KWin hands a
// fake-input move to 150.5 logical on to the window as wl_pointer.motion
// 151.0 (seen with WAYLAND_DEBUG), so an odd physical corner reaches Zorvend
// one pixel on, already rounded to a whole logical unit before Zorvend maps
// it (exactly) to physical pixels. The picture is still KWin's 3840 x 2160.
INSTANTIATE_TEST_SUITE_P(Scales, GrantedKWinProgram,
    testing::Values(ScaledDrag{1, 301, 203, 1101, 717}, ScaledDrag{2, 302, 204, 1102, 718}));

// Alt+P reaches zorvend through the GlobalShortcuts portal (KDE's backend,
// kglobalaccel inside KWin): the sheet comes up, and a drag writes the
// pattern's pixels as after --trigger.
TEST_F(KWinProgram, AltPThroughTheShortcutsPortalBringsTheSheet)
{
    StartSession({});
    StartZorvend();
    ASSERT_TRUE(WaitUntil([&] { return ShortcutBound(); }, 30s)) << ReadFile(Log());
    const RgbPicture pattern = kwin_->Pattern();

    input_->Keys({KEY_LEFTALT, KEY_P});

    ASSERT_TRUE(WaitForSheet(pattern)) << ReadFile(Log());
    DragWritesThePattern(pattern, {1, 301, 203, 1101, 717});
}

// Mid-drag, KWin's own picture shows the sheet: white at 150/255 over the
// frozen frame outside the frame, the pattern untouched inside it.
TEST_F(KWinProgram, MidDragTheSheetIsTranslucentWhiteOutsideTheFrameOnly)
{
    StartSession({});
    StartZorvend();
    const RgbPicture pattern = kwin_->Pattern();
    Trigger();
    ASSERT_TRUE(WaitForSheet(pattern)) << ReadFile(Log());
    input_->MoveTo(301, 203);
    input_->Press(BTN_LEFT);
    input_->MoveTo(1101, 717);
    const RgbPicture sheeted = kwin_->Picture();
    input_->Release(BTN_LEFT);

    // Away from the frame's edges and the crosshair through the pointer.
    const auto sheet = [](std::uint8_t under) { return (255 * 150 + under * (255 - 150) + 127) / 255; };
    for (const auto& [x, y] : {std::pair{40, 40}, std::pair{1500, 900}, std::pair{200, 600}}) {
        for (int channel = 0; channel < 3; ++channel) {
            const std::size_t at = (static_cast<std::size_t>(y) * pattern.width + x) * 3 + channel;
            EXPECT_NEAR(sheeted.rgb[at], sheet(pattern.rgb[at]), 1) << "outside at " << x << "," << y;
        }
    }
    for (const auto& [x, y] : {std::pair{500, 400}, std::pair{320, 220}, std::pair{1080, 700}})
        EXPECT_EQ(PixelAt(sheeted, x, y), PixelAt(pattern, x, y)) << "inside at " << x << "," << y;
}

// Without a desktop entry granting it ScreenShot2, zorvend says so once and
// asks the Screenshot portal instead, at every trigger. (KDE's portal
// cancels here, ~/Pictures missing: each answer is a line of its own, and
// no sheet.)
TEST_F(KWinProgram, WithoutTheGrantTheScreenshotPortalIsAskedAfterOneLine)
{
    StartSession({.grantZorvend = false, .pictures = false});
    kwin_->AllowPortalScreenshots();
    StartZorvend();
    const auto count = [&](const std::string& text) {
        const std::string log = ReadFile(Log());
        int found = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++found;
        return found;
    };
    for (int trigger = 1; trigger <= 2; ++trigger) {
        Trigger();
        ASSERT_TRUE(WaitUntil([&] { return count("zorvend: no overlay: ") == trigger; }, 30s)) << ReadFile(Log());
    }
    EXPECT_EQ(count("zorvend: no picture from KWin's ScreenShot2 (not granted: KWin grants it to Zorvend as "
                    "installed, named by path in its desktop entry): taking it through the Screenshot portal\n"),
        1)
        << ReadFile(Log());
    EXPECT_FALSE(Shot().has_value());
}

// On the portal route (no grant), KDE's portal cancels by itself where
// ~/Pictures is missing (its backend saves the picture there first): the
// line and the tray's notification both say so and what to do, and the next
// trigger asks afresh.
TEST_F(KWinProgram, APortalCancelIsALineAndANotificationWithKdesAdvice)
{
    StartSession({.grantZorvend = false, .pictures = false, .trayHost = ZORVEND_STATUS_NOTIFIER_HOST});
    // Past the question whether screenshots are allowed: the picture itself
    // is what fails.
    kwin_->AllowPortalScreenshots();
    StartZorvend();
    const std::string cancelled = "the desktop's screenshot was cancelled; KDE Plasma's screenshot portal cancels "
                                  "when ~/Pictures is missing or the screen is busy: create ~/Pictures, or start "
                                  "Zorvend as installed, so that KWin grants it the screen's picture itself";
    const auto count = [](const std::string& text, const std::string& in) {
        int found = 0;
        for (auto at = in.find(text); at != std::string::npos; at = in.find(text, at + 1))
            ++found;
        return found;
    };
    for (int trigger = 1; trigger <= 2; ++trigger) {
        Trigger();
        ASSERT_TRUE(WaitUntil(
            [&] { return count("zorvend: no overlay: " + cancelled + "\n", ReadFile(Log())) == trigger; }, 30s))
            << ReadFile(Log());
        // dbus-monitor prints the call's arguments: the title, then the text.
        EXPECT_TRUE(WaitUntil(
            [&] {
                return count("   string \"Зорвенд\"\n   string \"No screenshot: " + cancelled + "\"\n",
                           kwin_->Notifications()) == trigger;
            },
            30s))
            << kwin_->Notifications();
    }
    EXPECT_FALSE(Shot().has_value());
    EXPECT_FALSE(fs::exists(kwin_->Directory() + "/Pictures"));
}

} // namespace
} // namespace zorvend::test
