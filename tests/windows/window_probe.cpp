// A Windows program run beside zorvend.exe under Wine, to look at its windows and message them.

// A Windows program that the end-to-end tests run beside zorvend.exe under
// Wine, to look at its windows and to send them what Windows would. It
// prints its findings as UTF-8 lines on standard output.
//
//   window_probe state CAPTION       "visible|hidden normal|minimized|maximized"
//   window_probe box CAPTION         the box's owner's class and its texts;
//                                    then presses its "OK"
//   window_probe tooltips            the text each tooltip showed last
//   window_probe end-session         what Windows does when the user signs
//                                    out: WM_QUERYENDSESSION, WM_ENDSESSION
//                                    to zorvend's application window, then
//                                    ends the process if it still runs
//   window_probe version FILE        the file and product version texts of
//                                    FILE's version resource
//   window_probe refuse-icons SECONDS
//                                    a shell that refuses every icon, found
//                                    before Wine's own, for SECONDS
#include <cstdio>
#include <cwchar>
#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

namespace {

void Print(const std::wstring& line)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, utf8.data(), size, nullptr, nullptr);
    std::printf("%s\n", utf8.c_str());
    std::fflush(stdout);
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[256]{};
    GetClassNameW(window, name, 256);
    return name;
}

int State(const wchar_t* caption)
{
    const HWND window = FindWindowW(nullptr, caption);
    if (window == nullptr) {
        Print(L"none");
        return 1;
    }
    const wchar_t* state = IsIconic(window) ? L"minimized" : IsZoomed(window) ? L"maximized" : L"normal";
    Print(std::wstring(IsWindowVisible(window) ? L"visible " : L"hidden ") + state);
    return 0;
}

int Box(const wchar_t* caption)
{
    const HWND box = FindWindowW(L"#32770", caption);
    if (box == nullptr) {
        Print(L"none");
        return 1;
    }
    const HWND owner = GetWindow(box, GW_OWNER);
    Print(owner != nullptr ? ClassOf(owner) : L"(no owner)");
    // The texts a box shows are its static controls'.
    EnumChildWindows(
        box,
        [](HWND child, LPARAM) {
            wchar_t text[512]{};
            if (ClassOf(child) == L"Static" && GetWindowTextW(child, text, 512) > 0)
                Print(text);
            return TRUE;
        },
        0);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
}

int Tooltips()
{
    EnumWindows(
        [](HWND window, LPARAM) {
            if (ClassOf(window) == L"tooltips_class32") {
                wchar_t text[256]{};
                SendMessageTimeoutW(
                    window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
                if (text[0] != L'\0')
                    Print(text);
            }
            return TRUE;
        },
        0);
    return 0;
}

int EndSession()
{
    const HWND application = FindWindowW(L"ZorvendApplication", nullptr);
    if (application == nullptr) {
        Print(L"none");
        return 1;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(application, &processId);
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
    DWORD_PTR consent = 0;
    SendMessageTimeoutW(application, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 10000, &consent);
    Print(L"consent " + std::to_wstring(consent));
    DWORD_PTR result = 0;
    // A program that answers may be ended the moment it has.
    if (SendMessageTimeoutW(application, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 10000, &result) != 0) {
        Print(L"answered");
        TerminateProcess(process, 99);
    } else {
        Print(L"left without answering");
    }
    CloseHandle(process);
    return 0;
}

int Version(const wchar_t* file)
{
    DWORD handle = 0;
    std::vector<BYTE> info(GetFileVersionInfoSizeW(file, &handle));
    if (info.empty() || !GetFileVersionInfoW(file, 0, static_cast<DWORD>(info.size()), info.data())) {
        Print(L"none");
        return 1;
    }
    WORD* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < 4) {
        Print(L"no translation");
        return 1;
    }
    wchar_t block[64];
    swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
    for (const wchar_t* name : {L"FileVersion", L"ProductVersion"}) {
        wchar_t* value = nullptr;
        const std::wstring key = block + std::wstring(name);
        Print(VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) && value != nullptr
                ? value
                : L"(none)");
    }
    return 0;
}

LRESULT CALLBACK RefusingShell(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Shell_NotifyIcon's request comes as WM_COPYDATA; FALSE refuses it.
    if (message == WM_COPYDATA)
        return FALSE;
    return DefWindowProcW(window, message, wParam, lParam);
}

int RefuseIcons(int seconds)
{
    // Wine's shell makes its own when the first program starts; this one
    // must come after it, on top, to be found first.
    for (int wait = 0; wait < 100 && FindWindowExW(nullptr, nullptr, L"Shell_TrayWnd", nullptr) == nullptr; ++wait)
        Sleep(100);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RefusingShell;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"Shell_TrayWnd";
    RegisterClassW(&windowClass);
    const HWND shell = CreateWindowExW(
        0, L"Shell_TrayWnd", nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (shell == nullptr || FindWindowExW(nullptr, nullptr, L"Shell_TrayWnd", nullptr) != shell) {
        Print(L"not first");
        return 1;
    }
    Print(L"ready");
    const DWORD end = GetTickCount() + seconds * 1000;
    MSG message;
    while (GetTickCount() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == L"state")
        return State(args[1].c_str());
    if (args.size() == 2 && args[0] == L"box")
        return Box(args[1].c_str());
    if (args.size() == 1 && args[0] == L"tooltips")
        return Tooltips();
    if (args.size() == 1 && args[0] == L"end-session")
        return EndSession();
    if (args.size() == 2 && args[0] == L"version")
        return Version(args[1].c_str());
    if (args.size() == 2 && args[0] == L"refuse-icons")
        return RefuseIcons(std::wcstol(args[1].c_str(), nullptr, 10));
    std::fprintf(stderr,
        "usage: window_probe state|box CAPTION, tooltips, end-session, version FILE, "
        "refuse-icons SECONDS\n");
    return 2;
}
