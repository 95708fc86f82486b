// The tray controller: Alt+P and the menu bring the overlay up or cancel; the hide tick; the exit.

#include "tray/tray_controller.h"

#include "core/fixed_behaviour.h"

#include <utility>

namespace zorvend {

TrayController::TrayController(OverlayControl& overlay, TrayIcon& trayIcon, Timer& hideTimer, Hotkey& hotkey,
                               MessageBox& messages, std::function<void()> quit)
    : overlay_(overlay),
      trayIcon_(trayIcon),
      hideTimer_(hideTimer),
      hotkey_(hotkey),
      messages_(messages),
      quit_(std::move(quit))
{
    trayIcon_.SetVisible(true);
}

void TrayController::Start()
{
    if (!hotkey_.Register())
        messages_.Show(kBoxCaption, kHotkeyFailedText, MessageIcon::None);
    overlay_.SetVisible(false);
}

void TrayController::Stop()
{
    trayIcon_.SetVisible(false);
    hotkey_.Unregister();
}

void TrayController::OnTrigger()
{
    overlay_.ResetFrame();
    overlay_.SetVisible(true);
    overlayArmed_ = !overlayArmed_;
    UpdateHideTimer();
}

void TrayController::OnExit()
{
    quit_();
    Stop();
}

void TrayController::OnHideTick()
{
    if (!overlayArmed_)
        overlay_.SetVisible(false);
    // Stopping only after the hide means a hide that throws is tried again
    // on the next tick.
    if (!TickDue())
        hideTimer_.Stop();
}

void TrayController::OnCaptureHidden()
{
    overlayArmed_ = false;
}

void TrayController::OnCaptureFailed(const std::string& notice)
{
    trayIcon_.ShowMessage(kNotSavedTitle, notice);
}

void TrayController::UpdateHideTimer()
{
    if (TickDue())
        hideTimer_.Start();
}

bool TrayController::TickDue() const
{
    return overlay_.Visible() && !overlayArmed_;
}

} // namespace zorvend
