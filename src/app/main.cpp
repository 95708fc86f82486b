// The program: the command line, start-up in a fixed order, the loop, and
// the exit.
#include "app/command_line.h"
#include "app/error_box.h"
#include "core/fixed_behaviour.h"
#include "core/shot_file_name.h"
#include "overlay/capture_log.h"
#include "overlay/selection_overlay.h"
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
#include "platform/linux/qt_xcb_connection.h"
#include "platform/linux/xcb_connection.h"
#include "platform/linux/xcb_hotkey.h"
#include "platform/linux/xcb_screen_source.h"
#include "tray/tray_controller.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

namespace zorvend {
namespace {

// The parts of a running program, created in the order of the members and
// destroyed in the reverse one.
class Program {
public:
    Program(QtApplication& application, MessageBox& messages, const std::optional<std::string>& outputDir)
        : application_(application),
          messages_(messages),
          screen_(QtXcbConnection(), DisplayScreenNumber()),
          files_(outputDir ? PosixOutputFiles(*outputDir) : PosixOutputFiles()),
          overlay_(overlayWindow_, CaptureServices{screen_, namer_, files_, log_}),
          trayIcon_([this] { Handle([this] { tray_->OnTrigger(); }); },
                    [this] { Handle([this] { tray_->OnExit(); }); }),
          hideTimer_(kHideTickInterval, [this] { Handle([this] { tray_->OnHideTick(); }); }),
          hotkey_([this] { Handle([this] { tray_->OnTrigger(); }); })
    {
        namer_.LoadLocaleFormats();
        // The overlay first, its window made hidden.
        overlayWindow_.Create(overlay_);
        overlay_.OnCaptureHidden = [this] { tray_->OnCaptureHidden(); };
        // The window manager's close of the overlay ends the program.
        overlayWindow_.OnCloseRequest = [this] { Handle([this] { application_.Quit(); }); };
        // The tray controller last: the icon goes into the tray, then the
        // hotkey is registered.
        tray_.emplace(overlay_, trayIcon_, hideTimer_, hotkey_, messages_, [this] { application_.Quit(); });
        tray_->Start();
    }

    void Run()
    {
        // The loop starts with the overlay shown; the first tick hides it.
        overlay_.SetVisible(true);
        tray_->UpdateHideTimer();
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
    // The overlay and its window.
    QtOverlayWindow overlayWindow_;
    SelectionOverlay overlay_;
    // The tray controller and its parts, which do nothing until it exists.
    QtTrayIcon trayIcon_;
    QtTimer hideTimer_;
    XcbHotkey hotkey_;
    std::optional<TrayController> tray_;
};

void ReportStartupFailure(const std::exception& error)
{
    std::fprintf(stderr, "zorvend: %s\n", error.what());
}

// Prints the text of --help or --version; returns the exit status, 1 when
// the text could not be written.
int PrintText(const std::string& text)
{
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace
} // namespace zorvend

int main(int argc, char** argv)
{
    using namespace zorvend;
    // The command line is read, and the output directory checked, before
    // anything needs a display.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto parsed = ParseCommandLine(arguments);
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
        std::fprintf(stderr, "zorvend: %s; try 'zorvend --help'\n", error->message.c_str());
        return kUsageErrorExit;
    }
    const CommandLine& commandLine = std::get<CommandLine>(parsed);
    switch (commandLine.action) {
    case CommandLine::Action::ShowHelp:
        return PrintText(HelpText());
    case CommandLine::Action::ShowVersion:
        return PrintText(VersionText());
    case CommandLine::Action::Run:
        break;
    }
    if (commandLine.outputDir) {
        if (const auto problem = OutputDirectoryProblem(*commandLine.outputDir)) {
            std::fprintf(stderr, "zorvend: cannot save screenshots in '%s': %s\n", commandLine.outputDir->c_str(),
                problem->c_str());
            return kUsageErrorExit;
        }
    }

    try {
        // Before Qt starts any thread, so that all of them leave the signals to the loop.
        QuitSignals quitSignals;
        QtApplication application(argv[0]);
        quitSignals.Watch([&] { application.Quit(); });
        QtMessageBox messages;
        std::optional<Program> program;
        try {
            program.emplace(application, messages, commandLine.outputDir);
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
