// The tray controller's hotkey and timer on Windows, against the real window system (Wine).
#include "core/fixed_behaviour.h"
#include "platform/windows/win32_hotkey.h"
#include "platform/windows/win32_timer.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/windows/windows_api.h"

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

} // namespace
} // namespace zorvend
