// The frozen frame's picture on GNOME: one frame of Mutter's screen cast once screenshots are allowed, else the Screenshot portal.

#pragma once

#include "platform/portal/desktop_picture.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <memory>
#include <set>

class QDBusMessage;

namespace zorvend {

class ScreenshotPortal;

// Pictures of the primary screen from GNOME's own screen cast
// (org.gnome.Mutter.ScreenCast, open to programs outside a sandbox): a
// recording of the monitor without the pointer, started for one frame,
// which PipeWire delivers in physical pixels, and stopped. It takes some
// 200-300 ms where the Screenshot portal takes 1-2 s, and the Shell neither
// flashes nor holds the pointer meanwhile. The user's word on screenshots
// still rules: only while the desktop's permission store allows them to
// unsandboxed programs; otherwise, and when the screen cast fails, the
// Screenshot portal takes the picture (and asks, or refuses), and a failure
// is said in one line (through `say`), after which the portal takes them
// all.
class MutterScreenCast final : public QObject, public DesktopPictureSource {
    Q_OBJECT

public:
    MutterScreenCast(QDBusConnection bus, ScreenshotPortal& fallback, std::function<void(const QString&)> say);
    ~MutterScreenCast() override;

    // Whether Mutter's screen cast is on `bus`.
    static bool Offered(QDBusConnection& bus);

    void Take(std::function<void(const DesktopPicture&)> taken) override;

private slots:
    void OnPipeWireStreamAdded(const QDBusMessage& added);

private:
    struct Capture;
    // Calls `method` of Mutter's `object` and runs `next` with the reply's
    // arguments, or ends `capture` with the error.
    void Call(const std::shared_ptr<Capture>& capture, const QString& object, const QString& interface,
        const QString& method, const QVariantList& arguments, std::function<void(const QVariantList&)> next);
    // Stops the recording and hands the picture of `capture` on, or falls
    // back with `problem`.
    void Finish(const std::shared_ptr<Capture>& capture, const QImage& frame, const QString& problem);

    QDBusConnection bus_;
    ScreenshotPortal& fallback_;
    std::function<void(const QString&)> say_;
    bool failed_ = false;
    // The pictures on their way.
    std::set<std::shared_ptr<Capture>> captures_;
};

} // namespace zorvend
