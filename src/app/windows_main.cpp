// The Windows program: start-up in a fixed order, the message loop, and the exit.
#include "app/error_box.h"
#include "core/fixed_behaviour.h"
#include "core/shot_file_name.h"
#include "overlay/capture_log.h"
#include "overlay/selection_overlay.h"
#include "platform/windows/gdi_screen_source.h"
#include "platform/windows/win32_clock.h"
#include "platform/windows/win32_era_calendar.h"
#include "platform/windows/win32_hotkey.h"
#include "platform/windows/win32_locale_items.h"
#include "platform/windows/win32_message_box.h"
#include "platform/windows/win32_output_files.h"
#include "platform/windows/win32_overlay_window.h"
#include "platform/windows/win32_timer.h"
#include "platform/windows/win32_tray_icon.h"
#include "platform/windows/win32_window.h"
#include "tray/tray_controller.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "platform/windows/windows_api.h"

namespace zorvend {
namespace {

// The ShowWindow command of every show of the overlay: the one the program
// was started with when it asks for maximized or minimized, else normal.
int OverlayShowCommand()
{
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoA(&startup);
    const int command = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
    if (command == SW_SHOWMAXIMIZED || command == SW_SHOWMINNOACTIVE)
        return command;
    return SW_SHOWNORMAL;
}

HICON ProgramIcon()
{
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                         GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
}

// The windows and parts of a running program, created in the order of the
// members and destroyed in the reverse one.
class Program {
public:
    explicit Program(MessageBox& messages)
        : messages_(messages),
          overlay_(overlayWindow_, CaptureServices{screen_, namer_, files_, log_}),
          trayIcon_(ProgramIcon(), [this] { Handle([this] { tray_.OnTrigger(); }); },
                    [this] { Handle([this] { tray_.OnExit(); }); }),
          hideTimer_(kHideTickInterval, [this] { Handle([this] { tray_.OnHideTick(); }); }),
          hotkey_(hotkeyWindow_, [this] { Handle([this] { tray_.OnTrigger(); }); }),
          tray_(overlay_, trayIcon_, hideTimer_, hotkey_, messages_, [] { PostQuitMessage(0); })
    {
        namer_.LoadLocaleFormats();
        // A change of the regional settings, or a restarted shell, brings
        // the user's formats back.
        const auto reload = [this](WPARAM, LPARAM) {
            Handle([this] {
                UseUserDefaultLocale();
                namer_.LoadLocaleFormats();
            });
            return LRESULT{0};
        };
        application_.On(WM_SETTINGCHANGE, reload);
        application_.On(RegisterWindowMessageW(L"TaskbarCreated"), reload);
        application_.On(WM_QUERYENDSESSION, [](WPARAM, LPARAM) { return LRESULT{1}; });
        application_.On(WM_ENDSESSION, [](WPARAM ending, LPARAM) {
            if (ending)
                PostQuitMessage(0);
            return LRESULT{0};
        });

        overlayWindow_.SetShowCommand(OverlayShowCommand());
        overlayWindow_.GuardHandler = [this](const std::function<void()>& handler) { Handle(handler); };
        // A close of the overlay window ends the program.
        overlayWindow_.OnCloseRequest = [this] { Handle([] { PostQuitMessage(0); }); };
        overlayWindow_.Create(overlay_);
        overlay_.OnCaptureHidden = [this] { tray_.OnCaptureHidden(); };
        overlay_.OnCaptureFailed = [this](const std::string& notice) { tray_.OnCaptureFailed(notice); };
        tray_.Start();
    }

    int Run()
    {
        // The loop starts with the overlay shown; the first tick hides it.
        overlay_.SetVisible(true);
        tray_.UpdateHideTimer();
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return 0;
    }

private:
    template <typename Handler>
    void Handle(Handler&& handler)
    {
        RunHandler(messages_, std::forward<Handler>(handler));
    }

    MessageBox& messages_;
    // What a capture works with.
    GdiScreenSource screen_;
    Win32OutputFiles files_;
    const Win32LocaleItems locale_;
    const Win32EraCalendar calendar_;
    Win32Clock clock_;
    ShotFileNamer namer_{locale_, calendar_, clock_};
    StandardErrorLog log_;
    // The hidden application window, which hears of settings changes.
    HiddenWindow application_{L""};
    // The overlay and its window.
    Win32OverlayWindow overlayWindow_;
    SelectionOverlay overlay_;
    // The tray controller and its parts; the hotkey's window, captioned
    // with the program's name, receives Alt+P.
    HiddenWindow hotkeyWindow_{L"Зорвенд"};
    Win32TrayIcon trayIcon_;
    Win32Timer hideTimer_;
    Win32Hotkey hotkey_;
    TrayController tray_;
};

} // namespace
} // namespace zorvend

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    using namespace zorvend;
    Win32MessageBox messages;
    std::optional<Program> program;
    try {
        program.emplace(messages);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zorvend: %s\n", error.what());
        messages.Show(kStartupErrorCaption, ErrorBoxText(error.what()), MessageIcon::Error);
        return 1;
    }
    return program->Run();
}
