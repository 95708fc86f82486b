// The overlay's Win32 window under Wine: how each show comes up, the mouse capture at a release.

// The overlay's Win32 window with the overlay's logic and a faked screen and
// files, against the real window system (Wine): how each show comes up, and
// the mouse capture around a release.
#include "platform/windows/win32_overlay_window.h"

#include "overlay/overlay_fakes.h"
#include "support/win32_messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/windows/windows_api.h"

namespace zorvend {
namespace {

using test::FakeScreen;
using test::MemoryFiles;

// An overlay on a 400 x 300 display, its window made hidden.
struct Win32OverlayRig {
    explicit Win32OverlayRig(int startShowCommand = SW_SHOWDEFAULT)
        : overlay(window, CaptureServices{screen, namer, files, log})
    {
        window.SetStartState(startShowCommand);
        window.Create(overlay);
    }

    void Mouse(UINT message, int x, int y) { SendMessageW(window.Handle(), message, 0, MAKELPARAM(x, y)); }

    FakeScreen screen{400, 300};
    test::FallbackLocale locale;
    test::NoAlternateCalendar calendar;
    test::StoppedClock clock;
    ShotFileNamer namer{locale, calendar, clock};
    MemoryFiles files;
    test::RecordingLog log;
    Win32OverlayWindow window;
    SelectionOverlay overlay;
};

enum class WindowState { Normal, Minimized, Maximized };

WindowState StateOf(HWND window)
{
    if (IsIconic(window))
        return WindowState::Minimized;
    if (IsZoomed(window))
        return WindowState::Maximized;
    return WindowState::Normal;
}

std::string Name(WindowState state)
{
    switch (state) {
    case WindowState::Normal:
        return "normal";
    case WindowState::Minimized:
        return "minimized";
    case WindowState::Maximized:
        return "maximized";
    }
    return "?";
}

struct ShowCase {
    int startShowCommand;
    // What the user makes of the overlay while it is up the first time.
    std::optional<int> userCommand;
    WindowState first;
    WindowState later;
};

void PrintTo(const ShowCase& c, std::ostream* out)
{
    *out << "start " << c.startShowCommand << ", then " << (c.userCommand ? std::to_string(*c.userCommand) : "-");
}

class Win32OverlayShow : public testing::TestWithParam<ShowCase> { };

// Each show takes the state the window is in at that moment: the one the
// program was started in, until the user changes it.
TEST_P(Win32OverlayShow, ComesUpInTheStateTheWindowHasThen)
{
    const ShowCase& c = GetParam();
    Win32OverlayRig rig(c.startShowCommand);
    rig.overlay.SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(rig.window.Handle()));
    EXPECT_EQ(Name(StateOf(rig.window.Handle())), Name(c.first));
    if (c.userCommand)
        ShowWindow(rig.window.Handle(), *c.userCommand);
    rig.overlay.SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(rig.window.Handle()));

    for (int show = 0; show < 2; ++show) {
        rig.overlay.SetVisible(true);
        EXPECT_TRUE(IsWindowVisible(rig.window.Handle()));
        EXPECT_EQ(Name(StateOf(rig.window.Handle())), Name(c.later)) << "show " << show + 2;
        rig.overlay.SetVisible(false);
    }
}

std::string CommandName(int command)
{
    switch (command) {
    case SW_SHOWDEFAULT:
        return "Default";
    case SW_SHOWNORMAL:
        return "Normal";
    case SW_SHOWMINNOACTIVE:
        return "MinNoActive";
    case SW_SHOWMAXIMIZED:
        return "Maximized";
    case SW_SHOWMINIMIZED:
        return "Minimized";
    case SW_MINIMIZE:
        return "Minimize";
    case SW_RESTORE:
        return "Restore";
    }
    return std::to_string(command);
}

INSTANTIATE_TEST_SUITE_P(StartAndUser, Win32OverlayShow,
    testing::Values(ShowCase{SW_SHOWDEFAULT, std::nullopt, WindowState::Normal, WindowState::Normal},
        ShowCase{SW_SHOWNORMAL, SW_MINIMIZE, WindowState::Normal, WindowState::Minimized},
        ShowCase{SW_SHOWMINNOACTIVE, std::nullopt, WindowState::Minimized, WindowState::Minimized},
        ShowCase{SW_SHOWMINNOACTIVE, SW_RESTORE, WindowState::Minimized, WindowState::Normal},
        ShowCase{SW_SHOWMAXIMIZED, std::nullopt, WindowState::Maximized, WindowState::Maximized},
        ShowCase{SW_SHOWMAXIMIZED, SW_RESTORE, WindowState::Maximized, WindowState::Normal},
        // Other commands a starter may pass leave the window normal.
        ShowCase{SW_SHOWMINIMIZED, std::nullopt, WindowState::Normal, WindowState::Normal}),
    [](const testing::TestParamInfo<ShowCase>& info) {
        return "Started" + CommandName(info.param.startShowCommand) + "Then" +
            (info.param.userCommand ? CommandName(*info.param.userCommand) : std::string("Nothing"));
    });

// The left button's press takes the mouse; its release lets it go before the
// capture sequence runs, and still ends the selection the press began.
TEST(Win32OverlayWindow, LeftReleaseLetsTheMouseGoBeforeTheCapture)
{
    Win32OverlayRig rig;
    rig.overlay.SetVisible(true);
    std::optional<HWND> heldDuringGrab;
    rig.screen.onCopy = [&](const Rect&) { heldDuringGrab = GetCapture(); };

    rig.Mouse(WM_LBUTTONDOWN, 150, 120);
    EXPECT_EQ(GetCapture(), rig.window.Handle());
    rig.Mouse(WM_MOUSEMOVE, 190, 150);
    // Released inside the frame that follows the pointer: the release still
    // goes to the overlay, which the press captured.
    rig.Mouse(WM_LBUTTONUP, 189, 149);

    ASSERT_TRUE(heldDuringGrab.has_value()) << "no capture ran";
    EXPECT_EQ(*heldDuringGrab, nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(rig.files.files.size(), 1u);
    EXPECT_EQ(rig.overlay.MouseCapture(), std::nullopt);
}

} // namespace
} // namespace zorvend
