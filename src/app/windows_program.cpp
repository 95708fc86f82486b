// The Windows program: its windows and parts made in start-up order, and its message loop.

#include "app/windows_program.h"

#include "app/error_box.h"
#include "core/fixed_behaviour.h"

#include <cstdlib>
#include <utility>

namespace zorvend {
namespace {

HICON ProgramIcon()
{
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
}

} // namespace

WindowsProgram::CaptureParts::CaptureParts()
{
    namer.LoadLocaleFormats();
}

WindowsProgram::OverlayParts::OverlayParts(const CaptureServices& services, int startShowCommand)
    : overlay(window, services)
{
    window.SetStartState(startShowCommand);
    window.Create(overlay);
}

WindowsProgram::TrayHost::TrayHost(WindowsProgram& program)
    : window(L"Зорвенд"),
      icon(
          ProgramIcon(), [&program] { program.Handle([&program] { program.trayHost_.controller.OnTrigger(); }); },
          [&program] { program.Handle([&program] { program.trayHost_.controller.OnExit(); }); }),
      hideTimer(
          kHideTickInterval, [&program] { program.Handle([&program] { program.trayHost_.controller.OnHideTick(); }); }),
      hotkey(window, [&program] { program.Handle([&program] { program.trayHost_.controller.OnTrigger(); }); }),
      controller(program.overlay_.overlay, icon, hideTimer, hotkey, program.messages_, [] { PostQuitMessage(0); })
{
}

WindowsProgram::WindowsProgram(int startShowCommand, bool copy)
    : clipboard_(copy ? std::make_unique<Win32Clipboard>() : nullptr),
      overlay_(CaptureServices{capture_.screen, capture_.namer, capture_.files, capture_.log, clipboard_.get()},
          startShowCommand),
      trayHost_(*this)
{
    // A change of the regional settings, or a restarted shell, brings the
    // user's formats back.
    const auto reload = [this](WPARAM, LPARAM) {
        Handle([this] { ReloadRegionalFormats(); });
        return LRESULT{0};
    };
    application_.On(WM_SETTINGCHANGE, reload);
    application_.On(RegisterWindowMessageW(L"TaskbarCreated"), reload);
    application_.On(WM_QUERYENDSESSION, [](WPARAM, LPARAM) { return LRESULT{1}; });
    application_.On(WM_ENDSESSION, [this](WPARAM ending, LPARAM) {
        if (ending)
            EndSession();
        return LRESULT{0};
    });
    // A close of the application window or of the overlay ends the program;
    // the icon goes with the windows, last made first.
    const auto quit = [] { PostQuitMessage(0); };
    application_.On(WM_CLOSE, [quit](WPARAM, LPARAM) {
        quit();
        return LRESULT{0};
    });
    overlay_.window.OnCloseRequest = quit;
    // A close of the tray host takes the icon and Alt+P away, as the exit
    // does; the window itself stays, hidden.
    trayHost_.window.On(WM_CLOSE, [this](WPARAM, LPARAM) {
        Handle([this] { trayHost_.controller.Stop(); });
        return LRESULT{0};
    });

    overlay_.window.GuardHandler = [this](const std::function<void()>& handler) { Handle(handler); };
    overlay_.overlay.OnCaptureHidden = [this] { trayHost_.controller.OnCaptureHidden(); };
    overlay_.overlay.OnCaptureFailed = [this](
                                           const std::string& notice) { trayHost_.controller.OnCaptureFailed(notice); };
    trayHost_.controller.Start();
}

void WindowsProgram::Start()
{
    overlay_.overlay.SetVisible(true);
    trayHost_.controller.UpdateHideTimer();
}

int WindowsProgram::Run()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

template <typename Handler> void WindowsProgram::Handle(Handler&& handler)
{
    RunHandler(messages_, std::forward<Handler>(handler));
}

void WindowsProgram::ReloadRegionalFormats()
{
    UseUserDefaultLocale();
    capture_.namer.LoadLocaleFormats();
}

void WindowsProgram::EndSession()
{
    try {
        trayHost_.controller.Stop();
    } catch (...) {
        // Nobody is left to read a box; the process ends all the same.
    }
    std::exit(0);
}

} // namespace zorvend
