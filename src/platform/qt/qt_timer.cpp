// The hide timer on Linux: a QTimer whose due tick a second start does not move.

#include "platform/qt/qt_timer.h"

#include <QTimer>

namespace zorvend {

QtTimer::QtTimer(std::chrono::milliseconds interval, std::function<void()> tick)
    : timer_(std::make_unique<QTimer>())
{
    timer_->setInterval(interval);
    QObject::connect(timer_.get(), &QTimer::timeout, [tick = std::move(tick)] { tick(); });
}

QtTimer::~QtTimer() = default;

void QtTimer::Start()
{
    // QTimer::start() restarts a running timer; a due tick must not move.
    if (!timer_->isActive())
        timer_->start();
}

void QtTimer::Stop()
{
    timer_->stop();
}

} // namespace zorvend
