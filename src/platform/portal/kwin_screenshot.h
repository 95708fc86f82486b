// The frozen frame's picture on KDE Plasma: KWin's own ScreenShot2, else the Screenshot portal.

#pragma once

#include "platform/portal/desktop_picture.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <memory>
#include <set>

namespace zorvend {

class ScreenshotPortal;

// Pictures of the primary screen from KWin's org.kde.KWin.ScreenShot2: in
// physical pixels, without the pointer, read from a pipe as KWin writes
// them. KWin grants the interface only to a program whose desktop entry
// names its executable by path and declares the interface. When KWin
// refuses or the picture cannot be had, the Screenshot portal takes it
// instead, and one line (through `say`) tells which route and why; once
// KWin has refused, it is not asked again.
class KWinScreenShot final : public QObject, public DesktopPictureSource {
public:
    KWinScreenShot(QDBusConnection bus, ScreenshotPortal& fallback, std::function<void(const QString&)> say);

    // Whether KWin offers ScreenShot2 on `bus`.
    static bool Offered(QDBusConnection& bus);

    void Take(std::function<void(const DesktopPicture&)> taken) override;

private:
    struct Capture;
    // Hands the picture of `capture` on, or falls back with `problem`.
    void Finish(const std::shared_ptr<Capture>& capture, const QString& problem);
    void Fall(const QString& why, std::function<void(const DesktopPicture&)> taken);

    QDBusConnection bus_;
    ScreenshotPortal& fallback_;
    std::function<void(const QString&)> say_;
    bool refused_ = false;
    // The pictures on their way.
    std::set<std::shared_ptr<Capture>> captures_;
};

} // namespace zorvend
