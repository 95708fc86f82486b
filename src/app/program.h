// The running Linux program: its parts made in start-up order, shared by every display system.

#pragma once

#include "app/error_box.h"
#include "capture/capture_log.h"
#include "core/file_name/shot_file_name.h"
#include "core/fixed_behaviour.h"
#include "overlay/selection_overlay.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_era_calendar.h"
#include "platform/posix/posix_locale_items.h"
#include "platform/posix/posix_output_files.h"
#include "platform/posix/posix_time_locale.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_timer.h"
#include "platform/qt/qt_tray_icon.h"
#include "platform/qt/trigger_endpoint.h"
#include "tray/tray_controller.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace zorvend {

// The parts of a running Linux program, created in the order of the members
// and destroyed in the reverse one. `Display` holds what differs between
// X11 and Wayland: the screen grab (`Screen`), the overlay's window
// (`Window`), the clipboard (`Clipboard`), what triggers (`TriggerKeys`,
// given the trigger endpoint), how the
// tray menu is shown (`ShowTrayMenu`) and whether the overlay is shown at the
// start (`kOverlayAtStart`). Everything else is shared.
template <typename Display> class Program {
public:
    // `display` is made from the trigger, which runs with Alt+P where the
    // display has a global key.
    // Screenshots go into `outputDir`, or the current directory; with
    // `copy` each saved one is put on the clipboard as well.
    template <typename... DisplayArguments>
    Program(QtApplication& application, MessageBox& messages, const std::optional<std::string>& outputDir, bool copy,
        DisplayArguments&&... displayArguments)
        : application_(application),
          messages_(messages),
          files_(outputDir ? PosixOutputFiles(*outputDir) : PosixOutputFiles()),
          display_(
              std::forward<DisplayArguments>(displayArguments)..., [this] { Handle([this] { tray_->OnTrigger(); }); }),
          overlay_(display_.Window(),
              CaptureServices{display_.Screen(), namer_, files_, log_, copy ? &display_.Clipboard() : nullptr}),
          trayIcon_(
              [this] { Handle([this] { tray_->OnTrigger(); }); }, [this] { Handle([this] { tray_->OnExit(); }); }),
          hideTimer_(kHideTickInterval, [this] { Handle([this] { tray_->OnHideTick(); }); }),
          trigger_(SessionTriggerDirectory(), [this] { Handle([this] { tray_->OnTrigger(); }); })
    {
        namer_.LoadLocaleFormats();
        // The overlay first, its window made hidden. The desktop's close of
        // the overlay ends the program.
        display_.CreateWindow(overlay_, [this] { Handle([this] { application_.Quit(); }); });
        overlay_.OnCaptureHidden = [this] { tray_->OnCaptureHidden(); };
        overlay_.OnCaptureFailed = [this](const std::string& notice) { tray_->OnCaptureFailed(notice); };
        display_.ShowTrayMenu(trayIcon_);
        // The tray controller last: the icon goes into the tray, then the
        // trigger endpoint and the hotkey are registered.
        tray_.emplace(overlay_, trayIcon_, hideTimer_, display_.TriggerKeys(trigger_), messages_,
            [this] { application_.Quit(); });
        tray_->Start();
        // A display whose pixels no grab reads: the program runs, and says
        // at once that it takes no screenshots there.
        if (const std::optional<DisplayInfo>& display = overlay_.Display(); display && !display->Grabbable) {
            std::fprintf(stderr, "zorvend: %s for screenshots\n", kUngrabbableDisplayReason);
            messages_.Show(kBoxCaption, kUngrabbableDisplayText, MessageIcon::None);
        }
    }

    int Run()
    {
        // The loop starts with the overlay shown; the first tick hides it.
        // Not where showing it takes a picture of the screen that nobody
        // asked for.
        if (Display::kOverlayAtStart) {
            overlay_.SetVisible(true);
            tray_->UpdateHideTimer();
        }
        return application_.Run();
    }

private:
    template <typename Handler> void Handle(Handler&& handler)
    {
        RunHandler(messages_, std::forward<Handler>(handler));
    }

    QtApplication& application_;
    MessageBox& messages_;
    // What a capture works with.
    PosixOutputFiles files_;
    const std::string localeName_ = TimeLocaleName();
    const PosixLocaleItems locale_{localeName_};
    const PosixEraCalendar calendar_{localeName_};
    PosixClock clock_;
    ShotFileNamer namer_{locale_, calendar_, clock_};
    StandardErrorLog log_;
    // The display's screen, overlay window and hotkey, then the overlay.
    Display display_;
    SelectionOverlay overlay_;
    // The tray controller and its parts, which do nothing until it exists.
    QtTrayIcon trayIcon_;
    QtTimer hideTimer_;
    TriggerEndpoint trigger_;
    std::optional<TrayController> tray_;
};

} // namespace zorvend
