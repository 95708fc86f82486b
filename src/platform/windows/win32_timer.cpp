// The hide timer on Windows: SetTimer on a hidden window of its own, each WM_TIMER a tick.

#include "platform/windows/win32_timer.h"

#include "core/fixed_behaviour.h"

#include <stdexcept>

namespace zorvend {
namespace {

constexpr UINT_PTR kTimerId = 1;

} // namespace

Win32Timer::Win32Timer(std::chrono::milliseconds interval, std::function<void()> onTick) : interval_(interval)
{
    window_.On(WM_TIMER, [onTick = std::move(onTick)](WPARAM id, LPARAM) {
        if (id == kTimerId)
            onTick();
        return LRESULT{0};
    });
}

Win32Timer::~Win32Timer() { Stop(); }

void Win32Timer::Start()
{
    // SetTimer again on a running timer would restart its interval.
    if (running_)
        return;
    if (SetTimer(window_.Handle(), kTimerId, static_cast<UINT>(interval_.count()), nullptr) == 0)
        throw std::runtime_error(kNoTimerText);
    running_ = true;
}

void Win32Timer::Stop()
{
    if (running_)
        KillTimer(window_.Handle(), kTimerId);
    running_ = false;
}

} // namespace zorvend
