// The tray controller's hotkey, timer and icon on Windows, against the real window system (Wine).
#include "core/fixed_behaviour.h"
#include "platform/windows/win32_hotkey.h"
#include "platform/windows/win32_timer.h"
#include "platform/windows/win32_tray_icon.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <string>
#include <vector>

#include "platform/windows/windows_api.h"

#include <commctrl.h>

namespace zorvend {
namespace {

// Dispatches this thread's messages for `duration`.
void PumpFor(std::chrono::milliseconds duration)
{
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
}

template <typename Condition>
bool PumpUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        PumpFor(std::chrono::milliseconds(10));
    }
    return true;
}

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
    EXPECT_TRUE(PumpUntil([&] { return presses > 0; }));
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
    EXPECT_TRUE(PumpUntil([&] { return presses > 0; }));
    EXPECT_EQ(presses, 1);
}

TEST(Win32Timer, TicksOnlyWhileStarted)
{
    int ticks = 0;
    Win32Timer timer(kHideTickInterval, [&] { ++ticks; });
    PumpFor(kHideTickInterval * 2);
    EXPECT_EQ(ticks, 0);

    const auto started = std::chrono::steady_clock::now();
    timer.Start();
    timer.Start(); // keeps its phase
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 2; }));
    EXPECT_GE(std::chrono::steady_clock::now() - started, kHideTickInterval * 2 - std::chrono::milliseconds(20));

    timer.Stop();
    const int stoppedAt = ticks;
    PumpFor(kHideTickInterval * 3);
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
    EXPECT_TRUE(PumpUntil(
        [] {
            return BalloonTexts() ==
                std::vector<std::wstring>{L"Screenshot not saved: there is not enough space on the disk."};
        },
        std::chrono::seconds(20)));
    icon.SetVisible(false);
}

} // namespace
} // namespace zorvend
