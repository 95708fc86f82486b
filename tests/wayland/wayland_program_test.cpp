// The real zorvend native on Wayland in a headless sway, each file against grim's picture.

// The real zorvend, native on Wayland, in a headless sway 1.7 session of its
// own: swaybar as the tray host, a busy wallpaper, Alt+P bound to
// `zorvend --trigger`, a virtual pointer and keyboard. Screenshots are
// compared byte for byte with cjpeg's encoding of grim's picture of the
// same pixels.
#include "support/child_process.h"
#include "support/headless_sway.h"
#include "support/jpeg_support.h"
#include "support/sway_program.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

namespace zorvend::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Longer than a hide tick with room for a loaded machine: what has not
// happened by then does not happen.
constexpr auto kSettle = 400ms;
// The output's bottom-right corner (1920 x 1080): the end of swaybar with its
// tray, and room for the tray menu above it.
constexpr int kCornerX = 1520, kCornerY = 780, kCornerWidth = 400, kCornerHeight = 300;

class WaylandProgram : public SwayProgram {
protected:
    void SetUp() override
    {
        SwayProgram::SetUp();
        if (IsSkipped())
            return;
        char logs[] = "/tmp/zorvend-logs-XXXXXX";
        ASSERT_TRUE(mkdtemp(logs));
        logs_ = logs;
        HeadlessSway::GiveToUser(logs_);
    }

    void TearDown() override
    {
        SwayProgram::TearDown();
        if (!logs_.empty())
            fs::remove_all(logs_);
    }

    // Zorvend's standard error, kept beside the session, which may end first.
    std::string Log() const override { return logs_ + "/zorvend.log"; }

    // What cjpeg makes of the physical pixels (x, y, w, h) of the output at
    // (left, top) of the desktop whose scale is `scale`.
    std::string ReferenceJpeg(int x, int y, int w, int h, int scale = 1, int left = 0, int top = 0) const
    {
        // The logical units around the pixels, as grim takes them.
        const int logicalX = x / scale, logicalY = y / scale;
        const int logicalW = (x + w + scale - 1) / scale - logicalX, logicalH = (y + h + scale - 1) / scale - logicalY;
        return Cjpeg(sway_->Region(left + logicalX, top + logicalY, logicalW, logicalH)
                         .Crop(x - logicalX * scale, y - logicalY * scale, w, h));
    }

    // In a session of its own on `output`: Alt+P, a drag from one corner to
    // the other (physical pixels of the output as it shows them), and the
    // file is cjpeg's encoding of grim's picture of those pixels.
    void ExpectADragToWriteTheShownPixels(const SwayOutput& output, int fromX, int fromY, int toX, int toY)
    {
        SCOPED_TRACE("scale " + output.scale + ", transform " + output.transform);
        zorvend_.clear();
        pointer_.reset();
        sway_.reset();
        StartSession(output);
        StartZorvend();
        ASSERT_TRUE(WaitForStart()) << ReadFile(Log());
        ASSERT_TRUE(sway_->PressAltP()) << ReadFile(Log());
        ASSERT_TRUE(WaitForOverlay(true));
        pointer_->Drag(fromX, fromY, toX, toY, BTN_LEFT);
        ASSERT_TRUE(WaitForShot()) << ReadFile(Log());
        ASSERT_TRUE(WaitForOverlay(false));
        // The pointer away and hidden, so that it is in no picture.
        pointer_->MoveTo(0, 0);
        std::this_thread::sleep_for(kSettle);
        const std::string shot = ReadFile(*Shot());
        const std::string reference = ReferenceJpeg(std::min(fromX, toX), std::min(fromY, toY), std::abs(toX - fromX),
            std::abs(toY - fromY), std::stoi(output.scale));
        EXPECT_TRUE(shot == reference) << "the file's " << shot.size() << " bytes differ from the reference's "
                                       << reference.size() << "\n"
                                       << ReadFile(Log());
    }

    // The StatusNotifier item swaybar's watcher knows, as (service, path).
    std::optional<std::pair<std::string, std::string>> TrayItem() const
    {
        const CommandResult items = sway_->Run({"dbus-send", "--session", "--print-reply",
            "--dest=org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
            "string:org.kde.StatusNotifierWatcher", "string:RegisteredStatusNotifierItems"});
        const auto quote = items.output.find("string \"");
        if (quote == std::string::npos)
            return std::nullopt;
        const std::string item = items.output.substr(quote + 8, items.output.find('"', quote + 8) - quote - 8);
        return std::pair{item.substr(0, item.find('/')), item.substr(item.find('/'))};
    }

    // The menu's items that Qt exports, by label: their dbusmenu ids.
    std::map<std::string, int> MenuItems(const std::string& service) const
    {
        const CommandResult layout = sway_->Run({"dbus-send", "--session", "--print-reply", "--dest=" + service,
            "/MenuBar", "com.canonical.dbusmenu.GetLayout", "int32:0", "int32:-1", "array:string:"});
        std::map<std::string, int> items;
        std::istringstream lines(layout.output);
        int id = -1;
        bool label = false;
        for (std::string line; std::getline(lines, line);) {
            if (const auto at = line.find("int32 "); at != std::string::npos)
                id = std::stoi(line.substr(at + 6));
            else if (line.find("string \"label\"") != std::string::npos)
                label = true;
            else if (const auto quote = line.find("string \""); label && quote != std::string::npos) {
                items[line.substr(quote + 8, line.rfind('"') - quote - 8)] = id;
                label = false;
            }
        }
        return items;
    }

    void ClickMenuItem(const std::string& service, int id) const
    {
        sway_->Run(
            {"dbus-send", "--session", "--print-reply", "--dest=" + service, "/MenuBar", "com.canonical.dbusmenu.Event",
                "int32:" + std::to_string(id), "string:clicked", "variant:int32:0", "uint32:0"});
    }

    std::string logs_;
};

// A part of a picture, in its pixels.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

bool ColumnDiffers(const RgbPicture& before, const RgbPicture& after, int x)
{
    for (int y = 0; y < before.height; ++y)
        for (int c = 0; c < 3; ++c) {
            const std::size_t at = (static_cast<std::size_t>(y) * before.width + x) * 3 + c;
            if (before.rgb[at] != after.rgb[at])
                return true;
        }
    return false;
}

// The rightmost run of columns in which two pictures of one place differ,
// and the rows in which they differ there; none when they are alike.
std::optional<Box> RightmostChange(const RgbPicture& before, const RgbPicture& after)
{
    int right = before.width - 1;
    while (right >= 0 && !ColumnDiffers(before, after, right))
        --right;
    if (right < 0)
        return std::nullopt;
    int left = right;
    while (left > 0 && ColumnDiffers(before, after, left - 1))
        --left;
    const RgbPicture a = before.Crop(left, 0, right - left + 1, before.height);
    const RgbPicture b = after.Crop(left, 0, right - left + 1, before.height);
    const auto rowDiffers = [&](int y) {
        const std::size_t row = static_cast<std::size_t>(a.width) * 3;
        return !std::equal(a.rgb.begin() + y * row, a.rgb.begin() + (y + 1) * row, b.rgb.begin() + y * row);
    };
    int top = 0;
    while (!rowDiffers(top))
        ++top;
    int bottom = a.height - 1;
    while (!rowDiffers(bottom))
        --bottom;
    return Box{left, top, right - left + 1, bottom - top + 1};
}

TEST_F(WaylandProgram, AltPThenADragWritesExactlyTheDraggedPixels)
{
    // Odd corners: on the doubled output they fall inside logical units.
    for (const SwayOutput& output : {SwayOutput{"1920x1080", "1"}, SwayOutput{"3840x2160", "2"}})
        ExpectADragToWriteTheShownPixels(output, 301, 203, 1101, 717);
}

TEST_F(WaylandProgram, ADragOnATurnedOrFlippedOutputWritesThePixelsAsShown)
{
    // The compositor's buffer of such an output is not the picture it shows.
    for (const SwayOutput& output :
        {SwayOutput{"1920x1080", "1", "90"}, SwayOutput{"1920x1080", "1", "180"}, SwayOutput{"1920x1080", "1", "270"},
            SwayOutput{"1920x1080", "1", "flipped-90"}, SwayOutput{"3840x2160", "2", "270"}})
        ExpectADragToWriteTheShownPixels(output, 101, 203, 601, 917);
}

TEST_F(WaylandProgram, APointerMovedOnRightAfterTheReleaseIsNotInTheFile)
{
    // Headless sway draws the pointer into the frames it renders, here
    // without hiding it when it rests: a move handled during the grab would
    // bring the pointer's image back into the frame that is copied.
    StartSession();
    // The seat's devices come anew with its settings: the pointer after them.
    pointer_.reset();
    sway_->Msg({"seat", "seat0", "hide_cursor", "0"});
    pointer_.emplace(*sway_);
    StartZorvend();
    ASSERT_TRUE(WaitForStart()) << ReadFile(Log());
    Trigger();
    ASSERT_TRUE(WaitForOverlay(true));
    pointer_->MoveTo(301, 203);
    pointer_->Press(BTN_LEFT);
    pointer_->MoveTo(701, 460);
    pointer_->MoveTo(1101, 717);
    pointer_->ReleaseAndMoveOn(BTN_LEFT, 1000, 600);
    ASSERT_TRUE(WaitForShot()) << ReadFile(Log());
    ASSERT_TRUE(WaitForOverlay(false));
    pointer_->MoveTo(0, 0);
    std::this_thread::sleep_for(kSettle);
    EXPECT_TRUE(ReadFile(*Shot()) == ReferenceJpeg(301, 203, 800, 514)) << ReadFile(Log());
}

TEST_F(WaylandProgram, AClickRightAfterTheReleaseLeavesTheDraggedFileAndWritesNoOther)
{
    // A double-click habit: the click comes while the release's capture
    // still runs, and waits until it has ended, when the sheet is gone and
    // takes no input, as it takes none hidden.
    StartSession();
    StartZorvend();
    ASSERT_TRUE(WaitForStart()) << ReadFile(Log());
    Trigger();
    ASSERT_TRUE(WaitForOverlay(true));
    pointer_->Drag(301, 203, 1101, 717, BTN_LEFT);
    pointer_->Press(BTN_LEFT);
    pointer_->Release(BTN_LEFT);
    ASSERT_TRUE(WaitForShot()) << ReadFile(Log());
    ASSERT_TRUE(WaitForOverlay(false));
    pointer_->MoveTo(0, 0);
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(std::distance(fs::directory_iterator(sway_->Shots()), fs::directory_iterator()), 1);
    const std::string shot = ReadFile(*Shot()), reference = ReferenceJpeg(301, 203, 800, 514);
    EXPECT_TRUE(shot == reference) << shot.size() << " bytes, the screen's " << reference.size();
}

TEST_F(WaylandProgram, TheTriggerCancelsAndOneTriggerAfterACaptureStartsASelection)
{
    StartSession();
    // Nothing to trigger yet.
    const CommandResult none = sway_->Run({sway_->Zorvend(), "--trigger"});
    EXPECT_EQ(none.exitCode, 1);
    StartZorvend();
    ASSERT_TRUE(WaitForStart()) << ReadFile(Log());

    Trigger();
    ASSERT_TRUE(WaitForOverlay(true));
    // A trigger while the selection is up cancels it.
    Trigger();
    ASSERT_TRUE(WaitForOverlay(false));
    Trigger();
    ASSERT_TRUE(WaitForOverlay(true));
    pointer_->Drag(500, 300, 700, 420, BTN_LEFT);
    ASSERT_TRUE(WaitForShot()) << ReadFile(Log());
    ASSERT_TRUE(WaitForOverlay(false));
    // After a capture one trigger brings a selection that stays up.
    Trigger();
    ASSERT_TRUE(WaitForOverlay(true));
    std::this_thread::sleep_for(kSettle);
    EXPECT_TRUE(OverlayUp());
}

TEST_F(WaylandProgram, AClickWritesAnEmptyFileAndTheRightButtonDragsToo)
{
    StartSession();
    StartZorvend();
    ASSERT_TRUE(WaitForStart()) << ReadFile(Log());
    Trigger();
    ASSERT_TRUE(WaitForOverlay(true));
    pointer_->Drag(640, 480, 640, 480, BTN_LEFT);
    ASSERT_TRUE(WaitForShot()) << ReadFile(Log());
    EXPECT_EQ(fs::file_size(*Shot()), 0u);
    fs::remove(*Shot());

    Trigger();
    ASSERT_TRUE(WaitForOverlay(true));
    pointer_->Drag(900, 700, 620, 510, BTN_RIGHT);
    ASSERT_TRUE(WaitForShot()) << ReadFile(Log());
    ASSERT_TRUE(WaitForOverlay(false));
    pointer_->MoveTo(0, 0);
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(ReadFile(*Shot()), ReferenceJpeg(620, 510, 280, 190));
}

// The clipboard through data control: without --copy it keeps what it had;
// with it a click leaves it alone, and a drag makes the screenshot its
// content, the file's bytes as image/jpeg and its pixels as image/png,
// served with no surface of Zorvend's up until another program copies.
TEST_F(WaylandProgram, CopyMakesEachSavedShotTheClipboardsContent)
{
    StartSession();
    const auto copyText = [&](const std::string& text) {
        return ChildProcess(sway_->AsUser({"sh", "-c", "printf %s \"$0\" | exec wl-copy --foreground", text}));
    };
    const auto paste = [&](const std::string& type) { return sway_->Run({"wl-paste", "-n", "-t", type}).output; };
    std::optional<ChildProcess> oldText(copyText("old text"));
    ASSERT_TRUE(WaitUntil([&] { return paste("text/plain") == "old text"; })) << "wl-copy did not take the clipboard";

    StartZorvend();
    ASSERT_TRUE(WaitForStart()) << ReadFile(Log());
    Trigger();
    ASSERT_TRUE(WaitForOverlay(true));
    pointer_->Drag(300, 200, 700, 500, BTN_LEFT);
    ASSERT_TRUE(WaitForShot()) << ReadFile(Log());
    ASSERT_TRUE(WaitForOverlay(false));
    EXPECT_EQ(paste("text/plain"), "old text") << "without --copy the clipboard is touched";
    zorvend_.clear();
    fs::remove(*Shot());

    StartZorvend({"--copy"});
    ASSERT_TRUE(WaitForStart()) << ReadFile(Log());
    Trigger();
    ASSERT_TRUE(WaitForOverlay(true));
    pointer_->Drag(640, 480, 640, 480, BTN_LEFT);
    ASSERT_TRUE(WaitForShot()) << ReadFile(Log());
    ASSERT_TRUE(WaitForOverlay(false));
    EXPECT_EQ(paste("text/plain"), "old text") << "a click's empty file went to the clipboard";
    fs::remove(*Shot());

    Trigger();
    ASSERT_TRUE(WaitForOverlay(true));
    pointer_->Drag(301, 203, 701, 503, BTN_LEFT);
    ASSERT_TRUE(WaitForShot()) << ReadFile(Log());
    ASSERT_TRUE(WaitForOverlay(false));
    ASSERT_TRUE(WaitUntil([&] { return !oldText->Running(); })) << "wl-copy still owns the clipboard";
    EXPECT_EQ(sway_->Run({"wl-paste", "-l"}).output, "image/png\nimage/jpeg\n");
    const std::string file = ReadFile(*Shot());
    EXPECT_TRUE(paste("image/jpeg") == file) << "not the file's bytes";
    const std::string pixels =
        RunCommand({"sh", "-c", "djpeg -pnm \"$0\" | convert ppm:- rgb:-", Shot()->string()}).output;
    EXPECT_EQ(pixels.size(), 400u * 300u * 3u);
    const std::string pasted =
        sway_->Run({"sh", "-c", "wl-paste -t image/png | convert png:- rgb:-"}).output;
    EXPECT_TRUE(pasted == pixels) << "the PNG's pixels are not the file's";

    // Another program copies: the clipboard is that program's.
    std::optional<ChildProcess> newText(copyText("new text"));
    EXPECT_TRUE(WaitUntil([&] { return paste("text/plain") == "new text"; }));
    EXPECT_TRUE(zorvend_.back().Running());
    EXPECT_EQ(ReadFile(Log()).find("zorvend:"), std::string::npos) << ReadFile(Log());
}

TEST_F(WaylandProgram, TheOverlayAndTheGrabAreOnTheFocusedOutput)
{
    StartSession();
    sway_->AddOutput();
    sway_->Msg({"focus", "output", "HEADLESS-2"});
    VirtualPointer second(*sway_, "HEADLESS-2");
    const RgbPicture probe = sway_->Region(1920 + kProbeX, kProbeY, 1, 1);
    StartZorvend();
    ASSERT_TRUE(WaitForStart()) << ReadFile(Log());
    Trigger();
    ASSERT_TRUE(WaitUntil([&] { return sway_->Region(1920 + kProbeX, kProbeY, 1, 1).rgb != probe.rgb; }, 20s));
    EXPECT_FALSE(OverlayUp());
    second.Drag(101, 51, 801, 451, BTN_LEFT);
    ASSERT_TRUE(WaitForShot()) << ReadFile(Log());
    second.MoveTo(1919, 0);
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(ReadFile(*Shot()), ReferenceJpeg(101, 51, 700, 400, 1, 1920, 0));
}

// Whether the screen at (x, y) of the desktop shows the crosshair's middle
// on the sheet: black through the sheet there, white through it beside.
bool CrosshairAt(const HeadlessSway& sway, int x, int y)
{
    const RgbPicture middle = sway.Region(x, y, 1, 1);
    const RgbPicture beside = sway.Region(x + 5, y + 5, 1, 1);
    return std::all_of(middle.rgb.begin(), middle.rgb.end(), [](std::uint8_t c) { return c < 128; }) &&
        std::all_of(beside.rgb.begin(), beside.rgb.end(), [](std::uint8_t c) { return c >= 150; });
}

TEST_F(WaylandProgram, OnAnOutputOfOtherPixelsTheSheetFitsItAndTheGrabReadsIt)
{
    StartSession();
    sway_->AddOutput();
    sway_->Msg({"output", "HEADLESS-2", "mode", "1280x720"});
    VirtualPointer second(*sway_, "HEADLESS-2");
    StartZorvend();
    ASSERT_TRUE(WaitForStart()) << ReadFile(Log());
    struct Output {
        const char* name;
        VirtualPointer& pointer;
        int left, width, height;
    };
    // To the smaller output and back: each time the sheet comes up where it
    // was not the last time.
    for (const Output& output : {Output{"HEADLESS-2", second, 1920, 1280, 720},
             Output{"HEADLESS-1", *pointer_, 0, 1920, 1080}, Output{"HEADLESS-2", second, 1920, 1280, 720}}) {
        SCOPED_TRACE(output.name);
        sway_->Msg({"focus", "output", output.name});
        Trigger();
        ASSERT_TRUE(
            WaitUntil([&] { return CrosshairAt(*sway_, output.left + output.width / 2, output.height / 2); }, 20s))
            << "no sheet with its crosshair in the middle of " << output.name;
        output.pointer.Drag(101, 51, 801, 451, BTN_LEFT);
        ASSERT_TRUE(WaitForShot()) << ReadFile(Log());
        output.pointer.MoveTo(output.width - 1, 0);
        std::this_thread::sleep_for(kSettle);
        EXPECT_EQ(ReadFile(*Shot()), ReferenceJpeg(101, 51, 700, 400, 1, output.left, 0));
        fs::remove(*Shot());
    }
}

TEST_F(WaylandProgram, TheTrayMenuWorksThroughDBusAndWhereTheHostAsksForIt)
{
    StartSession();
    // The output's bottom-right corner, where swaybar has its tray, before
    // the icon is in it.
    const RgbPicture corner = sway_->Region(kCornerX, kCornerY, kCornerWidth, kCornerHeight);
    ChildProcess& zorvend = StartZorvend();
    ASSERT_TRUE(WaitForStart()) << ReadFile(Log());
    std::optional<std::pair<std::string, std::string>> item;
    ASSERT_TRUE(WaitUntil([&] { return (item = TrayItem()).has_value(); }, 20s)) << "no icon in swaybar's tray";
    const std::map<std::string, int> items = MenuItems(item->first);
    ASSERT_EQ(items.size(), 2u);
    ASSERT_TRUE(items.contains("Сделать Скрин") && items.contains("Выход"));

    // For hosts that draw the menu themselves.
    ClickMenuItem(item->first, items.at("Сделать Скрин"));
    ASSERT_TRUE(WaitForOverlay(true));
    Trigger();
    ASSERT_TRUE(WaitForOverlay(false));

    // swaybar's right click asks the item for its menu: it opens at the pointer.
    pointer_->MoveTo(600, 500);
    const RgbPicture before = sway_->Region(600, 500, 40, 20);
    sway_->Run({"dbus-send", "--session", "--print-reply", "--dest=" + item->first, item->second,
        "org.kde.StatusNotifierItem.ContextMenu", "int32:600", "int32:500"});
    ASSERT_TRUE(WaitUntil([&] { return sway_->Region(600, 500, 40, 20).rgb != before.rgb; }, 20s))
        << "no menu at the pointer";
    // Its first item is "Сделать Скрин".
    pointer_->MoveTo(620, 510);
    pointer_->Press(BTN_LEFT);
    pointer_->Release(BTN_LEFT);
    ASSERT_TRUE(WaitForOverlay(true));

    Trigger();
    ASSERT_TRUE(WaitForOverlay(false));

    // swaybar's own right click on the icon: the menu opens at the pointer,
    // turned up and left in the output's corner; its first item works.
    const RgbPicture icon = sway_->Region(kCornerX, kCornerY, kCornerWidth, kCornerHeight);
    const std::optional<Box> drawn = RightmostChange(corner, icon);
    ASSERT_TRUE(drawn) << "no icon in the bar";
    const RgbPicture closed = sway_->Region(kCornerX, kCornerY, kCornerWidth, kCornerHeight);
    // Its rightmost pixels: the status text left of it may have moved too.
    pointer_->MoveTo(kCornerX + drawn->x + drawn->width - 3, kCornerY + drawn->y + drawn->height / 2);
    pointer_->Press(BTN_RIGHT);
    pointer_->Release(BTN_RIGHT);
    std::optional<Box> menu;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return (menu = RightmostChange(closed, sway_->Region(kCornerX, kCornerY, kCornerWidth, kCornerHeight)))
                .has_value();
        },
        20s))
        << "no menu at the icon";
    // Drawn in full, then its upper half is "Сделать Скрин".
    std::this_thread::sleep_for(kSettle);
    menu = RightmostChange(closed, sway_->Region(kCornerX, kCornerY, kCornerWidth, kCornerHeight));
    pointer_->MoveTo(kCornerX + menu->x + menu->width / 2, kCornerY + menu->y + menu->height / 4);
    pointer_->Press(BTN_LEFT);
    pointer_->Release(BTN_LEFT);
    ASSERT_TRUE(WaitForOverlay(true));

    ClickMenuItem(item->first, items.at("Выход"));
    EXPECT_TRUE(WaitUntil([&] { return !zorvend.Running(); }, 20s));
}

TEST_F(WaylandProgram, ASecondZorvendShowsTheHotkeyBoxAndTheFirstKeepsTheTrigger)
{
    StartSession();
    StartZorvend();
    ASSERT_TRUE(WaitForStart()) << ReadFile(Log());
    ChildProcess& second = StartZorvend();
    EXPECT_TRUE(WaitUntil(
        [&] {
            return sway_->Msg({"-t", "get_tree"}).find("Зорвенд v1.0") != std::string::npos;
        },
        20s))
        << "no box";
    EXPECT_TRUE(second.Running());
    Trigger();
    EXPECT_TRUE(WaitForOverlay(true));
}

TEST_F(WaylandProgram, FortyCapturesInQuickSuccessionThroughABarRestartAndATurnEachWriteAFileOfTheirOwn)
{
    // 40 s with the test machine's two cores at a load of 11: each capture
    // waits for its sheet and its file, as a user who takes the next
    // screenshot at once; one in eight is checked against the screen, and
    // the first after each change of the desktop.
    constexpr int kCaptures = 40, kBarRestart = 15, kTurn = 28;
    StartSession();
    ChildProcess& zorvend = StartZorvend();
    ASSERT_TRUE(WaitForStart()) << ReadFile(Log());
    std::map<std::pair<int, int>, int> expectedSizes;
    std::set<fs::path> names;
    for (int shot = 0; shot < kCaptures; ++shot) {
        SCOPED_TRACE("capture " + std::to_string(shot + 1));
        if (shot == kBarRestart)
            sway_->RestartBar();
        if (shot == kTurn) {
            const RgbPicture upright = sway_->Region(0, 0, 64, 64);
            sway_->Msg({"output", "HEADLESS-1", "transform", "90"});
            // The pointer learns of the turn in its first step's round trip.
            pointer_->MoveTo(0, 0);
            pointer_->MoveTo(0, 0);
            // The wallpaper drawn anew for the turned output, and read again
            // where the sheet's tint shows.
            ASSERT_TRUE(WaitUntil(
                [&] {
                    const RgbPicture turned = sway_->Region(0, 0, 64, 64);
                    std::this_thread::sleep_for(100ms);
                    return turned.rgb != upright.rgb && turned.rgb == sway_->Region(0, 0, 64, 64).rgb;
                },
                20s));
            probe_ = sway_->Region(kProbeX, kProbeY, 1, 1);
        }
        // Each selection of its own size, within the turned output too (1080
        // wide), away from the pointer's rest at (0, 0) and from the bar.
        const int x = 101 + shot * 13, y = 151 + shot * 7, width = 300 + shot * 3, height = 200 + shot * 3;
        expectedSizes[{width, height}] = shot;
        // The trigger is handled once the last capture is over, sheet hidden.
        Trigger();
        ASSERT_TRUE(WaitForOverlay(true)) << ReadFile(Log());
        pointer_->Drag(x, y, x + width, y + height, BTN_LEFT);
        // A new file, complete: written in full before it is closed, its
        // last bytes are the end of the picture.
        std::optional<fs::path> added;
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (const auto& entry : fs::directory_iterator(sway_->Shots()))
                    if (!names.contains(entry.path().filename())) {
                        const std::string bytes = ReadFile(entry.path());
                        if (bytes.size() >= 4 && bytes.substr(bytes.size() - 2) == "\xFF\xD9")
                            added = entry.path();
                    }
                return added.has_value();
            },
            20s))
            << ReadFile(Log());
        names.insert(added->filename());
        if (shot % 8 == 0 || shot == kBarRestart || shot == kTurn) {
            ASSERT_TRUE(WaitForOverlay(false));
            pointer_->MoveTo(0, 0);
            EXPECT_TRUE(ReadFile(*added) == ReferenceJpeg(x, y, width, height)) << added->filename();
        }
    }
    // Forty files, none replaced: each decodes to the size of one selection,
    // every selection's once.
    ASSERT_TRUE(WaitForOverlay(false));
    for (const auto& entry : fs::directory_iterator(sway_->Shots())) {
        const std::string bytes = ReadFile(entry.path());
        const DecodedImage image = DecodeJpeg({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        EXPECT_EQ(expectedSizes.erase({image.width, image.height}), 1u) << entry.path().filename();
    }
    EXPECT_TRUE(expectedSizes.empty());
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kCaptures));
    EXPECT_TRUE(zorvend.Running());
    EXPECT_EQ(ReadFile(Log()).find("not saved"), std::string::npos) << ReadFile(Log());
}

TEST_F(WaylandProgram, TheCompositorKilledDuringACaptureLeavesNoFileOneLineAndExitOne)
{
    StartSession();
    ChildProcess& zorvend = StartZorvend();
    ASSERT_TRUE(WaitForStart()) << ReadFile(Log());
    Trigger();
    ASSERT_TRUE(WaitForOverlay(true));
    pointer_->MoveTo(301, 203);
    pointer_->Press(BTN_LEFT);
    pointer_->MoveTo(1101, 717);
    // sway has sent the release when this returns: the capture waits for a
    // frame that the compositor, killed now, never renders.
    pointer_->Release(BTN_LEFT);
    sway_->KillCompositor();
    const int status = zorvend.Wait(20s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_TRUE(fs::is_empty(sway_->Shots()));
    const std::string log = ReadFile(Log());
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST_F(WaylandProgram, EndsCleanlyOnSigtermAndWithALineWhenTheCompositorGoes)
{
    StartSession();
    ChildProcess& zorvend = StartZorvend();
    ASSERT_TRUE(WaitForStart()) << ReadFile(Log());
    const int status = zorvend.Stop(SIGTERM, 20s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    ChildProcess& again = StartZorvend();
    ASSERT_TRUE(WaitForStart()) << ReadFile(Log());
    pointer_.reset();
    sway_.reset();
    const int gone = again.Wait(20s);
    EXPECT_TRUE(WIFEXITED(gone) && WEXITSTATUS(gone) == 1) << gone;
    EXPECT_NE(ReadFile(Log()).find("Wayland compositor"), std::string::npos) << ReadFile(Log());
}

} // namespace
} // namespace zorvend::test
