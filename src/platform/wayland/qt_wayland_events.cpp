// Zorvend's own Wayland connection run in Qt's loop: read when readable, flushed before it sleeps.

#include "platform/wayland/qt_wayland_events.h"

#include "platform/wayland/wayland_connection.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QThread>

#include <exception>

namespace zorvend {

QtWaylandEvents::QtWaylandEvents(WaylandConnection& connection)
    : connection_(connection), readable_(std::make_unique<QSocketNotifier>(connection.Fd(), QSocketNotifier::Read))
{
    QObject::connect(readable_.get(), &QSocketNotifier::activated, [this] { Run(&WaylandConnection::Dispatch); });
    aboutToBlock_ = QObject::connect(QAbstractEventDispatcher::instance(QThread::currentThread()),
        &QAbstractEventDispatcher::aboutToBlock, [this] { BeforeSleep(); });
    connection_.Flush();
}

QtWaylandEvents::~QtWaylandEvents()
{
    QObject::disconnect(aboutToBlock_);
}

void QtWaylandEvents::Run(void (WaylandConnection::*step)())
{
    try {
        (connection_.*step)();
    } catch (const std::exception&) {
        // The connection broke; OnBroken has been told. Nothing more to read.
        readable_->setEnabled(false);
        QObject::disconnect(aboutToBlock_);
    }
}

void QtWaylandEvents::BeforeSleep()
{
    Run(&WaylandConnection::Flush);
    // Their socket does not wake the loop for events already read.
    if (readable_->isEnabled() && connection_.EventsWaiting())
        QMetaObject::invokeMethod(
            readable_.get(), [this] { Run(&WaylandConnection::Dispatch); }, Qt::QueuedConnection);
}

} // namespace zorvend
