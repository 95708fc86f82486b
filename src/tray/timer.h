// The hide timer as the tray controller drives it: a repeating tick, started and stopped.

#pragma once

namespace zorvend {

// The hide timer: a repeating timer whose ticks run TrayController::OnHideTick
// every kHideTickInterval.
class Timer {
public:
    virtual ~Timer() = default;
    // Starts ticking; a running timer keeps its phase.
    virtual void Start() = 0;
    virtual void Stop() = 0;
};

} // namespace zorvend
