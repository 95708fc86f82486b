// The hide timer on Windows: SetTimer on a hidden window of its own, each WM_TIMER a tick.

#pragma once

#include "platform/windows/win32_window.h"
#include "tray/timer.h"

#include <chrono>
#include <functional>

namespace zorvend {

// A SetTimer timer (identifier 1) on a hidden window of its own; each
// WM_TIMER runs the tick.
class Win32Timer final : public Timer {
public:
    Win32Timer(std::chrono::milliseconds interval, std::function<void()> onTick);
    ~Win32Timer() override;
    Win32Timer(const Win32Timer&) = delete;
    Win32Timer& operator=(const Win32Timer&) = delete;

    // Throws "Not enough timers available" when the system has none left.
    void Start() override;
    void Stop() override;

private:
    HiddenWindow window_{L""};
    std::chrono::milliseconds interval_;
    bool running_ = false;
};

} // namespace zorvend
