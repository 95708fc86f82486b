// The Windows program: its windows and parts made in start-up order, and its message loop.

#pragma once

#include "capture/capture_log.h"
#include "core/file_name/shot_file_name.h"
#include "overlay/selection_overlay.h"
#include "platform/windows/gdi_screen_source.h"
#include "platform/windows/win32_clipboard.h"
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

#include <memory>

#include "platform/windows/windows_api.h"

namespace zorvend {

// The Windows program: its windows and parts, made in the order of start-up
// and destroyed in the reverse one. The regional formats are loaded before
// any window exists; then come the application window, the overlay's window
// and, last, the tray host with the icon, the hide timer and Alt+P.
class WindowsProgram {
public:
    // Start-up, up to the loop. A failure throws; a hotkey that cannot be had
    // is a box, and the program goes on without it. `startShowCommand` is the
    // show command the program was started with; with `copy` each saved
    // screenshot goes on the clipboard as well.
    explicit WindowsProgram(int startShowCommand, bool copy = false);
    WindowsProgram(const WindowsProgram&) = delete;
    WindowsProgram& operator=(const WindowsProgram&) = delete;

    // The start of the loop: the overlay comes up, in the state the program
    // was started in, and the hide timer starts, whose first tick hides it.
    // A failure here is still one of the start-up and throws.
    void Start();
    // Runs the message loop until the program is asked to end; returns the
    // exit code.
    int Run();

    // The windows, for tests that send them what the system would.
    HWND ApplicationWindow() const { return application_.Handle(); }
    HWND OverlayWindow() const { return overlay_.window.Handle(); }
    HWND TrayHostWindow() const { return trayHost_.window.Handle(); }
    HWND TrayIconWindow() const { return trayHost_.icon.Window(); }

private:
    // What a capture works with. The regional formats are read when it is
    // made.
    struct CaptureParts {
        CaptureParts();

        GdiScreenSource screen;
        Win32OutputFiles files;
        const Win32LocaleItems locale;
        const Win32EraCalendar calendar;
        Win32Clock clock;
        ShotFileNamer namer{locale, calendar, clock};
        StandardErrorLog log;
    };

    // The selection overlay and its window, made at the overlay's size.
    struct OverlayParts {
        OverlayParts(const CaptureServices& services, int startShowCommand);

        Win32OverlayWindow window;
        SelectionOverlay overlay;
    };

    // The tray host: its window, captioned with the program's name, which
    // receives Alt+P; the icon; the hide timer; the hotkey; the controller.
    // Making it adds the icon.
    struct TrayHost {
        TrayHost(WindowsProgram& program);

        HiddenWindow window;
        Win32TrayIcon icon;
        Win32Timer hideTimer;
        Win32Hotkey hotkey;
        TrayController controller;
    };

    // Runs a handler of the system's messages: an error escaping it is shown
    // in the error box and the loop goes on.
    template <typename Handler> void Handle(Handler&& handler);
    void ReloadRegionalFormats();
    // The session ends: the system may end the process as soon as the
    // message is answered, so the program leaves before it answers.
    [[noreturn]] void EndSession();

    CaptureParts capture_;
    // With --copy: the window that serves the clipboard.
    std::unique_ptr<Win32Clipboard> clipboard_;
    // The hidden application window, which hears of settings changes, of
    // the session's end and of a restarted shell.
    HiddenWindow application_{L"", kApplicationWindowClass};
    Win32MessageBox messages_{application_.Handle()};
    OverlayParts overlay_;
    TrayHost trayHost_;
};

} // namespace zorvend
