// The Windows program: start-up in a fixed order, the message loop, and the exit.
#include "app/error_box.h"
#include "core/shot_file_name.h"
#include "overlay/capture_log.h"
#include "overlay/form4.h"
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
#include "tray/form5.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "platform/windows/windows_api.h"

namespace zorvend {
namespace {

// Form4 as the tray controller drives it. It is the main window: closing it
// ends the program and leaves the overlay as it is until then.
class MainOverlay : public OverlayForm {
public:
    explicit MainOverlay(TForm4& form4) : form4_(form4) {}
    void ResetFrame() override { form4_.ResetFrame(); }
    void SetVisible(bool visible) override { form4_.SetVisible(visible); }
    bool Visible() const override { return form4_.Visible(); }
    void Close() override { PostQuitMessage(0); }

private:
    TForm4& form4_;
};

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

// The windows and components of a running program, created in the order of
// the members and destroyed in the reverse one.
class Program {
public:
    explicit Program(MessageBox& messages)
        : messages_(messages),
          form4_(window_, CaptureServices{screen_, namer_, files_, log_}),
          trayIcon1_(ProgramIcon(), [this] { Handle([this] { form5_.N1Click(); }); },
                     [this] { Handle([this] { form5_.N2Click(); }); }),
          timer1_(kHideTickInterval, [this] { Handle([this] { form5_.Timer1Timer(); }); }),
          hotkey_(form5Window_, [this](int id) { Handle([this, id] { form5_.WMHotKey(id); }); }),
          form5_(overlay_, trayIcon1_, timer1_, hotkey_, messages_)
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

        window_.SetShowCommand(OverlayShowCommand());
        window_.GuardHandler = [this](const std::function<void()>& handler) { Handle(handler); };
        window_.OnCloseRequest = [this] { Handle([this] { overlay_.Close(); }); };
        window_.Create(form4_);
        form4_.OnCaptureHidden = [this] { form5_.CaptureHidden(); };
        form5_.FormCreate();
    }

    int Run()
    {
        // The loop starts with the main window shown; the first tick hides it.
        overlay_.SetVisible(true);
        form5_.UpdateTimer();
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
    // Form4, the main window: the overlay.
    Win32OverlayWindow window_;
    TForm4 form4_;
    MainOverlay overlay_{form4_};
    // Form5, the tray host, and its components.
    HiddenWindow form5Window_{L"Зорвенд"};
    Win32TrayIcon trayIcon1_;
    Win32Timer timer1_;
    Win32Hotkey hotkey_;
    TForm5 form5_;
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
