#pragma once

#include "core/fixed_behaviour.h"
#include "tray/hotkey.h"
#include "tray/message_box.h"
#include "tray/overlay_form.h"
#include "tray/timer.h"
#include "tray/tray_icon.h"

namespace zorvend {

inline constexpr int kHotkeyId = 1;

// The tray controller: the never-shown host of the hotkey, the tray icon
// with its menu and the timer. The hotkey and "Сделать Скрин" bring the
// overlay up and invert OverlayArmed; the timer hides the overlay while
// OverlayArmed is false; "Выход" ends the program.
//
// The timer only runs while a tick is due, that is from the moment the
// overlay is up and disarmed until a tick finds nothing more to do, so an
// idle program never wakes up.
class TForm5 {
public:
    // Creating the host adds the icon to the notification area; a failure
    // there is a failure of the program's start.
    TForm5(OverlayForm& form4, TrayIcon& trayIcon1, Timer& timer1, Hotkey& hotkey, MessageBox& messages);
    TForm5(const TForm5&) = delete;
    TForm5& operator=(const TForm5&) = delete;

    // Registers Alt+P, reports a failure and goes on without it, hides the overlay.
    void FormCreate();
    // Removes the icon and unregisters the hotkey, whose result is ignored.
    void FormClose();

    // Resets the frame, brings the overlay up and inverts OverlayArmed.
    void ArmTrigger();
    // A press of a registered hotkey; only identifier kHotkeyId is ours.
    void WMHotKey(int id);
    // "Сделать Скрин".
    void N1Click();
    // "Выход": asks the program to end before anything can fail in FormClose.
    void N2Click();
    void Timer1Timer();
    // A finished capture hid the overlay. It also disarms, so the next
    // trigger starts a selection that stays up.
    void CaptureHidden();
    // Starts the timer when a tick is due. Call it after showing the overlay
    // from outside (the start of the loop).
    void UpdateTimer();

    bool OverlayArmed() const { return overlayArmed_; }

private:
    bool TickDue() const;

    OverlayForm& form4_;
    TrayIcon& trayIcon1_;
    Timer& timer1_;
    Hotkey& hotkey_;
    MessageBox& messages_;
    bool overlayArmed_ = false;
};

} // namespace zorvend
