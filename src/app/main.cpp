// The program: start-up in a fixed order, the loop, and the exit.
#include "app/error_box.h"
#include "core/shot_file_name.h"
#include "overlay/capture_log.h"
#include "overlay/form4.h"
#include "platform/linux/compositor_presence.h"
#include "platform/linux/posix_clock.h"
#include "platform/linux/posix_era_calendar.h"
#include "platform/linux/posix_locale_items.h"
#include "platform/linux/posix_output_files.h"
#include "platform/linux/posix_time_locale.h"
#include "platform/linux/qt_application.h"
#include "platform/linux/qt_message_box.h"
#include "platform/linux/qt_timer.h"
#include "platform/linux/qt_tray_icon.h"
#include "platform/linux/quit_signals.h"
#include "platform/linux/qt_overlay_window.h"
#include "platform/linux/xcb_hotkey.h"
#include "platform/linux/xcb_screen_source.h"
#include "tray/form5.h"

#include <cstdio>
#include <exception>
#include <optional>

namespace zorvend {
namespace {

// Form4 as the tray controller drives it. It is the main window: closing it
// asks the program to end and leaves the overlay as it is until then.
class MainOverlay : public OverlayForm {
public:
    MainOverlay(TForm4& form4, QtApplication& application) : form4_(form4), application_(application) {}
    void ResetFrame() override { form4_.ResetFrame(); }
    void SetVisible(bool visible) override { form4_.SetVisible(visible); }
    bool Visible() const override { return form4_.Visible(); }
    void Close() override { application_.Quit(); }

private:
    TForm4& form4_;
    QtApplication& application_;
};

// The windows and components of a running program, created in the order of
// the members and destroyed in the reverse one.
class Program {
public:
    Program(QtApplication& application, MessageBox& messages)
        : application_(application),
          messages_(messages),
          screen_(application.Connection(), DisplayScreenNumber()),
          form4_(window_, CaptureServices{screen_, namer_, files_, log_}),
          trayIcon1_([this] { Handle([this] { form5_->N1Click(); }); },
                     [this] { Handle([this] { form5_->N2Click(); }); }),
          timer1_(kHideTickInterval, [this] { Handle([this] { form5_->Timer1Timer(); }); }),
          hotkey_([this](int id) { Handle([this, id] { form5_->WMHotKey(id); }); })
    {
        namer_.LoadLocaleFormats();
        // Form4 first, its window made hidden; it is the main window.
        window_.Create(form4_);
        form4_.OnCaptureHidden = [this] { form5_->CaptureHidden(); };
        // The window manager's close of the main window ends the program.
        window_.OnCloseRequest = [this] { Handle([this] { overlay_.Close(); }); };
        // Form5 last: the icon goes into the tray, then the hotkey is registered.
        form5_.emplace(overlay_, trayIcon1_, timer1_, hotkey_, messages_);
        form5_->FormCreate();
    }

    void Run()
    {
        // The loop starts with the main window shown; the first tick hides it.
        overlay_.SetVisible(true);
        form5_->UpdateTimer();
        application_.Run();
    }

private:
    template <typename Handler>
    void Handle(Handler&& handler)
    {
        RunHandler(messages_, std::forward<Handler>(handler));
    }

    QtApplication& application_;
    MessageBox& messages_;
    // What a capture works with.
    XcbScreenSource screen_;
    PosixOutputFiles files_;
    const std::string localeName_ = TimeLocaleName();
    const PosixLocaleItems locale_{localeName_};
    const PosixEraCalendar calendar_{localeName_};
    PosixClock clock_;
    ShotFileNamer namer_{locale_, calendar_, clock_};
    StandardErrorLog log_;
    // Form4, the main window: the overlay.
    QtOverlayWindow window_;
    TForm4 form4_;
    MainOverlay overlay_{form4_, application_};
    // Form5, the tray host, and its components, which do nothing until it exists.
    QtTrayIcon trayIcon1_;
    QtTimer timer1_;
    XcbHotkey hotkey_;
    std::optional<TForm5> form5_;
};

void ReportStartupFailure(const std::exception& error)
{
    std::fprintf(stderr, "zorvend: %s\n", error.what());
}

} // namespace
} // namespace zorvend

int main(int /*argc*/, char** argv)
{
    using namespace zorvend;
    try {
        // Before Qt starts any thread, so that all of them leave the signals to the loop.
        QuitSignals quitSignals;
        QtApplication application(argv[0]);
        quitSignals.Watch([&] { application.Quit(); });
        QtMessageBox messages;
        std::optional<Program> program;
        try {
            program.emplace(application, messages);
        } catch (const std::exception& error) {
            ReportStartupFailure(error);
            messages.Show(kStartupErrorCaption, ErrorBoxText(error.what()), MessageIcon::Error);
            return 1;
        }
        program->Run();
        return 0;
    } catch (const std::exception& error) {
        ReportStartupFailure(error);
        return 1;
    }
}
