// The Windows program's entry: start-up, its failure box and exit code 1, then the message loop.

// The Windows program's entry: start-up, whose failure is the "Application
// Error" box and exit code 1, then the message loop.
#include "app/error_box.h"
#include "app/windows_program.h"
#include "core/fixed_behaviour.h"
#include "platform/windows/win32_message_box.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/windows/windows_api.h"

#include <shellapi.h>

namespace {

// The show command the program was started with: the one its starter asked
// for (a shortcut's "Run: Minimized", say), else the default.
int StartShowCommand()
{
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoA(&startup);
    return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
}

// Whether the command line asks for -c or --copy, the Windows program's one
// option; other words on it are left alone, as they always were.
bool CopyAsked()
{
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> arguments(
        CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    for (int i = 1; arguments && i < count; ++i) {
        const std::wstring_view argument = arguments.get()[i];
        if (argument == L"-c" || argument == L"--copy")
            return true;
    }
    return false;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    using namespace zorvend;
    std::optional<WindowsProgram> program;
    try {
        program.emplace(StartShowCommand(), CopyAsked());
        program->Start();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zorvend: %s\n", error.what());
        // Whatever was made of the program goes before the box.
        program.reset();
        Win32MessageBox().Show(kStartupErrorCaption, ErrorBoxText(error.what()), MessageIcon::Error);
        return 1;
    }
    return program->Run();
}
