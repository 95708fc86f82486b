#pragma once

namespace zorvend {

// A repeating timer whose ticks run TForm5::Timer1Timer every kHideTickInterval.
class Timer {
public:
    virtual ~Timer() = default;
    // Starts ticking; a running timer keeps its phase.
    virtual void Start() = 0;
    virtual void Stop() = 0;
};

} // namespace zorvend
