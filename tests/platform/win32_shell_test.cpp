// The tray controller's hidden windows, hotkey, timer and boxes on Windows, under Wine.

// The tray controller's hidden windows, hotkey, timer and boxes on Windows,
// against the real window system (Wine).
#include "core/fixed_behaviour.h"
#include "platform/windows/win32_hotkey.h"
#include "platform/windows/win32_message_box.h"
#include "platform/windows/win32_timer.h"
#include "platform/windows/win32_tray_icon.h"
#include "support/win32_messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <string>
#include <vector>

#include "platform/windows/windows_api.h"

#include <commctrl.h>

namespace zorvend {
namespace {

using test::MessagePump;

TEST(Win32Hotkey, AltPIsHeldByOneWindowAtATime)
{
    HiddenWindow first(L"first"), second(L"second");
    int presses = 0;
    Win32Hotkey firstKey(first, [&] { ++presses; });
    Win32Hotkey secondKey(second, [] {});

    ASSERT_TRUE(firstKey.Register());
    EXPECT_FALSE(secondKey.Register());
    firstKey.Unregister();
    EXPECT_TRUE(secondKey.Register());
    secondKey.Unregister();
    firstKey.Unregister(); // not registered: harmless

    PostMessageW(first.Handle(), WM_HOTKEY, Win32Hotkey::kId, MAKELPARAM(MOD_ALT, 'P'));
    EXPECT_TRUE(MessagePump().Until([&] { return presses > 0; }));
    EXPECT_EQ(presses, 1);
}

TEST(Win32Hotkey, OtherHotkeyIdentifiersAreNoPress)
{
    HiddenWindow window(L"hotkey");
    int presses = 0;
    Win32Hotkey hotkey(window, [&] { ++presses; });
    for (const int id : {0, 2, -1, 0x50})
        PostMessageW(window.Handle(), WM_HOTKEY, static_cast<WPARAM>(id), MAKELPARAM(MOD_ALT, 'P'));
    // Posted messages arrive in order: once this one is in, the others were handled.
    PostMessageW(window.Handle(), WM_HOTKEY, Win32Hotkey::kId, MAKELPARAM(MOD_ALT, 'P'));
    EXPECT_TRUE(MessagePump().Until([&] { return presses > 0; }));
    EXPECT_EQ(presses, 1);
}

TEST(Win32Timer, TicksOnlyWhileStarted)
{
    int ticks = 0;
    Win32Timer timer(kHideTickInterval, [&] { ++ticks; });
    MessagePump pump;
    pump.For(kHideTickInterval * 2);
    EXPECT_EQ(ticks, 0);

    const auto started = std::chrono::steady_clock::now();
    timer.Start();
    timer.Start(); // keeps its phase
    ASSERT_TRUE(pump.Until([&] { return ticks >= 2; }));
    EXPECT_GE(std::chrono::steady_clock::now() - started, kHideTickInterval * 2 - std::chrono::milliseconds(20));

    timer.Stop();
    const int stoppedAt = ticks;
    pump.For(kHideTickInterval * 3);
    EXPECT_EQ(ticks, stoppedAt);
}

// The texts of the balloons on the screen. The shell shows each as a
// balloon tooltip of its own, whose text (not its title) any program can read.
std::vector<std::wstring> BalloonTexts()
{
    std::vector<std::wstring> texts;
    EnumWindows(
        [](HWND window, LPARAM found) {
            wchar_t className[32] = L"";
            GetClassNameW(window, className, 32);
            if (std::wstring(className) == TOOLTIPS_CLASSW && IsWindowVisible(window) &&
                (GetWindowLongW(window, GWL_STYLE) & TTS_BALLOON)) {
                wchar_t text[300] = L"";
                DWORD_PTR length = 0;
                SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text),
                    SMTO_ABORTIFHUNG, 2000, &length);
                reinterpret_cast<std::vector<std::wstring>*>(found)->push_back(text);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

TEST(Win32TrayIcon, MessageIsABalloonOfTheIcon)
{
    Win32TrayIcon icon(
        LoadIconW(nullptr, IDI_APPLICATION), [] {}, [] {});
    icon.SetVisible(true);
    icon.ShowMessage(kNotSavedTitle, "Screenshot not saved: there is not enough space on the disk.");
    // The shell opens it after a moment.
    EXPECT_TRUE(MessagePump().Until(
        [] {
            return BalloonTexts() ==
                std::vector<std::wstring>{L"Screenshot not saved: there is not enough space on the disk."};
        },
        std::chrono::seconds(20)));
    icon.SetVisible(false);
}

TEST(HiddenWindow, ACloseRequestRunsItsHandlerAndNeverDestroysIt)
{
    HiddenWindow bare(L"bare"), handled(L"handled");
    int closes = 0;
    handled.On(WM_CLOSE, [&](WPARAM, LPARAM) {
        ++closes;
        return LRESULT{0};
    });
    SendMessageW(bare.Handle(), WM_CLOSE, 0, 0);
    SendMessageW(handled.Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(bare.Handle()));
    EXPECT_TRUE(IsWindow(handled.Handle()));
    EXPECT_EQ(closes, 1);
}

// A visible window of this thread, made the active one.
class ActiveWindow {
public:
    ActiveWindow()
        : window_(CreateWindowExW(0, L"STATIC", L"active", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr))
    {
        SetActiveWindow(window_);
    }
    ~ActiveWindow() { DestroyWindow(window_); }
    ActiveWindow(const ActiveWindow&) = delete;
    ActiveWindow& operator=(const ActiveWindow&) = delete;

    HWND Handle() const { return window_; }

private:
    HWND window_;
};

// The box of a failed hotkey (a task dialog) and the error box (a message
// box) alike: owned, so neither gets a taskbar button of its own.
TEST(Win32MessageBox, BelongsToTheActiveWindowElseToTheFallbackOwner)
{
    HiddenWindow application(L"");
    Win32MessageBox messages(application.Handle());
    for (const MessageIcon icon : {MessageIcon::None, MessageIcon::Error}) {
        SCOPED_TRACE(icon == MessageIcon::None ? "task dialog" : "error box");
        ASSERT_EQ(GetActiveWindow(), nullptr);
        {
            test::BoxCloser closer;
            messages.Show("Зорвенд v1.0", "nothing active", icon);
            ASSERT_EQ(closer.Boxes().size(), 1u);
            EXPECT_EQ(closer.Boxes()[0].caption, L"Зорвенд v1.0");
            EXPECT_EQ(closer.Boxes()[0].owner, application.Handle());
        }
        const ActiveWindow active;
        ASSERT_EQ(GetActiveWindow(), active.Handle());
        test::BoxCloser closer;
        messages.Show("Зорвенд v1.0", "a window active", icon);
        ASSERT_EQ(closer.Boxes().size(), 1u);
        EXPECT_EQ(closer.Boxes()[0].owner, active.Handle());
    }
}

} // namespace
} // namespace zorvend
