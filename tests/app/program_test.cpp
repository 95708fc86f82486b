// The real zorvend on a private X server with trayer as its tray host, driven through xdotool.

// The real zorvend on a private X server with trayer as its tray host,
// driven through real key and pointer events (xdotool).
#include "support/child_process.h"
#include "support/desktop_bus.h"
#include "support/small_file_system.h"
#include "support/trigger_client.h"
#include "support/x_input.h"
#include "support/x_windows.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace zorvend::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Longer than a tick of the timer with room for a loaded machine: what has
// not happened by then does not happen.
constexpr auto kSettle = 400ms;
// A tick hides a disarmed overlay within one interval (100 ms). Six leave
// room for a loaded machine; a tick ten times as slow does not fit.
constexpr auto kHiddenWithin = 600ms;

bool ExitedWith(int status, int code)
{
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

class Program : public testing::Test {
protected:
    // `screen`: the private server's screen, as Xvfb takes it.
    explicit Program(const std::string& screen = "1280x800x24") : xvfb_(screen), x_(xvfb_.Display())
    {
        char dir[] = "/tmp/zorvend-shots-XXXXXX";
        if (!mkdtemp(dir))
            throw std::runtime_error("mkdtemp failed");
        shots_ = dir;
        errorFile_ = shots_.string() + ".stderr";
        StartTrayer();
        x_.WatchMaps();
    }

    ~Program() override
    {
        zorvend_.clear();
        trayer_.reset();
        std::error_code ignored;
        fs::remove_all(shots_, ignored);
        fs::remove(errorFile_, ignored);
    }

    void StartTrayer()
    {
        trayer_.emplace(std::vector<std::string>{"trayer", "--edge", "top", "--align", "right", "--widthtype",
                                                 "request", "--height", "24"},
                        xvfb_.Environment());
        ASSERT_TRUE(WaitUntil([&] {
            return x_.Find("panel", [](const XWindow& w) { return w.mapped; }).has_value();
        })) << "trayer did not come up";
    }

    // Starts zorvend in the shots directory, which becomes its current one,
    // with its standard error in a file of the test.
    ChildProcess& StartZorvend(const std::vector<std::string>& options = {})
    {
        std::vector<std::string> argv{"sh", "-c", "cd \"$0\" && errors=$1 && shift && exec \"$@\" 2>>\"$errors\"",
            shots_.string(), errorFile_.string(), ZORVEND_BINARY};
        argv.insert(argv.end(), options.begin(), options.end());
        zorvend_.emplace_back(argv, xvfb_.Environment());
        return zorvend_.back();
    }

    // Starts zorvend with its current directory on a 256 KiB file system of
    // its own, mounted on the shots directory, and its standard error in a
    // file of the test.
    ChildProcess& StartZorvendOnSmallFileSystem(const EnvChanges& env, const std::vector<std::string>& options = {})
    {
        std::vector<std::string> argv{
            "sh", "-c", "errors=$1 && shift && exec \"$0\" \"$@\" 2>\"$errors\"", ZORVEND_BINARY, errorFile_.string()};
        argv.insert(argv.end(), options.begin(), options.end());
        zorvend_.emplace_back(OnSmallFileSystem(shots_, argv), env);
        return zorvend_.back();
    }

    // Makes `text` the clipboard's content, served by an xclip that stays
    // until another program takes the clipboard.
    void PutTextOnClipboard(const std::string& text)
    {
        clipboardOwner_.emplace(std::vector<std::string>{"sh", "-c", "printf %s \"$0\" | exec xclip -quiet -selection clipboard", text},
            xvfb_.Environment());
        ASSERT_TRUE(WaitUntil([&] { return Clipboard("UTF8_STRING") == text; })) << "xclip did not take the clipboard";
    }

    // The clipboard's content in `type`, as xclip reads it; empty when it has none.
    std::string Clipboard(const std::string& type)
    {
        return RunCommand({"xclip", "-selection", "clipboard", "-t", type, "-o"}, xvfb_.Environment()).output;
    }

    // The clipboard's PNG and `file`'s JPEG, each decoded to packed red,
    // green, blue (djpeg for the file, as viewers decode it).
    std::string ClipboardPngPixels()
    {
        return RunCommand({"sh", "-c", "xclip -selection clipboard -t image/png -o | convert png:- rgb:-"},
            xvfb_.Environment()).output;
    }
    static std::string FilePixels(const fs::path& file)
    {
        return RunCommand({"sh", "-c", "djpeg -pnm \"$0\" | convert ppm:- rgb:-", file.string()}).output;
    }
    static std::string FileBytes(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // zorvend's own lines on standard error (Qt's warnings, if any, left out).
    std::vector<std::string> ErrorLines()
    {
        std::vector<std::string> lines;
        std::ifstream in(errorFile_);
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("zorvend: "))
                lines.push_back(line);
        return lines;
    }

    // Docked icons of zorvend instances: their windows sit inside the tray host.
    std::vector<XWindow> Icons()
    {
        std::vector<XWindow> icons;
        for (const XWindow& w : x_.Windows())
            if (w.instance == "zorvend" && w.parent != x_.Root() && w.mapped)
                icons.push_back(w);
        return icons;
    }

    std::optional<XWindow> Icon()
    {
        auto icons = Icons();
        return icons.empty() ? std::nullopt : std::optional(icons.front());
    }

    XWindow WaitForIcon()
    {
        std::optional<XWindow> icon;
        EXPECT_TRUE(WaitUntil([&] { return (icon = Icon()).has_value(); })) << "the icon did not dock";
        return icon.value_or(XWindow{});
    }

    // A message box of zorvend's that is up.
    std::optional<XWindow> Box()
    {
        return x_.Find("zorvend", [](const XWindow& w) { return w.mapped && w.name == "Зорвенд v1.0"; });
    }

    std::optional<XWindow> Overlay()
    {
        return x_.Find("zorvend", [](const XWindow& w) { return w.name == "Form4"; });
    }

    bool OverlayUp()
    {
        auto overlay = Overlay();
        return overlay && overlay->mapped;
    }

    bool WaitOverlay(bool up) { return WaitUntil([&] { return OverlayUp() == up; }, 3s); }

    // Waits until the overlay that the program shows when its loop starts
    // has come and gone: Alt+P before that may come before the key is held,
    // and a drag on that overlay meets its hiding tick.
    void WaitUntilStarted()
    {
        XDisplay::ShowSeen seen;
        ASSERT_TRUE(WaitUntil([&] { return x_.ShownAndHidden("Form4", seen); }))
            << "the overlay of the start did not come and go";
    }

    // A pop-up of zorvend: an override-redirect window on the root.
    std::optional<XWindow> Popup(bool tooltip)
    {
        return x_.Find("zorvend", [&](const XWindow& w) {
            return w.mapped && w.overrideRedirect && w.parent == x_.Root() &&
                   (w.type == "_NET_WM_WINDOW_TYPE_TOOLTIP") == tooltip;
        });
    }
    std::optional<XWindow> Menu() { return Popup(false); }
    std::optional<XWindow> Tooltip() { return Popup(true); }
    // Qt's balloon beside an XEmbed icon: a tooltip window taller than the
    // one-line tooltip of the icon.
    std::vector<XWindow> Balloons()
    {
        std::vector<XWindow> balloons;
        for (const XWindow& w : x_.Windows())
            if (w.instance == "zorvend" && w.mapped && w.overrideRedirect && w.parent == x_.Root() &&
                w.type == "_NET_WM_WINDOW_TYPE_TOOLTIP" && w.height >= 40)
                balloons.push_back(w);
        return balloons;
    }

    CommandResult Xdotool(std::vector<std::string> args) { return test::Xdotool(xvfb_, std::move(args)); }

    void ClickAt(std::int32_t x, std::int32_t y, const std::string& button, int times = 1)
    {
        auto args = XdotoolMoveTo(x, y);
        args.insert(args.end(), {"click", "--repeat", std::to_string(times), button});
        Xdotool(args);
    }

    void ClickIcon(const XWindow& icon, const std::string& button, int times = 1)
    {
        ClickAt(icon.x + icon.width / 2, icon.y + icon.height / 2, button, times);
    }

    // Opens the icon's menu and returns it.
    XWindow OpenMenu(const XWindow& icon)
    {
        ClickIcon(icon, "3");
        std::optional<XWindow> menu;
        EXPECT_TRUE(WaitUntil([&] { return (menu = Menu()).has_value(); }))
            << "the right button did not open the menu";
        return menu.value_or(XWindow{});
    }

    // The menu has two items of equal height, "Сделать Скрин" above "Выход".
    void ChooseItem(const XWindow& menu, int item)
    {
        ClickAt(menu.x + menu.width / 2, menu.y + menu.height * (2 * item + 1) / 4, "1");
    }

    void Drag(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        auto args = XdotoolMoveTo(x1, y1);
        args.push_back("mousedown");
        args.push_back("1");
        for (const std::string& a : XdotoolMoveTo(x2, y2))
            args.push_back(a);
        args.push_back("mouseup");
        args.push_back("1");
        Xdotool(args);
    }

    std::vector<fs::path> Shots() { return Shots(shots_); }
    std::vector<fs::path> Shots(const fs::path& dir)
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().extension() == ".jpg")
                files.push_back(entry.path());
        return files;
    }

    Xvfb xvfb_;
    XDisplay x_;
    fs::path shots_;
    fs::path errorFile_;
    std::optional<ChildProcess> trayer_;
    std::optional<ChildProcess> clipboardOwner_;
    std::vector<ChildProcess> zorvend_;
};

TEST_F(Program, StartsWithIconAndOverlayUpUntilFirstTick)
{
    x_.WatchMaps();
    StartZorvend();
    // The overlay is mapped when the loop starts and unmapped by the first tick.
    std::optional<std::uint32_t> shown;
    std::chrono::steady_clock::time_point shownAt, hiddenAt;
    bool hidden = false;
    EXPECT_TRUE(WaitUntil([&] {
        for (std::int64_t e : x_.TakeMapEvents()) {
            if (!shown && e > 0 && x_.Name(static_cast<std::uint32_t>(e)) == "Form4") {
                shown = static_cast<std::uint32_t>(e);
                shownAt = std::chrono::steady_clock::now();
            } else if (shown && e == -static_cast<std::int64_t>(*shown)) {
                hidden = true;
                hiddenAt = std::chrono::steady_clock::now();
            }
        }
        return hidden;
    })) << (shown ? "the first tick did not hide the overlay" : "the overlay was not shown at start");
    EXPECT_LT(hiddenAt - shownAt, kHiddenWithin) << "the first tick came late";
    EXPECT_FALSE(OverlayUp());
    const XWindow icon = WaitForIcon();
    EXPECT_EQ(icon.name, "zorvend");

    // The tooltip comes up over the icon. Qt sometimes lets a first hover
    // pass without one, so the pointer comes back a few times.
    bool tooltip = false;
    for (int attempt = 0; attempt < 4 && !tooltip; ++attempt) {
        Xdotool(XdotoolMoveTo(icon.x - 200, icon.y + 300));
        Xdotool(XdotoolMoveTo(icon.x + icon.width / 2, icon.y + icon.height / 2));
        Xdotool({"mousemove_relative", "--sync", "--", "2", "2", "mousemove_relative", "--sync", "--", "-2", "-2"});
        tooltip = WaitUntil([&] { return Tooltip().has_value(); }, 2s);
    }
    EXPECT_TRUE(tooltip);
}

TEST_F(Program, HotkeyBringsOverlayUpAndDragWritesShot)
{
    StartZorvend();
    WaitForIcon();
    WaitUntilStarted();

    Xdotool({"key", "alt+p"});
    ASSERT_TRUE(WaitOverlay(true));
    std::this_thread::sleep_for(kSettle);
    EXPECT_TRUE(OverlayUp()) << "an armed overlay stays up";

    Drag(200, 150, 520, 390);
    ASSERT_TRUE(WaitOverlay(false)) << "the capture hides the overlay";
    ASSERT_TRUE(WaitUntil([&] { return Shots().size() == 1; }));
    const auto identify = RunCommand({"identify", "-format", "%m %wx%h", Shots().front().string()});
    EXPECT_EQ(identify.output, "JPEG 320x240");

    // After a capture one press brings the overlay up and keeps it up.
    Xdotool({"key", "alt+p"});
    ASSERT_TRUE(WaitOverlay(true));
    std::this_thread::sleep_for(kSettle);
    EXPECT_TRUE(OverlayUp());

    // A press while it is up cancels, also in the middle of a drag, and the
    // next tick takes the overlay away.
    auto press = XdotoolMoveTo(300, 300);
    press.push_back("mousedown");
    press.push_back("1");
    for (const std::string& a : XdotoolMoveTo(400, 400))
        press.push_back(a);
    Xdotool(press);
    Xdotool({"key", "alt+p"});
    const auto cancelled = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitOverlay(false));
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, kHiddenWithin) << "the tick after the cancel came late";
    Xdotool({"mouseup", "1"});
    std::this_thread::sleep_for(kSettle);
    EXPECT_FALSE(OverlayUp());
    EXPECT_EQ(Shots().size(), 1u) << "a cancelled selection writes nothing";
}

// A client of the trigger socket that connects and says nothing holds up
// neither a drag nor `zorvend --trigger`: each goes on at once, while that
// client is still connected, and the client is dropped later.
TEST_F(Program, SilentTriggerClientHoldsUpNeitherDragNorTrigger)
{
    StartZorvend();
    WaitForIcon();
    WaitUntilStarted();
    const EnvChanges env = xvfb_.Environment();
    const std::string socket = env.at("XDG_RUNTIME_DIR") + "/zorvend.socket";
    Xdotool({"key", "alt+p"});
    ASSERT_TRUE(WaitOverlay(true));

    auto press = XdotoolMoveTo(200, 150);
    press.insert(press.end(), {"mousedown", "1"});
    Xdotool(press);
    TriggerClient duringDrag(socket);
    auto release = XdotoolMoveTo(520, 390);
    release.insert(release.end(), {"mouseup", "1"});
    Xdotool(release);
    ASSERT_TRUE(WaitUntil([&] { return Shots().size() == 1; }));
    EXPECT_FALSE(duringDrag.Dropped()) << "the release waited until the silent client was dropped";

    TriggerClient beforeTrigger(socket);
    EXPECT_EQ(RunCommand({ZORVEND_BINARY, "--trigger"}, env).exitCode, 0);
    EXPECT_FALSE(beforeTrigger.Dropped()) << "the trigger waited until the silent client was dropped";
    EXPECT_TRUE(WaitOverlay(true));
    EXPECT_TRUE(WaitUntil([&] { return duringDrag.Dropped() && beforeTrigger.Dropped(); }))
        << "the silent clients are kept";
}

TEST_F(Program, OutputDirTakesTheShots)
{
    fs::create_directory(shots_ / "picked");
    StartZorvend({"--output-dir", "picked"});
    WaitForIcon();
    WaitUntilStarted();
    Xdotool({"key", "alt+p"});
    ASSERT_TRUE(WaitOverlay(true));
    Drag(200, 150, 264, 198);
    ASSERT_TRUE(WaitOverlay(false));
    ASSERT_TRUE(WaitUntil([&] { return Shots(shots_ / "picked").size() == 1; }));
    const auto identify = RunCommand({"identify", "-format", "%m %wx%h", Shots(shots_ / "picked").front().string()});
    EXPECT_EQ(identify.output, "JPEG 64x48");
    EXPECT_TRUE(Shots().empty()) << "nothing goes into the current directory";
}

TEST_F(Program, HotkeyWorksWithNumLockAndCapsLock)
{
    StartZorvend();
    WaitForIcon();
    WaitUntilStarted();
    // The server matches a grab's modifiers exactly: each lock on alone,
    // then both together.
    for (const std::vector<std::string>& locks :
        {std::vector<std::string>{"Num_Lock"}, {"Caps_Lock"}, {"Num_Lock", "Caps_Lock"}}) {
        SCOPED_TRACE(locks.back() + " of " + std::to_string(locks.size()));
        for (const std::string& lock : locks)
            Xdotool({"key", lock});
        Xdotool({"key", "alt+p"});
        EXPECT_TRUE(WaitOverlay(true));
        Xdotool({"key", "alt+p"});
        EXPECT_TRUE(WaitOverlay(false));
        for (const std::string& lock : locks)
            Xdotool({"key", lock});
    }
}

// The keycode of the key the server's keymap places at `position` ("AD10").
std::uint8_t KeycodeAt(const Xvfb& server, const std::string& position)
{
    const CommandResult keymap = RunCommand({"xkbcomp", "-xkb", server.Display(), "-"}, server.Environment());
    std::smatch match;
    const std::regex line("<" + position + "> *= *([0-9]+);");
    if (keymap.exitCode != 0 || !std::regex_search(keymap.output, match, line))
        throw std::runtime_error("no key " + position + " in the keymap");
    return static_cast<std::uint8_t>(std::stoi(match[1]));
}

// Alt+P is the key that gives a Latin p in some group of the layout, else
// the key in P's place; it follows each change of layout while Zorvend runs.
TEST_F(Program, HotkeyIsThePKeyOfEveryLayout)
{
    const auto setLayout = [&](const std::vector<std::string>& layout) {
        std::vector<std::string> argv{"setxkbmap"};
        argv.insert(argv.end(), layout.begin(), layout.end());
        ASSERT_EQ(RunCommand(argv, xvfb_.Environment()).exitCode, 0);
    };
    // Cyrillic alone from the start: no Latin p at all.
    setLayout({"ru"});
    StartZorvend();
    WaitForIcon();
    WaitUntilStarted();
    XInput input(xvfb_.Display());
    const std::uint8_t alt = KeycodeAt(xvfb_, "LALT");

    const struct {
        std::vector<std::string> layout;
        const char* pKey;
        const char* notPKey;
    } layouts[] = {
        {{"ru"}, "AD10", nullptr},
        {{"us,ru"}, "AD10", nullptr},
        {{"de"}, "AD10", nullptr},
        {{"fr"}, "AD10", nullptr}, // azerty
        {{"us", "-variant", "dvorak"}, "AD04", "AD10"},
        {{"ru"}, "AD10", "AD04"},
    };
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.layout.front() + (l.layout.size() > 1 ? " " + l.layout.back() : ""));
        setLayout(l.layout);
        const std::uint8_t p = KeycodeAt(xvfb_, l.pKey);
        // Zorvend grabs the new key once it has read the new keymap; a press
        // before that reaches no one, so press again until one is taken.
        bool up = false;
        for (int attempt = 0; attempt < 5 && !up; ++attempt) {
            input.Keys({alt, p});
            up = WaitOverlay(true);
        }
        ASSERT_TRUE(up) << "Alt+" << l.pKey << " did not bring the overlay up";
        input.Keys({alt, p});
        ASSERT_TRUE(WaitOverlay(false));
        if (l.notPKey) {
            input.Keys({alt, KeycodeAt(xvfb_, l.notPKey)});
            std::this_thread::sleep_for(kSettle);
            EXPECT_FALSE(OverlayUp()) << "Alt+" << l.notPKey << " is not Alt+P in this layout";
        }
    }
    EXPECT_FALSE(x_.Find("zorvend", [](const XWindow& w) { return w.mapped && w.name == "Зорвенд v1.0"; }))
        << "a box about the hotkey";
}

TEST_F(Program, MenuOnRightButtonOnlyTakesShotAndExits)
{
    ChildProcess& zorvend = StartZorvend();
    const XWindow icon = WaitForIcon();
    WaitUntilStarted();

    for (const char* button : {"1", "2"})
        ClickIcon(icon, button);
    ClickIcon(icon, "1", 2);
    std::this_thread::sleep_for(kSettle);
    EXPECT_FALSE(Menu()) << "only the right button opens the menu";
    EXPECT_FALSE(OverlayUp());

    ChooseItem(OpenMenu(icon), 0); // "Сделать Скрин"
    ASSERT_TRUE(WaitOverlay(true));
    std::this_thread::sleep_for(kSettle);
    EXPECT_TRUE(OverlayUp()) << "the item arms like the hotkey";
    Xdotool({"key", "alt+p"});
    ASSERT_TRUE(WaitOverlay(false));

    ChooseItem(OpenMenu(icon), 1); // "Выход"
    EXPECT_TRUE(ExitedWith(zorvend.Wait(5s), 0));
    EXPECT_TRUE(Icons().empty());
}

TEST_F(Program, SecondInstanceReportsHotkeyAndKeepsRunning)
{
    StartZorvend();
    WaitForIcon();
    ChildProcess& second = StartZorvend();
    std::optional<XWindow> box;
    ASSERT_TRUE(WaitUntil([&] { return (box = Box()).has_value(); }))
        << "no box for the hotkey held by the first instance";
    EXPECT_TRUE(WaitUntil([&] { return Icons().size() == 2; })) << "the icon is there while the box is up";

    Xdotool({"windowfocus", "--sync", std::to_string(box->id), "key", "Return"});
    EXPECT_TRUE(WaitUntil([&] { return !Box(); }));
    std::this_thread::sleep_for(kSettle);
    EXPECT_TRUE(second.Running());
    EXPECT_EQ(Icons().size(), 2u);
}

// A click right after the release, as a double-click habit gives it, comes
// after the capture has hidden the overlay: the dragged file stays the only
// one, and the click reaches what lies under the overlay instead.
TEST_F(Program, AClickRightAfterTheReleaseWritesNoSecondFile)
{
    StartZorvend();
    WaitForIcon();
    WaitUntilStarted();
    Xdotool({"key", "alt+p"});
    ASSERT_TRUE(WaitOverlay(true));
    auto args = XdotoolMoveTo(200, 150);
    for (const char* a : {"mousedown", "1"})
        args.push_back(a);
    for (const std::string& a : XdotoolMoveTo(500, 400))
        args.push_back(a);
    for (const char* a : {"mouseup", "1", "click", "1"})
        args.push_back(a);
    Xdotool(args);
    ASSERT_TRUE(WaitOverlay(false));
    ASSERT_TRUE(WaitUntil([&] { return Shots().size() == 1; }));
    std::this_thread::sleep_for(kSettle);
    const std::vector<fs::path> shots = Shots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_GT(fs::file_size(shots[0]), 1000u);
}

// Without --copy the clipboard keeps what it had. With it a click (an empty
// file) leaves the clipboard alone, and a drag makes the screenshot its
// content: the file's own bytes as image/jpeg, its pixels as image/png,
// served until another program takes the clipboard.
TEST_F(Program, CopyPutsEachSavedShotOnTheClipboard)
{
    PutTextOnClipboard("old text");
    StartZorvend();
    WaitForIcon();
    WaitUntilStarted();
    Xdotool({"key", "alt+p"});
    ASSERT_TRUE(WaitOverlay(true));
    Drag(200, 150, 520, 390);
    ASSERT_TRUE(WaitUntil([&] { return Shots().size() == 1; }));
    ASSERT_TRUE(WaitOverlay(false));
    EXPECT_EQ(Clipboard("UTF8_STRING"), "old text") << "without --copy the clipboard is touched";
    zorvend_.clear();
    fs::remove(Shots().front());

    StartZorvend({"--copy"});
    WaitForIcon();
    WaitUntilStarted();
    Xdotool({"key", "alt+p"});
    ASSERT_TRUE(WaitOverlay(true));
    ClickAt(300, 300, "1");
    ASSERT_TRUE(WaitOverlay(false));
    ASSERT_TRUE(WaitUntil([&] { return Shots().size() == 1; }));
    EXPECT_EQ(Clipboard("UTF8_STRING"), "old text") << "a click's empty file went to the clipboard";
    fs::remove(Shots().front());

    Xdotool({"key", "alt+p"});
    ASSERT_TRUE(WaitOverlay(true));
    Drag(200, 150, 520, 390);
    ASSERT_TRUE(WaitUntil([&] { return Shots().size() == 1; }));
    ASSERT_TRUE(WaitOverlay(false));
    const fs::path shot = Shots().front();
    std::string targets;
    ASSERT_TRUE(WaitUntil([&] { return (targets = Clipboard("TARGETS")).find("image/png") != std::string::npos; }))
        << "the clipboard offers " << targets;
    EXPECT_NE(targets.find("image/jpeg"), std::string::npos) << targets;
    EXPECT_EQ(Clipboard("image/jpeg"), FileBytes(shot));
    const std::string pixels = FilePixels(shot);
    EXPECT_EQ(pixels.size(), 320u * 240u * 3u);
    EXPECT_TRUE(ClipboardPngPixels() == pixels) << "the PNG's pixels are not the file's";
    EXPECT_FALSE(clipboardOwner_->Running()) << "xclip still owns the clipboard";

    // Another program takes the clipboard: it stays that program's.
    PutTextOnClipboard("new text");
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(Clipboard("UTF8_STRING"), "new text");
    EXPECT_TRUE(zorvend_.back().Running());
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(Program, IconDocksWhenTrayHostAppearsAndAgainAfterRestart)
{
    trayer_.reset();
    ChildProcess& zorvend = StartZorvend();
    // No tray host is no failure: the program runs, the hotkey works.
    WaitUntilStarted();
    Xdotool({"key", "alt+p"});
    EXPECT_TRUE(WaitOverlay(true));
    Xdotool({"key", "alt+p"});
    EXPECT_TRUE(WaitOverlay(false));
    EXPECT_TRUE(zorvend.Running());

    StartTrayer();
    WaitForIcon();
    trayer_.reset();
    ASSERT_TRUE(WaitUntil([&] { return Icons().empty(); }));
    StartTrayer();
    WaitForIcon();
}

TEST_F(Program, QuitSignalsAndOverlayCloseEndCleanly)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        ChildProcess& zorvend = StartZorvend();
        WaitForIcon();
        EXPECT_TRUE(ExitedWith(zorvend.Stop(signal), 0));
        EXPECT_TRUE(Icons().empty());
    }

    // What a window manager sends when the user closes the overlay.
    ChildProcess& zorvend = StartZorvend();
    WaitForIcon();
    Xdotool({"key", "alt+p"});
    ASSERT_TRUE(WaitOverlay(true));
    x_.SendDeleteWindow(Overlay()->id);
    EXPECT_TRUE(ExitedWith(zorvend.Wait(5s), 0));
    EXPECT_TRUE(Icons().empty());
}

// Where the failed capture's notification goes.
enum class Notifier {
    None, // no tray host: no icon, so no notification
    XEmbed, // trayer without a session bus: Qt's own balloon by the icon
    DesktopBus, // a StatusNotifierItem tray and a notification service on the bus
};

struct FailureCase {
    const char* name;
    bool readOnly; // else full
    Notifier notifier;
    const char* reason; // how the line on standard error ends
    const char* notice; // the notification service's text; null without one

    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class FailedCapture : public Program, public testing::WithParamInterface<FailureCase> { };

// A capture that cannot be saved leaves no file and says why, once, on
// standard error and through the tray icon; the overlay stays up as a
// trigger leaves it, so the same drag again saves once there is room.
TEST_P(FailedCapture, TellsWhyAndTheSameDragAgainSaves)
{
    const FailureCase& c = GetParam();
    if (!CanMountSmallFileSystem())
        GTEST_SKIP() << "mounting the small file system needs root";
    std::optional<DesktopBus> bus;
    if (c.notifier == Notifier::DesktopBus)
        bus.emplace(xvfb_);
    if (c.notifier != Notifier::XEmbed)
        trayer_.reset();
    EnvChanges env = bus ? bus->Environment() : xvfb_.Environment();
    // The system's messages in English.
    env["LC_ALL"] = "C.UTF-8";
    // The screenshot that was not saved is not copied either: the
    // clipboard keeps what it had.
    PutTextOnClipboard("old text");
    ChildProcess& zorvend = StartZorvendOnSmallFileSystem(env, {"--copy"});
    const fs::path shots = SmallFileSystemOf(zorvend.Pid(), shots_);
    if (c.notifier == Notifier::XEmbed)
        WaitForIcon();
    if (bus) {
        ASSERT_TRUE(WaitUntil([&] { return !bus->TrayItems().empty(); })) << "the icon did not join the tray";
    }
    WaitUntilStarted();

    if (c.readOnly)
        MakeReadOnly(zorvend.Pid(), shots_, true);
    else
        FillUp(shots);
    Xdotool({"key", "alt+p"});
    ASSERT_TRUE(WaitOverlay(true));
    Drag(150, 120, 1100, 700);
    ASSERT_TRUE(WaitUntil([&] { return !ErrorLines().empty(); })) << "no line on standard error";
    switch (c.notifier) {
    case Notifier::None:
        break;
    case Notifier::XEmbed:
        EXPECT_TRUE(WaitUntil([&] { return !Balloons().empty(); })) << "no balloon by the icon";
        break;
    case Notifier::DesktopBus:
        EXPECT_TRUE(WaitUntil([&] { return !bus->Notifications().empty(); })) << "no notification";
        break;
    }
    std::this_thread::sleep_for(kSettle);
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_TRUE(ErrorLines()[0].starts_with("zorvend: screenshot not saved: saving the screenshot: Cannot "))
        << ErrorLines()[0];
    EXPECT_TRUE(ErrorLines()[0].ends_with(c.reason)) << ErrorLines()[0];
    EXPECT_EQ(Balloons().size(), c.notifier == Notifier::XEmbed ? 1u : 0u);
    if (bus) {
        EXPECT_EQ(bus->Notifications(), (std::vector<Notification>{{"zorvend", "Зорвенд", c.notice}}));
    }
    EXPECT_TRUE(Shots(shots).empty());
    EXPECT_TRUE(OverlayUp());
    EXPECT_EQ(Clipboard("UTF8_STRING"), "old text");

    if (c.readOnly)
        MakeReadOnly(zorvend.Pid(), shots_, false);
    else
        fs::remove(shots / "filler");
    Drag(300, 250, 700, 550); // inside the rectangle that failed
    ASSERT_TRUE(WaitOverlay(false)) << "the drag inside the failed rectangle did not capture";
    ASSERT_TRUE(WaitUntil([&] { return Shots(shots).size() == 1; }));
    // djpeg fails on a truncated or damaged file.
    const auto decoded = RunCommand({"djpeg", "-pnm", "-outfile", "/dev/null", Shots(shots).front().string()});
    EXPECT_EQ(decoded.exitCode, 0);
    const auto identify = RunCommand({"identify", "-format", "%m %wx%h", Shots(shots).front().string()});
    EXPECT_EQ(identify.output, "JPEG 400x300");
    EXPECT_EQ(ErrorLines().size(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return Clipboard("image/jpeg") == FileBytes(Shots(shots).front()); }))
        << "the saved screenshot is not on the clipboard";
}

INSTANTIATE_TEST_SUITE_P(Table, FailedCapture,
    testing::Values(FailureCase{"FullWithBalloon", false, Notifier::XEmbed, "No space left on device", nullptr},
        FailureCase{"FullWithNotification", false, Notifier::DesktopBus, "No space left on device",
            "Screenshot not saved: no space left on device."},
        FailureCase{"ReadOnlyWithNotification", true, Notifier::DesktopBus, "Read-only file system",
            "Screenshot not saved: read-only file system."},
        FailureCase{"ReadOnlyWithoutIcon", true, Notifier::None, "Read-only file system", nullptr}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A screen of depth 8, whose pixels are colour-map indices that no grab
// reads: the program runs and says so at start, once on standard error and
// in a box; the overlay still covers the monitor, and a drag on it is a
// failed capture (no file, its line and balloon, the overlay left up),
// never a white file.
class ProgramAtDepth8 : public Program {
protected:
    ProgramAtDepth8() : Program("720x540x8") { }
};

TEST_F(ProgramAtDepth8, SaysSoAtStartAndADragWritesNoFile)
{
    StartZorvend();
    std::optional<XWindow> box;
    ASSERT_TRUE(WaitUntil([&] { return (box = Box()).has_value(); })) << "no box at start";
    EXPECT_EQ(
        ErrorLines(), std::vector<std::string>{"zorvend: the display's colour depth is not supported for screenshots"});
    Xdotool({"windowfocus", "--sync", std::to_string(box->id), "key", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return !Box(); }));
    WaitForIcon();
    WaitUntilStarted();

    Xdotool({"key", "alt+p"});
    ASSERT_TRUE(WaitOverlay(true));
    const XWindow overlay = Overlay().value();
    EXPECT_EQ(
        (std::vector<int>{overlay.x, overlay.y, overlay.width, overlay.height}), (std::vector<int>{0, 0, 720, 540}));
    Drag(150, 120, 500, 400);
    ASSERT_TRUE(WaitUntil([&] { return ErrorLines().size() == 2; })) << "no line for the failed capture";
    EXPECT_EQ(ErrorLines()[1],
        "zorvend: screenshot not saved: grabbing the screen: the display's colour depth is not supported");
    EXPECT_TRUE(WaitUntil([&] { return !Balloons().empty(); })) << "no balloon by the icon";
    std::this_thread::sleep_for(kSettle);
    EXPECT_TRUE(Shots().empty());
    EXPECT_TRUE(OverlayUp());
    EXPECT_EQ(ErrorLines().size(), 2u);
}

TEST(ProgramWithoutDisplay, ExitsWithMessage)
{
    // No name, no server, and a screen that the server does not have.
    Xvfb server;
    for (const std::string& display : {std::string(), std::string(":1023"), server.Display() + ".1"}) {
        SCOPED_TRACE(display);
        const CommandResult r = RunCommand({"sh", "-c", "exec \"$0\" 2>&1", ZORVEND_BINARY},
                                           {{"DISPLAY", display}, {"WAYLAND_DISPLAY", ""}});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.output.find("cannot open the X display"), std::string::npos) << r.output;
    }
}

// The command line, read before anything needs a display.
class ProgramCommandLine : public testing::Test {
protected:
    ProgramCommandLine()
    {
        char dir[] = "/tmp/zorvend-options-XXXXXX";
        if (!mkdtemp(dir))
            throw std::runtime_error("mkdtemp failed");
        work_ = dir;
        // Open to an unprivileged user, who may write in none of it.
        fs::permissions(work_,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                fs::perms::others_exec);
    }
    ~ProgramCommandLine() override
    {
        std::error_code ignored;
        fs::remove_all(work_, ignored);
    }

    struct Finished {
        int exitCode = -1;
        std::string out;
        std::string err;
    };

    // Runs zorvend with `arguments` and no display to its end, after
    // `prefix` (a command that runs it as another user).
    Finished Run(const std::vector<std::string>& arguments, const std::vector<std::string>& prefix = {})
    {
        const fs::path err = work_ / "stderr";
        std::vector<std::string> argv{"sh", "-c", "err=$1; shift; exec \"$@\" 2>\"$err\"", "sh", err.string()};
        argv.insert(argv.end(), prefix.begin(), prefix.end());
        argv.push_back(ZORVEND_BINARY);
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const CommandResult result = RunCommand(argv, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
        std::ifstream in(err);
        return {result.exitCode, result.output, {std::istreambuf_iterator<char>(in), {}}};
    }

    fs::path work_;
};

TEST_F(ProgramCommandLine, HelpAndVersionNeedNoDisplay)
{
    const Finished help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: zorvend [OPTION]...\n")) << help.out;
    EXPECT_NE(help.out.find("--output-dir=DIR"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    const Finished version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "zorvend 1.0.0\n");
    EXPECT_EQ(version.err, "");
}

TEST_F(ProgramCommandLine, RefusedCommandLineIsOneLineAndExitTwo)
{
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--no-such-option"}, "zorvend: unknown option '--no-such-option'; try 'zorvend --help'\n"},
        {{"-o"}, "zorvend: option '-o' needs a value; try 'zorvend --help'\n"},
        {{"shots"}, "zorvend: unexpected argument 'shots'; try 'zorvend --help'\n"},
        // Nothing after --trigger or --version goes unread, and no trigger
        // is sent for a command line that cannot be followed.
        {{"--trigger", "--bogus"}, "zorvend: unknown option '--bogus'; try 'zorvend --help'\n"},
        {{"-o", "/tmp", "--trigger"}, "zorvend: option '-o' does not go with '--trigger'; try 'zorvend --help'\n"},
        {{"--version", "--bogus"}, "zorvend: unknown option '--bogus'; try 'zorvend --help'\n"},
    };
    for (const auto& [arguments, message] : cases) {
        const Finished run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2) << message;
        EXPECT_EQ(run.err, message);
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(ProgramCommandLine, OutputDirIsCheckedAtStart)
{
    const std::string missing = (work_ / "missing").string();
    const std::string file = (work_ / "file").string();
    std::ofstream(file) << "x";
    const std::pair<std::string, std::string> refused[] = {
        {missing, "zorvend: cannot save screenshots in '" + missing + "': No such file or directory\n"},
        {file, "zorvend: cannot save screenshots in '" + file + "': Not a directory\n"},
    };
    for (const auto& [dir, message] : refused) {
        const Finished run = Run({"-o", dir});
        EXPECT_EQ(run.exitCode, 2) << dir;
        EXPECT_EQ(run.err, message);
    }

    // A directory this user may not write in: root may write anywhere, so
    // the program runs as nobody then.
    const std::string locked = (work_ / "locked").string();
    fs::create_directory(locked);
    std::vector<std::string> unprivileged;
    if (::geteuid() == 0)
        unprivileged = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    else
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const Finished run = Run({"--output-dir", locked}, unprivileged);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "zorvend: cannot save screenshots in '" + locked + "': Permission denied\n");

    // A usable directory passes; then the display is missing, as without -o.
    const Finished usable = Run({"--output-dir=" + work_.string()});
    EXPECT_EQ(usable.exitCode, 1);
    EXPECT_NE(usable.err.find("cannot open the X display"), std::string::npos) << usable.err;
}

} // namespace
} // namespace zorvend::test
