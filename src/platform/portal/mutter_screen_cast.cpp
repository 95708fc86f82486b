// The frozen frame's picture on GNOME: one frame of Mutter's screen cast once screenshots are allowed, else the Screenshot portal.

#include "platform/portal/mutter_screen_cast.h"

#include "platform/portal/pipewire_frame.h"
#include "platform/portal/screenshot_permission.h"
#include "platform/portal/screenshot_portal.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVariantMap>

#include <exception>
#include <utility>

namespace zorvend {

namespace {

const QString kService = QStringLiteral("org.gnome.Mutter.ScreenCast");
const QString kSessionInterface = QStringLiteral("org.gnome.Mutter.ScreenCast.Session");
const QString kStreamInterface = QStringLiteral("org.gnome.Mutter.ScreenCast.Stream");
const QString kStreamAdded = QStringLiteral("PipeWireStreamAdded");
// Far longer than a frame takes on a loaded machine; a screen cast that
// gives none by then is not going to.
constexpr int kFrameDeadlineMs = 5000;

} // namespace

// One picture on its way: Mutter's session and stream, then PipeWire's frame.
struct MutterScreenCast::Capture {
    // The session's object path from CreateSession; it stays empty until Mutter answers, and
    // Finish and the destructor send Stop only when it is set.
    QString session;
    // The stream's object path from RecordMonitor; OnPipeWireStreamAdded matches the signal's
    // sender path against it.
    QString stream;
    QRect screen;
    // Set once the stream's PipeWire node is announced; while it is set, a repeated announcement
    // for the same stream is ignored.
    std::unique_ptr<PipeWireFrame> frame;
    // Each capture's own single-shot timer, started in Take. It bounds the whole chain, D-Bus
    // replies included, not only the frame.
    QTimer deadline;
    std::function<void(const DesktopPicture&)> taken;
};

MutterScreenCast::MutterScreenCast(
    QDBusConnection bus, ScreenshotPortal& fallback, std::function<void(const QString&)> say)
    : bus_(std::move(bus)), fallback_(fallback), say_(std::move(say))
{
}

// Captures still on their way when this object goes only have their open sessions stopped, by
// messages that wait for no reply; their `taken` is not run here.
MutterScreenCast::~MutterScreenCast()
{
    for (const auto& capture : captures_)
        if (!capture->session.isEmpty())
            bus_.send(QDBusMessage::createMethodCall(kService, capture->session, kSessionInterface,
                QStringLiteral("Stop")));
}

// Only checks that the service name is registered, not which interfaces it offers; a connection
// without a bus interface counts as not offered.
bool MutterScreenCast::Offered(QDBusConnection& bus)
{
    return bus.interface() && bus.interface()->isServiceRegistered(kService).value();
}

void MutterScreenCast::Take(std::function<void(const DesktopPicture&)> taken)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // `failed_` is never cleared, so after one failed screen cast every later picture goes
    // straight through the portal.
    if (failed_ || !screen || !ScreenshotsAllowed(bus_)) {
        fallback_.Take(std::move(taken));
        return;
    }
    auto capture = std::make_shared<Capture>();
    capture->screen = screen->geometry();
    capture->taken = std::move(taken);
    captures_.insert(capture);
    // Every callback holds only a weak pointer. Once Finish drops a capture from captures_, it is
    // freed, and its late replies, timer or frame find nothing and do nothing.
    const std::weak_ptr<Capture> weak = capture;
    capture->deadline.setSingleShot(true);
    QObject::connect(&capture->deadline, &QTimer::timeout, this, [this, weak] {
        if (const auto capture = weak.lock())
            Finish(capture, {}, QStringLiteral("no frame within %1 s").arg(kFrameDeadlineMs / 1000));
    });
    capture->deadline.start(kFrameDeadlineMs);

    // The monitor the frozen frame goes up on, by its connector's name.
    const QString connector = screen->name();
    // The chain runs CreateSession, then RecordMonitor on the primary screen's connector, then
    // Start. The frame itself arrives through PipeWireStreamAdded.
    Call(capture, QStringLiteral("/org/gnome/Mutter/ScreenCast"), kService, QStringLiteral("CreateSession"),
        {QVariantMap{}}, [this, weak, connector](const QVariantList& created) {
            const auto capture = weak.lock();
            if (!capture)
                return;
            capture->session = created.value(0).value<QDBusObjectPath>().path();
            Call(capture, capture->session, kSessionInterface, QStringLiteral("RecordMonitor"),
                {connector, QVariantMap{{QStringLiteral("cursor-mode"), 0u}}}, // hidden
                [this, weak](const QVariantList& recorded) {
                    const auto capture = weak.lock();
                    if (!capture)
                        return;
                    capture->stream = recorded.value(0).value<QDBusObjectPath>().path();
                    // The stream's signal is subscribed to before Start is called, so an
                    // announcement that follows Start is not missed.
                    bus_.connect(kService, capture->stream, kStreamInterface, kStreamAdded, this,
                        SLOT(OnPipeWireStreamAdded(QDBusMessage)));
                    // Start's reply carries nothing needed, but a failure still ends the capture
                    // through Call.
                    Call(capture, capture->session, kSessionInterface, QStringLiteral("Start"), {},
                        [](const QVariantList&) { });
                });
        });
}

// Sends asynchronously to the Mutter service and runs `next` only on a successful reply for a
// capture still pending. An error ends the capture with the method's name, e.g. "RecordMonitor:
// <message>".
void MutterScreenCast::Call(const std::shared_ptr<Capture>& capture, const QString& object,
    const QString& interface, const QString& method, const QVariantList& arguments,
    std::function<void(const QVariantList&)> next)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, object, interface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    const std::weak_ptr<Capture> weak = capture;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, weak, method, next = std::move(next)](QDBusPendingCallWatcher* answered) {
            answered->deleteLater();
            const auto capture = weak.lock();
            if (!capture)
                return;
            const QDBusMessage reply = answered->reply();
            if (reply.type() == QDBusMessage::ReplyMessage)
                next(reply.arguments());
            else
                Finish(capture, {}, method + QStringLiteral(": ") + reply.errorMessage());
        });
}

void MutterScreenCast::OnPipeWireStreamAdded(const QDBusMessage& added)
{
    for (const auto& capture : captures_) {
        if (capture->stream != added.path() || capture->frame)
            continue;
        try {
            // The signal's first argument is taken as the PipeWire node id to read one frame from.
            capture->frame = std::make_unique<PipeWireFrame>(added.arguments().value(0).toUInt());
        } catch (const std::exception& error) {
            // Finish erases this capture from captures_, which is being iterated, so the loop must
            // end at once.
            Finish(capture, {}, QString::fromLocal8Bit(error.what()));
            return;
        }
        const std::weak_ptr<Capture> weak = capture;
        capture->frame->OnFrame = [this, weak](const QImage& frame, const QString& problem) {
            if (const auto capture = weak.lock())
                Finish(capture, frame, problem);
        };
        return;
    }
}

void MutterScreenCast::Finish(const std::shared_ptr<Capture>& capture, const QImage& frame, const QString& problem)
{
    // Finish can be reached from the deadline, a failed call and the frame. Erase returning 0
    // means another path got here first, so each capture answers exactly once.
    if (captures_.erase(capture) == 0)
        return;
    capture->deadline.stop();
    if (!capture->stream.isEmpty())
        bus_.disconnect(kService, capture->stream, kStreamInterface, kStreamAdded, this,
            SLOT(OnPipeWireStreamAdded(QDBusMessage)));
    if (!capture->session.isEmpty())
        bus_.send(QDBusMessage::createMethodCall(kService, capture->session, kSessionInterface,
            QStringLiteral("Stop")));
    // This may run from the frame's own call: the stream goes after it.
    if (capture->frame)
        capture->frame.release()->deleteLater();
    auto taken = std::move(capture->taken);
    // A null frame without a problem also counts as a failure. The message then shows empty
    // parentheses.
    if (!problem.isEmpty() || frame.isNull()) {
        failed_ = true;
        say_(QStringLiteral("zorvend: no picture from GNOME's screen cast (") + problem +
            QStringLiteral("): taking it and the next ones through the Screenshot portal"));
        fallback_.Take(std::move(taken));
        return;
    }
    // The area is the primary screen's logical geometry as it was when Take was called.
    taken(DesktopPicture{frame, {}, capture->screen});
}

} // namespace zorvend
