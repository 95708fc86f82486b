// The Windows zorvend.exe under Wine on a private X server with trayer, driven through xdotool.

// The Windows zorvend.exe under Wine on a private X server with trayer as
// its tray host, driven through real key and pointer events (xdotool).
// Beside it, window_probe.exe looks at its windows and sends them what
// Windows would. Run by scripts/test-windows.sh, which names the Windows
// build and the Wine prefix in ZORVEND_WINDOWS_BUILD, WINEPREFIX and LOCPATH
// (where it has generated the Russian locale for Wine).
#include "support/child_process.h"
#include "support/jpeg_support.h"
#include "support/picture_window.h"
#include "support/small_file_system.h"
#include "support/x_windows.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace zorvend::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool ExitedWith(int status, int code)
{
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::uint32_t PixelAt(const DecodedImage& image, int x, int y)
{
    const std::uint8_t* p = image.rgb.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
    return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

bool NearColour(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

DecodedImage DecodeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return DecodeJpeg(bytes);
}

// Red left of x = 232, blue from there on: the pixels a shot of the
// selection below must show, untinted.
std::uint32_t TwoColours(std::int32_t x, std::int32_t) { return x < 232 ? 0xFF0000 : 0x0000FF; }

class WineProgram : public testing::Test {
protected:
    // Room for the two icons of two instances.
    static constexpr int kTrayWidth = 96;
    inline static const std::string kPackage = std::string("zorvend-") + ZORVEND_VERSION;

    WineProgram() : xvfb_("1400x900x24"), x_(xvfb_.Display())
    {
        if (Env("ZORVEND_WINDOWS_BUILD").empty() || Env("WINEPREFIX").empty())
            throw std::runtime_error("ZORVEND_WINDOWS_BUILD and WINEPREFIX must name the Windows build and the prefix");
        char dir[] = "/tmp/zorvend-wine-test-XXXXXX";
        if (!mkdtemp(dir))
            throw std::runtime_error("mkdtemp failed");
        work_ = dir;
        shots_ = work_ / "shots";
        fs::create_directory(shots_);
        // The program a user gets: the one in the zip.
        const CommandResult unpacked = RunCommand({"sh", "-c", "cd \"$0\" && exec cmake -E tar xf \"$1\"",
                                                   work_.string(), Built("packages/" + kPackage + "-windows-x64.zip")});
        if (unpacked.exitCode != 0)
            throw std::runtime_error("the zip did not unpack");
        // No key repeat: on a loaded machine a slow release of Alt+P would
        // repeat the hotkey and toggle the overlay more than once.
        RunCommand({"xset", "r", "off"}, xvfb_.Environment());
        // A tray host of fixed size and place. Wine 8 keeps a stale size
        // for a tray host's window that changes size while an icon docks in
        // it (a panel that grows with its icons): the icon then lies outside
        // the window as Wine sees it and gets no pointer events, so no
        // tooltip and no menu, for as long as the program runs.
        trayer_.emplace(std::vector<std::string>{"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                            "--width", std::to_string(kTrayWidth), "--height", "24", "--SetDockType", "true"},
            xvfb_.Environment());
        if (!WaitUntil([&] {
                return x_.Find("panel", [](const XWindow& w) { return w.mapped && w.width == kTrayWidth; }).has_value();
            }))
            throw std::runtime_error("trayer did not come up");
        x_.WatchMaps();
    }

    ~WineProgram() override
    {
        // Wine's own processes go with its server, before the X server does.
        // -k gives a server that is slow to end a SIGKILL and returns at
        // once; the next test must not meet it still holding the prefix.
        RunCommand({"wineserver", "-k"}, WineEnvironment());
        RunCommand({"wineserver", "-w"}, WineEnvironment());
        zorvend_.clear();
        picture_.reset();
        if (connection_)
            xcb_disconnect(connection_);
        trayer_.reset();
        std::error_code ignored;
        fs::remove_all(work_, ignored);
    }

    EnvChanges WineEnvironment() const
    {
        EnvChanges env = xvfb_.Environment();
        env["WINEDEBUG"] = "-all";
        // Nor Mono and Gecko, nor desktop entries made from the installer's
        // shortcuts in the user's real home.
        env["WINEDLLOVERRIDES"] = "mscoree,mshtml=;winemenubuilder.exe=d";
        // Russian regional settings: Wine takes the user's locale from the
        // POSIX one, which must exist on the host.
        env["LANG"] = "ru_RU.UTF-8";
        env["LC_ALL"] = "";
        return env;
    }

    static std::string Built(const fs::path& file) { return (fs::path(Env("ZORVEND_WINDOWS_BUILD")) / file).string(); }
    fs::path Unpacked() const { return work_ / kPackage; }

    // Starts the zip's zorvend.exe in the shots directory, which becomes its
    // current one; `starter` runs it (Wine's start with its options, say).
    // `starter`: what runs zorvend.exe; `options`: its command line.
    ChildProcess& StartZorvend(
        const std::vector<std::string>& starter = {}, const std::vector<std::string>& options = {})
    {
        std::vector<std::string> argv{"sh", "-c", "cd \"$0\" && exec wine \"$@\"", shots_.string()};
        argv.insert(argv.end(), starter.begin(), starter.end());
        argv.push_back((Unpacked() / "zorvend.exe").string());
        argv.insert(argv.end(), options.begin(), options.end());
        zorvend_.emplace_back(argv, WineEnvironment());
        return zorvend_.back();
    }

    // Runs a Windows program to its end, its output into `out`; returns its
    // exit code.
    int RunWine(const std::vector<std::string>& args, const fs::path& out = "/dev/null")
    {
        std::vector<std::string> argv{"sh", "-c", "exec wine \"$@\" >\"$0\" 2>/dev/null", out.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunCommand(argv, WineEnvironment(), 120s).exitCode;
    }

    // A Unix path as Windows programs under Wine name it: on drive Z:.
    static std::string WindowsPath(const fs::path& path)
    {
        std::string windows = "Z:" + path.string();
        std::replace(windows.begin(), windows.end(), '/', '\\');
        return windows;
    }

    // What window_probe.exe prints for `args`, a line each. Its output goes
    // through a file: a Wine program's read through a pipe may never end.
    std::vector<std::string> Probe(std::vector<std::string> args)
    {
        const fs::path out = work_ / "probe.txt";
        args.insert(args.begin(), Built("tests/window_probe.exe"));
        RunWine(args, out);
        return Lines(out);
    }

    static std::vector<std::string> Lines(const fs::path& file)
    {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    // The docked icons: Wine's shell (explorer.exe) embeds one window per
    // icon in the tray host.
    // What the clipboard holds, as a Windows program that pastes reads it:
    // its formats by name, and the bytes of CF_DIB, "PNG" and the text in
    // files of `work_`/clipboard, where it holds them.
    std::vector<std::string> ReadClipboard()
    {
        const fs::path dir = work_ / "clipboard";
        fs::remove_all(dir);
        fs::create_directory(dir);
        EXPECT_EQ(RunWine({Built("tests/clipboard_client.exe"), "read", WindowsPath(dir)}), 0);
        return Lines(dir / "formats.txt");
    }
    std::string ClipboardFile(const std::string& name) const { return ReadFile(work_ / "clipboard" / name); }
    static std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A CF_DIB's pixels (24 or 32 bits, bottom-up or top-down) as packed
    // red, green, blue rows.
    static std::string DibPixels(const std::string& dib, int& width, int& height)
    {
        const auto field = [&](std::size_t at, int bytes) {
            std::uint32_t value = 0;
            for (int i = bytes - 1; i >= 0; --i)
                value = value << 8 | static_cast<std::uint8_t>(dib[at + i]);
            return value;
        };
        if (dib.size() < 40)
            return {};
        width = static_cast<int>(field(4, 4));
        const int signedHeight = static_cast<std::int32_t>(field(8, 4));
        height = std::abs(signedHeight);
        const int bytesPerPixel = static_cast<int>(field(14, 2)) / 8;
        const std::size_t stride = (static_cast<std::size_t>(width) * bytesPerPixel + 3) / 4 * 4;
        const std::size_t start = field(0, 4) + (field(16, 4) == 3 ? 12 : 0); // BI_BITFIELDS: three masks first
        std::string rgb;
        for (int y = 0; y < height; ++y) {
            const std::size_t row = start + stride * static_cast<std::size_t>(signedHeight > 0 ? height - 1 - y : y);
            for (int x = 0; x < width && row + stride <= dib.size(); ++x) {
                const std::size_t at = row + static_cast<std::size_t>(x) * bytesPerPixel;
                rgb += {dib[at + 2], dib[at + 1], dib[at]};
            }
        }
        return rgb;
    }

    std::vector<XWindow> Icons()
    {
        std::vector<XWindow> icons;
        for (const XWindow& w : x_.Windows())
            if (w.instance == "explorer.exe" && w.parent != x_.Root() && w.mapped && w.width > 1)
                icons.push_back(w);
        return icons;
    }

    XWindow WaitForIcons(std::size_t count = 1)
    {
        EXPECT_TRUE(WaitUntil([&] { return Icons().size() == count; }, 20s)) << "the icon did not dock";
        const auto icons = Icons();
        return icons.empty() ? XWindow{} : icons.back();
    }

    // Maps and unmaps so far are no news to WaitUntilStarted.
    void ForgetMaps() { x_.TakeMapEvents(); }

    // The icon of the zorvend just started, once the overlay it shows when
    // its loop starts has come and gone (the first overlay mapped and
    // unmapped since the fixture began or ForgetMaps): while that one is
    // up, Alt+P may arrive after a drag on it and bring a second overlay.
    XWindow WaitUntilStarted()
    {
        const XWindow icon = WaitForIcons();
        XDisplay::ShowSeen seen;
        EXPECT_TRUE(WaitUntil([&] { return x_.ShownAndHidden("Form4", seen); }, 20s))
            << "the overlay of the start did not come and go;" << MappedWindows();
        return icon;
    }

    std::optional<XWindow> Overlay()
    {
        return x_.Find("zorvend.exe", [](const XWindow& w) { return w.name == "Form4"; });
    }

    bool WaitOverlay(bool up)
    {
        return WaitUntil([&] {
            const auto overlay = Overlay();
            return overlay && overlay->mapped == up;
        }, 5s);
    }

    std::optional<XWindow> Window(const std::string& name)
    {
        return x_.Find("zorvend.exe", [&](const XWindow& w) { return w.mapped && w.name == name; });
    }

    // The icon's balloon: a pop-up that Wine's shell draws by the icon,
    // taller than the icon's one-line tooltip.
    std::optional<XWindow> Balloon()
    {
        return x_.Find("explorer.exe", [&](const XWindow& w) {
            return w.mapped && w.overrideRedirect && w.name.empty() && w.parent == x_.Root() && w.width > 100 &&
                w.height >= 40;
        });
    }

    // The tray menu: a small pop-up of the program.
    std::optional<XWindow> Menu()
    {
        return x_.Find("zorvend.exe", [](const XWindow& w) {
            return w.mapped && w.overrideRedirect && w.name != "Form4" && w.height > 10 && w.height < 200;
        });
    }

    CommandResult Xdotool(std::vector<std::string> args) { return test::Xdotool(xvfb_, std::move(args)); }

    void ClickAt(std::int32_t x, std::int32_t y, const std::string& button)
    {
        auto args = XdotoolMoveTo(x, y);
        args.insert(args.end(), {"click", button});
        Xdotool(args);
    }

    // Alt+P reaches Wine only while one of its windows has the X focus.
    void PressAltP(const XWindow& icon)
    {
        Xdotool({"windowfocus", "--sync", std::to_string(icon.id), "key", "alt+p"});
    }

    // Drags with the left button; returns when the button is released.
    void Drag(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        auto args = XdotoolMoveTo(x1, y1);
        args.insert(args.end(), {"mousedown", "1"});
        for (const std::string& a : XdotoolMoveTo((x1 + x2) / 2, (y1 + y2) / 2))
            args.push_back(a);
        for (const std::string& a : XdotoolMoveTo(x2, y2))
            args.push_back(a);
        args.insert(args.end(), {"mouseup", "1"});
        Xdotool(args);
    }

    std::vector<fs::path> Shots() { return Shots(shots_); }
    std::vector<fs::path> Shots(const fs::path& directory)
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(directory))
            if (entry.path().extension() == ".jpg" && entry.file_size() > 0)
                files.push_back(entry.path());
        return files;
    }

    // Alt+P and a drag: one more screenshot in `dir`.
    void TakeScreenshot(const XWindow& icon, const fs::path& dir)
    {
        const std::size_t before = Shots(dir).size();
        PressAltP(icon);
        ASSERT_TRUE(WaitOverlay(true)) << "Alt+P did not bring the overlay up";
        Drag(200, 150, 264, 182);
        EXPECT_TRUE(WaitUntil([&] { return Shots(dir).size() == before + 1; })) << "no screenshot in " << dir;
        EXPECT_TRUE(WaitOverlay(false)) << "the capture hides the overlay";
    }

    // "Выход" from the icon's menu.
    void ExitThroughTheMenu(const XWindow& icon)
    {
        std::optional<XWindow> menu;
        ClickAt(icon.x + icon.width / 2, icon.y + icon.height / 2, "3");
        WaitUntil([&] { return (menu = Menu()).has_value(); });
        ASSERT_TRUE(menu) << "the right button did not open the menu;" << MappedWindows();
        ClickAt(menu->x + menu->width / 2, menu->y + menu->height * 3 / 4, "1"); // the second item
    }

    // For failure messages: what is on the screen.
    std::string MappedWindows()
    {
        std::string windows = " mapped:";
        for (const XWindow& w : x_.Windows())
            if (w.mapped && w.parent == x_.Root())
                windows += " [" + w.instance + " \"" + w.name + "\" " + std::to_string(w.width) + "x" +
                           std::to_string(w.height) + (w.overrideRedirect ? " override" : "") + "]";
        return windows;
    }

    // An override-redirect window under every other one. Its place in the
    // stack matters: the overlay's window was made before it, and Wine does
    // not raise a window it shows while a topmost window of another program
    // is up (the icon's tooltip, for one).
    void ShowPicture(const ScreenPicture& picture)
    {
        connection_ = xcb_connect(xvfb_.Display().c_str(), nullptr);
        picture_ = std::make_unique<PictureWindow>(connection_, xcb_setup_roots_iterator(xcb_get_setup(connection_)).data,
                                                   picture);
        picture_->Lower();
    }

    Xvfb xvfb_;
    XDisplay x_;
    fs::path work_;
    fs::path shots_;
    std::optional<ChildProcess> trayer_;
    xcb_connection_t* connection_ = nullptr;
    std::unique_ptr<PictureWindow> picture_;
    std::vector<ChildProcess> zorvend_;
};

TEST_F(WineProgram, IconHotkeyDragAndExit)
{
    ChildProcess& zorvend = StartZorvend();
    // Up when the loop starts, hidden by the first tick.
    const XWindow icon = WaitUntilStarted();

    // Resting on the icon shows the tooltip it was added with, a pop-up that
    // Wine's shell draws; its text cannot be read from X, only its window.
    std::optional<XWindow> tooltip;
    Xdotool(XdotoolMoveTo(icon.x + icon.width / 2, icon.y + icon.height / 2));
    WaitUntil([&] {
        return (tooltip = x_.Find("explorer.exe", [&](const XWindow& w) {
            return w.mapped && w.overrideRedirect && w.parent == x_.Root() && w.width > 20 && w.height < 40;
        })).has_value();
    });
    EXPECT_TRUE(tooltip) << "no tooltip;" << MappedWindows();
    EXPECT_EQ(Probe({"tooltips"}), std::vector<std::string>{"Зорвенд"});

    ShowPicture(TwoColours);
    PressAltP(icon);
    ASSERT_TRUE(WaitOverlay(true)) << "Alt+P did not bring the overlay up";
    Drag(200, 150, 264, 182);
    WaitUntil([&] { return !Shots().empty(); });
    ASSERT_EQ(Shots().size(), 1u) << "no screenshot written";
    EXPECT_TRUE(WaitOverlay(false)) << "the capture hides the overlay";

    const fs::path shot = Shots().front();
    // Russian regional settings: 14.12.2025(9.05.07).jpg, with or without
    // the hour's leading zero.
    EXPECT_TRUE(std::regex_match(shot.filename().string(), std::regex(R"(\d\d\.\d\d\.\d{4}\(\d{1,2}\.\d\d\.\d\d\)\.jpg)")))
        << shot.filename();
    const DecodedImage image = DecodeFile(shot);
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 32);
    // Inside the selection nothing of the white tint or the frame shows.
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{24, 16}, std::pair{40, 16}, std::pair{59, 27}})
        EXPECT_TRUE(NearColour(PixelAt(image, x, y), TwoColours(200 + x, 150 + y), 24))
            << "pixel " << x << "," << y << " is " << std::hex << PixelAt(image, x, y);

    ExitThroughTheMenu(icon);
    EXPECT_TRUE(ExitedWith(zorvend.Wait(10s), 0));
    EXPECT_TRUE(WaitUntil([&] { return Icons().empty(); })) << "the icon stayed";
}

TEST_F(WineProgram, SecondInstanceGetsTheHotkeyBox)
{
    StartZorvend();
    WaitForIcons(1);
    ChildProcess& second = StartZorvend();
    std::optional<XWindow> box;
    ASSERT_TRUE(WaitUntil([&] { return (box = Window("Зорвенд v1.0")).has_value(); }, 20s))
        << "no box for the hotkey held by the first instance";
    EXPECT_EQ(Icons().size(), 2u) << "the icon is there while the box is up";

    // Owned by the application window, so it has no taskbar button of its
    // own; "OK" closes it.
    EXPECT_EQ(Probe({"box", "Зорвенд v1.0"}),
              (std::vector<std::string>{"ZorvendApplication", "Unable to assign Alt-P as hotkey."}));
    EXPECT_TRUE(WaitUntil([&] { return !Window("Зорвенд v1.0"); })) << "the box did not close;" << MappedWindows();
    EXPECT_TRUE(second.Running());
}

TEST_F(WineProgram, ClosingTheOverlayEndsTheProgram)
{
    ChildProcess& zorvend = StartZorvend();
    const XWindow icon = WaitUntilStarted();
    PressAltP(icon);
    ASSERT_TRUE(WaitOverlay(true));
    // What a window manager sends for the close button: WM_CLOSE to the
    // overlay, which ends the program; the icon goes with the clean-up.
    x_.SendDeleteWindow(Overlay()->id);
    EXPECT_TRUE(ExitedWith(zorvend.Wait(10s), 0));
    EXPECT_TRUE(WaitUntil([&] { return Icons().empty(); })) << "the icon stayed";
    EXPECT_TRUE(Shots().empty());
}

// A fine picture, different in every pixel's neighbourhood, so that a
// shot off by one pixel or one pixel short cannot match; never white or
// black, the overlay's own colours.
std::uint32_t Detail(std::int32_t x, std::int32_t y)
{
    return 0x202020u + (static_cast<std::uint32_t>(x * 37 ^ y * 91 ^ x * y) & 0x9F9F9Fu);
}

// The display at 150 % and 200 % (the prefix's LogPixels, which Wine reads
// when a program starts): the overlay still covers the screen pixel for
// pixel and a drag between odd pixels writes exactly that rectangle. Wine 8
// scales no program, aware or not (it makes every process per-monitor aware
// unless HKCU\Control Panel\Desktop\DpiScalingVer is set, and even then
// leaves an unaware program's metrics and windows unscaled), so this guards
// the program's own units; the resource test checks that the manifest
// declares the awareness.
class WineProgramScaled : public WineProgram, public testing::WithParamInterface<int> {
protected:
    void SetUp() override { SetLogPixels(std::to_string(GetParam())); }
    void TearDown() override { SetLogPixels(""); }

    // An empty value takes the setting out: the prefix's default, 96.
    void SetLogPixels(const std::string& dpi)
    {
        std::vector<std::string> command{"wine", "reg", dpi.empty() ? "delete" : "add",
                                         "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/f"};
        if (!dpi.empty())
            command.insert(command.end(), {"/t", "REG_DWORD", "/d", dpi});
        const CommandResult result = RunCommand(command, WineEnvironment(), 60s);
        ASSERT_EQ(result.exitCode, 0) << "wine reg " << command[2] << ": " << result.output;
    }
};

TEST_P(WineProgramScaled, OverlayCoversTheScreenAndADragCapturesItsPhysicalRectangle)
{
    ChildProcess& zorvend = StartZorvend();
    const XWindow icon = WaitUntilStarted();
    ShowPicture(Detail);
    PressAltP(icon);
    ASSERT_TRUE(WaitOverlay(true)) << "Alt+P did not bring the overlay up";
    const XWindow overlay = *Overlay();
    EXPECT_EQ(overlay.x, 0);
    EXPECT_EQ(overlay.y, 0);
    EXPECT_EQ(overlay.width, 1400);
    EXPECT_EQ(overlay.height, 900);

    Drag(301, 251, 1102, 853);
    WaitUntil([&] { return !Shots().empty(); });
    ASSERT_EQ(Shots().size(), 1u) << "no screenshot written";
    ASSERT_TRUE(WaitOverlay(false)) << "the capture hides the overlay once the file is written;" << MappedWindows()
                                    << (zorvend.Running() ? "; zorvend runs" : "; zorvend ended");
    std::ifstream in(Shots().front(), std::ios::binary);
    const std::vector<std::uint8_t> shot{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::uint8_t> expected;
    for (int y = 251; y < 853; ++y)
        for (int x = 301; x < 1102; ++x)
            for (const int shift : {16, 8, 0})
                expected.push_back(static_cast<std::uint8_t>(Detail(x, y) >> shift));
    const DecodedImage image = DecodeJpeg(shot);
    ASSERT_EQ(image.width, 801);
    ASSERT_EQ(image.height, 602);
    EXPECT_TRUE(shot == EncodeRgbReference(801, 602, expected.data()))
        << "the shot is not the screen's (301, 251)-(1102, 853)";
}

INSTANTIATE_TEST_SUITE_P(LogPixels, WineProgramScaled, testing::Values(144, 192),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// A capture that cannot be saved shows the icon's balloon and leaves the
// overlay up as a trigger leaves it: the same drag, once there is room, saves.
TEST_F(WineProgram, FailedCaptureShowsBalloonAndTheSameDragAgainSaves)
{
    if (!CanMountSmallFileSystem())
        GTEST_SKIP() << "mounting the small file system needs root";
    zorvend_.emplace_back(OnSmallFileSystem(shots_, {"wine", (Unpacked() / "zorvend.exe").string()}), WineEnvironment());
    const fs::path shots = SmallFileSystemOf(zorvend_.back().Pid(), shots_);
    const XWindow icon = WaitUntilStarted();
    FillUp(shots);
    PressAltP(icon);
    ASSERT_TRUE(WaitOverlay(true)) << "Alt+P did not bring the overlay up";
    Drag(150, 120, 1100, 700);
    const bool balloon = WaitUntil([&] { return Balloon().has_value(); });
    EXPECT_TRUE(balloon) << "no balloon;" << MappedWindows();
    EXPECT_TRUE(Overlay()->mapped) << "the overlay went away";
    EXPECT_TRUE(Shots(shots).empty());

    fs::remove(shots / "filler");
    Drag(300, 250, 700, 550); // inside the rectangle that failed
    WaitUntil([&] { return !Shots(shots).empty(); });
    ASSERT_EQ(Shots(shots).size(), 1u) << "the drag inside the failed rectangle wrote nothing";
    EXPECT_TRUE(WaitOverlay(false));
    const DecodedImage image = DecodeFile(Shots(shots).front());
    EXPECT_EQ(image.width, 400);
    EXPECT_EQ(image.height, 300);
}

// With --copy, a click (an empty file) leaves the clipboard as it was, and a
// drag makes the screenshot its content as CF_DIB and "PNG", both with the
// file's pixels, for programs that paste; still there after Zorvend ends,
// and gone once another program copies.
TEST_F(WineProgram, CopyPutsTheShotOnTheClipboardAsABitmapAndAPng)
{
    ChildProcess& zorvend = StartZorvend({}, {"--copy"});
    const XWindow icon = WaitUntilStarted();
    // Once Wine's desktop is up: its clipboard manager takes over the X
    // clipboard as it starts, and what was copied before is gone.
    ASSERT_EQ(RunWine({Built("tests/clipboard_client.exe"), "put", "old text"}), 0);
    ReadClipboard();
    ASSERT_EQ(ClipboardFile("text.txt"), "old text");
    ShowPicture(TwoColours);
    PressAltP(icon);
    ASSERT_TRUE(WaitOverlay(true)) << "Alt+P did not bring the overlay up";
    ClickAt(300, 300, "1");
    ASSERT_TRUE(WaitOverlay(false));
    ReadClipboard();
    EXPECT_EQ(ClipboardFile("text.txt"), "old text") << "a click's empty file went to the clipboard";

    TakeScreenshot(icon, shots_);
    ASSERT_EQ(Shots().size(), 1u);
    const std::string pixels =
        RunCommand({"sh", "-c", "djpeg -pnm \"$0\" | convert ppm:- rgb:-", Shots().front().string()}).output;
    ASSERT_EQ(pixels.size(), 64u * 32u * 3u);
    const auto expectTheShotOnTheClipboard = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::vector<std::string> formats = ReadClipboard();
        EXPECT_NE(std::find(formats.begin(), formats.end(), "8"), formats.end()) << "no CF_DIB";
        EXPECT_NE(std::find(formats.begin(), formats.end(), "PNG"), formats.end()) << "no PNG";
        int width = 0, height = 0;
        EXPECT_TRUE(DibPixels(ClipboardFile("dib.bin"), width, height) == pixels) << "the bitmap's pixels";
        EXPECT_EQ(width, 64);
        EXPECT_EQ(height, 32);
        const std::string png =
            RunCommand({"convert", "png:" + (work_ / "clipboard" / "png.bin").string(), "rgb:-"}).output;
        EXPECT_TRUE(png == pixels) << "the PNG's pixels";
        EXPECT_TRUE(ClipboardFile("text.txt").empty());
    };
    expectTheShotOnTheClipboard("while Zorvend runs");

    ExitThroughTheMenu(icon);
    EXPECT_TRUE(ExitedWith(zorvend.Wait(10s), 0));
    expectTheShotOnTheClipboard("after Zorvend ended");
    ASSERT_EQ(RunWine({Built("tests/clipboard_client.exe"), "put", "new text"}), 0);
    const std::vector<std::string> formats = ReadClipboard();
    EXPECT_EQ(std::find(formats.begin(), formats.end(), "PNG"), formats.end());
    EXPECT_EQ(ClipboardFile("text.txt"), "new text");
}

// When the user signs out, Windows may end the process as soon as it has
// answered WM_ENDSESSION: Zorvend leaves before answering, its icon gone.
TEST_F(WineProgram, EndsBeforeAnsweringTheSessionsEnd)
{
    ChildProcess& zorvend = StartZorvend();
    WaitForIcons();
    EXPECT_EQ(Probe({"end-session"}), (std::vector<std::string>{"consent 1", "left without answering"}));
    EXPECT_TRUE(ExitedWith(zorvend.Wait(10s), 0));
    EXPECT_TRUE(WaitUntil([&] { return Icons().empty(); })) << "the icon stayed";
}

// Started maximized (Wine's start /max), every show of the overlay is.
TEST_F(WineProgram, StartedMaximizedShowsTheOverlayMaximized)
{
    StartZorvend({"start", "/max", "/unix"});
    const XWindow icon = WaitUntilStarted();
    EXPECT_EQ(Probe({"state", "Form4"}), std::vector<std::string>{"hidden maximized"});
    PressAltP(icon);
    ASSERT_TRUE(WaitOverlay(true));
    EXPECT_EQ(Probe({"state", "Form4"}), std::vector<std::string>{"visible maximized"});
}

// A shell that will not take the icon stops the start: the "Application
// Error" box says why, and the program ends with exit code 1.
TEST_F(WineProgram, AShellThatRefusesTheIconEndsTheStart)
{
    const fs::path said = work_ / "shell.txt";
    ChildProcess shell({"sh", "-c", "exec wine \"$1\" refuse-icons 120 >\"$0\" 2>/dev/null", said.string(),
                        Built("tests/window_probe.exe")},
                       WineEnvironment());
    ASSERT_TRUE(WaitUntil([&] { return !Lines(said).empty(); }, 60s));
    ASSERT_EQ(Lines(said), std::vector<std::string>{"ready"});

    ChildProcess& zorvend = StartZorvend();
    ASSERT_TRUE(WaitUntil([&] { return Window("Application Error").has_value(); }, 20s)) << MappedWindows();
    EXPECT_EQ(Probe({"box", "Application Error"}),
              (std::vector<std::string>{"(no owner)", "Cannot create shell notification icon."}));
    EXPECT_TRUE(ExitedWith(zorvend.Wait(10s), 1));
    EXPECT_TRUE(Icons().empty());
}

// Every file under `dir`, by its path relative to it.
std::set<std::string> FilesUnder(const fs::path& dir)
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), dir).string());
    return files;
}

std::vector<std::uint8_t> Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::set<std::string> kLicences{"licenses/libjpeg-turbo/LICENSE.md", "licenses/libjpeg-turbo/README.ijg",
                                      "licenses/mingw-w64/copyright.txt", "licenses/gcc/copyright.txt"};

// The portable download: the program as built (every test here runs the
// zip's copy), a README for Windows readers and the licence texts.
TEST_F(WineProgram, ZipHoldsTheProgramItsReadmeAndTheLicences)
{
    std::set<std::string> expected{"zorvend.exe", "README.txt"};
    expected.insert(kLicences.begin(), kLicences.end());
    EXPECT_EQ(FilesUnder(Unpacked()), expected);
    EXPECT_EQ(Bytes(Unpacked() / "zorvend.exe"), Bytes(Built("src/app/zorvend.exe")));
    for (const std::string& licence : kLicences)
        EXPECT_GT(fs::file_size(Unpacked() / licence), 1000u) << licence;

    const std::vector<std::uint8_t> readme = Bytes(Unpacked() / "README.txt");
    const std::string text(readme.begin(), readme.end());
    for (const char* says : {"Alt+P", "Pictures", "shell:startup", "/S", "Start in", "--copy", kPackage.c_str()})
        EXPECT_NE(text.find(says), std::string::npos) << says;
    // Windows line ends throughout.
    std::size_t lines = 0, windowsLines = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            ++lines;
            windowsLines += i > 0 && text[i - 1] == '\r';
        }
    EXPECT_GT(lines, 10u);
    EXPECT_EQ(windowsLines, lines);
    EXPECT_EQ(Probe({"version", WindowsPath(Unpacked() / "zorvend.exe")}),
              (std::vector<std::string>{"1.0.0.0", "1.0.0.0"}));
}

// The Windows user's folders in the prefix, as Wine links them.
struct UserFolders {
    UserFolders()
    {
        const fs::path users = fs::path(Env("WINEPREFIX")) / "drive_c/users";
        for (const auto& entry : fs::directory_iterator(users))
            if (entry.path().filename() != "Public")
                home = entry.path();
        pictures = fs::canonical(home / "Pictures");
        programs = home / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs";
        installed = home / "AppData/Local/Programs/Zorvend";
    }

    fs::path home, pictures, programs, installed;
};

// The installer, as a user runs it silently: Zorvend for this user alone, a
// Start menu entry and a sign-in start that both start it in the Pictures
// folder, where its screenshots then go; the uninstaller ends a running
// copy and takes away all the installer added, the screenshots left.
TEST_F(WineProgram, InstallerAddsZorvendForTheUserAndTakesItAwayAgain)
{
    const UserFolders folders;
    ASSERT_NE(fs::canonical(folders.pictures), fs::canonical(Env("HOME"))) << "Pictures would be the real home";
    const std::string setup = Built("packages/" + kPackage + "-setup.exe");
    EXPECT_EQ(Probe({"version", WindowsPath(setup)}), (std::vector<std::string>{"1.0.0", "1.0.0"}));
    const std::string uninstallKey = R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorvend)";

    ASSERT_EQ(RunWine({setup, "/S"}), 0);
    std::set<std::string> files{"zorvend.exe", "README.txt", "uninstall.exe"};
    files.insert(kLicences.begin(), kLicences.end());
    EXPECT_EQ(FilesUnder(folders.installed), files);
    EXPECT_EQ(Bytes(folders.installed / "zorvend.exe"), Bytes(Built("src/app/zorvend.exe")));
    const fs::path menuEntry = folders.programs / "Зорвенд.lnk";
    // Wine spells the Startup folder "StartUp".
    const fs::path signInStart = folders.programs / "StartUp" / "Зорвенд.lnk";
    EXPECT_TRUE(fs::exists(menuEntry));
    EXPECT_TRUE(fs::exists(signInStart));
    const fs::path registry = work_ / "registry.txt";
    EXPECT_EQ(RunWine({"reg", "query", uninstallKey, "/v", "DisplayVersion"}, registry), 0);
    const std::vector<std::uint8_t> answer = Bytes(registry);
    EXPECT_NE(std::string(answer.begin(), answer.end()).find("1.0.0"), std::string::npos);

    const std::vector<fs::path> earlierShots = Shots(folders.pictures);
    // Started from the Start menu, it runs in the Pictures folder.
    ForgetMaps();
    RunWine({"start", "/unix", menuEntry.string()});
    XWindow icon = WaitUntilStarted();
    TakeScreenshot(icon, folders.pictures);
    ExitThroughTheMenu(icon);
    ASSERT_TRUE(WaitUntil([&] { return Icons().empty(); })) << "it did not end";

    // Signing in runs the Startup folder's shortcuts (Wine's wineboot does it
    // as Windows does at sign-in): the same folder.
    ForgetMaps();
    RunWine({"wineboot"});
    icon = WaitUntilStarted();
    TakeScreenshot(icon, folders.pictures);
    const std::set<fs::path> shots = [&] {
        const std::vector<fs::path> now = Shots(folders.pictures);
        return std::set<fs::path>(now.begin(), now.end());
    }();
    EXPECT_EQ(shots.size(), earlierShots.size() + 2);

    // The uninstaller runs on from a copy of itself: what it removes goes a
    // moment after it returns.
    EXPECT_EQ(RunWine({WindowsPath(folders.installed / "uninstall.exe"), "/S"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(folders.installed); }, 60s)) << "still installed";
    EXPECT_TRUE(WaitUntil([&] { return Icons().empty(); })) << "the running copy did not end";
    EXPECT_FALSE(fs::exists(menuEntry));
    EXPECT_FALSE(fs::exists(signInStart));
    EXPECT_NE(RunWine({"reg", "query", uninstallKey}), 0);
    const std::vector<fs::path> left = Shots(folders.pictures);
    EXPECT_EQ(std::set<fs::path>(left.begin(), left.end()), shots);
    for (const fs::path& shot : shots)
        if (std::find(earlierShots.begin(), earlierShots.end(), shot) == earlierShots.end())
            fs::remove(shot);
}

// The time from the release of the button to the finished file for a
// 1280 x 800 selection: a measurement, not a check, run by
// bench/run_wine_capture_bench.sh.
TEST_F(WineProgram, DISABLED_ReleaseToFileTime)
{
    StartZorvend();
    const XWindow icon = WaitUntilStarted();
    ShowPicture([](std::int32_t x, std::int32_t y) { return static_cast<std::uint32_t>(x * 7 ^ y * 13) & 0xFFFFFF; });
    std::vector<double> milliseconds;
    for (std::size_t round = 1; round <= 7; ++round) {
        PressAltP(icon);
        ASSERT_TRUE(WaitOverlay(true));
        auto args = XdotoolMoveTo(50, 50);
        args.insert(args.end(), {"mousedown", "1"});
        for (const std::string& a : XdotoolMoveTo(1330, 850))
            args.push_back(a);
        Xdotool(args);
        const auto released = std::chrono::steady_clock::now();
        Xdotool({"mouseup", "1"});
        ASSERT_TRUE(WaitUntil([&] { return Shots().size() == round; }, 30s));
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - released).count());
        ASSERT_TRUE(WaitOverlay(false));
        // Names carry seconds; the next shot gets a name of its own.
        std::this_thread::sleep_for(1s);
    }
    const DecodedImage image = DecodeFile(Shots().front());
    EXPECT_EQ(image.width, 1280);
    EXPECT_EQ(image.height, 800);
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("release to file, 1280 x 800 under Wine: median %.0f ms, min %.0f ms, max %.0f ms (%zu runs)\n",
                milliseconds[milliseconds.size() / 2], milliseconds.front(), milliseconds.back(), milliseconds.size());
}

} // namespace
} // namespace zorvend::test
