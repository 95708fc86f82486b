#include "tray/form5.h"

namespace zorvend {

TForm5::TForm5(OverlayForm& form4, TrayIcon& trayIcon1, Timer& timer1, Hotkey& hotkey, MessageBox& messages)
    : form4_(form4), trayIcon1_(trayIcon1), timer1_(timer1), hotkey_(hotkey), messages_(messages)
{
    trayIcon1_.SetVisible(true);
}

void TForm5::FormCreate()
{
    if (!hotkey_.Register())
        messages_.Show(kBoxCaption, kHotkeyFailedText, MessageIcon::None);
    form4_.SetVisible(false);
}

void TForm5::FormClose()
{
    trayIcon1_.SetVisible(false);
    hotkey_.Unregister();
}

void TForm5::ArmTrigger()
{
    form4_.ResetFrame();
    form4_.SetVisible(true);
    overlayArmed_ = !overlayArmed_;
    UpdateTimer();
}

void TForm5::WMHotKey(int id)
{
    if (id == kHotkeyId)
        ArmTrigger();
}

void TForm5::N1Click()
{
    ArmTrigger();
}

void TForm5::N2Click()
{
    form4_.Close();
    FormClose();
}

void TForm5::Timer1Timer()
{
    if (!overlayArmed_)
        form4_.SetVisible(false);
    // Stopping only after the hide means a hide that throws is tried again
    // on the next tick.
    if (!TickDue())
        timer1_.Stop();
}

void TForm5::CaptureHidden()
{
    overlayArmed_ = false;
}

void TForm5::UpdateTimer()
{
    if (TickDue())
        timer1_.Start();
}

bool TForm5::TickDue() const
{
    return form4_.Visible() && !overlayArmed_;
}

} // namespace zorvend
