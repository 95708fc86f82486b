// Zorvend's own Wayland connection run in Qt's loop: read when readable, flushed before it sleeps.

#pragma once

#include <QMetaObject>

#include <memory>

class QSocketNotifier;

namespace zorvend {

class WaylandConnection;

// Runs the events of Zorvend's own Wayland connection in Qt's loop: they are
// read and handled when the compositor sent some, or when a wait on a queue
// of its own read them, and what the handlers queued is painted and sent
// before the loop sleeps. A broken connection
// is left to the connection's OnBroken.
class QtWaylandEvents {
public:
    explicit QtWaylandEvents(WaylandConnection& connection);
    ~QtWaylandEvents();
    QtWaylandEvents(const QtWaylandEvents&) = delete;
    QtWaylandEvents& operator=(const QtWaylandEvents&) = delete;

private:
    void Run(void (WaylandConnection::*step)());
    // Paints and sends what is due; events that a wait on a queue of its own
    // read meanwhile are handled in the loop's next turn.
    void BeforeSleep();

    WaylandConnection& connection_;
    std::unique_ptr<QSocketNotifier> readable_;
    QMetaObject::Connection aboutToBlock_;
};

} // namespace zorvend
