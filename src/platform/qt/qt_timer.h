// The hide timer on Linux: a QTimer whose due tick a second start does not move.

#pragma once

#include "tray/timer.h"

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace zorvend {

class QtTimer : public Timer {
public:
    QtTimer(std::chrono::milliseconds interval, std::function<void()> tick);
    ~QtTimer() override;
    QtTimer(const QtTimer&) = delete;
    QtTimer& operator=(const QtTimer&) = delete;

    void Start() override;
    void Stop() override;

private:
    std::unique_ptr<QTimer> timer_;
};

} // namespace zorvend
