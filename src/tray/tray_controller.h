// The tray controller: Alt+P and the menu bring the overlay up or cancel; the hide tick; the exit.

#pragma once

#include "tray/hotkey.h"
#include "tray/message_box.h"
#include "tray/overlay_control.h"
#include "tray/timer.h"
#include "tray/tray_icon.h"

#include <functional>
#include <string>

namespace zorvend {

// The tray controller: the hotkey, the tray icon with its menu and the hide
// timer. Alt+P and "Сделать Скрин" bring the overlay up and invert
// OverlayArmed; the hide tick hides the overlay while OverlayArmed is false;
// "Выход" ends the program.
//
// The hide timer only runs while a tick is due, that is from the moment the
// overlay is up and disarmed until a tick finds nothing more to do, so an
// idle program never wakes up.
class TrayController {
public:
    // Adds the icon to the notification area; a failure there is a failure
    // of the program's start. `quit` asks the program to end.
    TrayController(OverlayControl& overlay, TrayIcon& trayIcon, Timer& hideTimer, Hotkey& hotkey,
                   MessageBox& messages, std::function<void()> quit);
    TrayController(const TrayController&) = delete;
    TrayController& operator=(const TrayController&) = delete;

    // Registers Alt+P, reports a failure and goes on without it, hides the overlay.
    void Start();
    // Removes the icon and unregisters the hotkey, whose result is ignored.
    void Stop();

    // A trigger, Alt+P or "Сделать Скрин": resets the frame, brings the
    // overlay up and inverts OverlayArmed.
    void OnTrigger();
    // "Выход": asks the program to end before anything can fail in Stop.
    void OnExit();
    void OnHideTick();
    // A finished capture hid the overlay. It also disarms, so the next
    // trigger starts a selection that stays up.
    void OnCaptureHidden();
    // A capture failed and the overlay stayed up; `notice` says why, and the
    // icon tells the user.
    void OnCaptureFailed(const std::string& notice);
    // Starts the hide timer when a tick is due. Call it after showing the
    // overlay from outside (the start of the loop).
    void UpdateHideTimer();

    bool OverlayArmed() const { return overlayArmed_; }

private:
    bool TickDue() const;

    OverlayControl& overlay_;
    TrayIcon& trayIcon_;
    Timer& hideTimer_;
    Hotkey& hotkey_;
    MessageBox& messages_;
    std::function<void()> quit_;
    bool overlayArmed_ = false;
};

} // namespace zorvend
