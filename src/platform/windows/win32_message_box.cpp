// Boxes on Windows: a task dialog or message box with one "OK" button, owned by the active window.

#include "platform/windows/win32_message_box.h"

#include "platform/windows/win32_text.h"

#include <string>

#include "platform/windows/windows_api.h"
#include <commctrl.h>

namespace zorvend {
namespace {

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// TaskDialogIndirect exists only in version 6 of the common controls, which
// the manifest brings in; looked up by name so that the program also starts
// where only an older version is loaded.
TaskDialogIndirectFunction FindTaskDialog()
{
    HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    if (controls == nullptr)
        controls = LoadLibraryW(L"comctl32.dll");
    if (controls == nullptr)
        return nullptr;
    return reinterpret_cast<TaskDialogIndirectFunction>(
        reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
}

} // namespace

void Win32MessageBox::Show(const std::string& caption, const std::string& text, MessageIcon icon)
{
    const std::wstring wideCaption = WideFromUtf8(caption);
    const std::wstring wideText = WideFromUtf8(text);
    HWND owner = GetActiveWindow();
    if (owner == nullptr)
        owner = fallbackOwner_;
    if (icon == MessageIcon::None) {
        if (const TaskDialogIndirectFunction taskDialog = FindTaskDialog()) {
            TASKDIALOGCONFIG config{};
            config.cbSize = sizeof(config);
            config.hwndParent = owner;
            config.pszWindowTitle = wideCaption.c_str();
            config.pszContent = wideText.c_str();
            config.dwCommonButtons = TDCBF_OK_BUTTON;
            config.nDefaultButton = IDOK;
            if (SUCCEEDED(taskDialog(&config, nullptr, nullptr, nullptr)))
                return;
        }
    }
    MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(),
                MB_OK | (icon == MessageIcon::Error ? MB_ICONERROR : 0));
}

} // namespace zorvend
