// The Windows program in the test's own process under Wine: its windows answer what Windows sends.

// The Windows program in the test's own process, against the real window
// system and shell (Wine): its windows answer what the system sends them.
#include "app/windows_program.h"

#include "core/fixed_behaviour.h"
#include "support/win32_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <shellapi.h>

#include "platform/windows/windows_api.h"

namespace zorvend {
namespace {

namespace fs = std::filesystem;
using test::BoxCloser;
using test::MessagePump;

constexpr LCID kRussian = MAKELCID(MAKELANGID(LANG_RUSSIAN, SUBLANG_RUSSIAN_RUSSIA), SORT_DEFAULT);
constexpr LCID kEnglishUs = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);

// Whether the shell still has the program's icon: changing an icon it does
// not know fails.
bool IconShown(HWND iconWindow)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = iconWindow;
    data.uID = 1;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != 0;
}

// Alt+P is free when another window can have it.
bool AltPFree()
{
    HiddenWindow other(L"other");
    const bool registered = RegisterHotKey(other.Handle(), 1, MOD_ALT, 'P') != 0;
    if (registered)
        UnregisterHotKey(other.Handle(), 1);
    return registered;
}

// This thread's top-level windows, topmost first.
std::vector<HWND> ThreadWindows()
{
    std::vector<HWND> windows;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) {
            reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64]{};
    GetClassNameW(window, name, 64);
    return name;
}

// The program started in a directory of its own, which takes its
// screenshots, with the loop's start done and the first tick's hide
// dispatched. The thread's locale is `threadLocale` as the program starts.
class RunningProgram : public testing::Test {
protected:
    void StartProgram(LCID threadLocale = GetThreadLocale())
    {
        SetThreadLocale(threadLocale);
        program_.reset();
        program_.emplace(SW_SHOWNORMAL);
        program_->Start();
        ASSERT_TRUE(pump_.Until([&] { return !IsWindowVisible(program_->OverlayWindow()); }));
    }

    void SetUp() override
    {
        previousDirectory_ = fs::current_path();
        previousLocale_ = GetThreadLocale();
        shots_ = fs::temp_directory_path() / ("zorvend-program-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(shots_);
        fs::create_directory(shots_);
        fs::current_path(shots_);
    }

    void TearDown() override
    {
        program_.reset();
        SetThreadLocale(previousLocale_);
        fs::current_path(previousDirectory_);
        fs::remove_all(shots_);
    }

    // Alt+P, as the system delivers it.
    void PressAltP()
    {
        PostMessageW(program_->TrayHostWindow(), WM_HOTKEY, 1, MAKELPARAM(MOD_ALT, 'P'));
        ASSERT_TRUE(pump_.Until([&] { return IsWindowVisible(program_->OverlayWindow()); }));
    }

    // A left-button drag on the overlay; returns the name of the screenshot
    // it wrote.
    std::string Capture()
    {
        const HWND overlay = program_->OverlayWindow();
        SendMessageW(overlay, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
        SendMessageW(overlay, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(52, 36));
        SendMessageW(overlay, WM_LBUTTONUP, 0, MAKELPARAM(52, 36));
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(shots_)) {
            names.push_back(entry.path().filename().string());
            fs::remove(entry.path());
        }
        return names.size() == 1 ? names.front() : std::string("(not one file)");
    }

    std::optional<WindowsProgram> program_;
    MessagePump pump_;
    fs::path shots_;

private:
    fs::path previousDirectory_;
    LCID previousLocale_ = 0;
};

TEST_F(RunningProgram, MakesItsWindowsInTheOrderOfStartUp)
{
    program_.emplace(SW_SHOWNORMAL);
    // New windows go on top: this thread's windows, topmost first, are the
    // program's, last made first.
    const std::vector<HWND> order = ThreadWindows();
    const auto place = [&](HWND window) { return std::find(order.begin(), order.end(), window) - order.begin(); };
    EXPECT_LT(place(program_->TrayIconWindow()), place(program_->TrayHostWindow()));
    EXPECT_LT(place(program_->TrayHostWindow()), place(program_->OverlayWindow()));
    EXPECT_LT(place(program_->OverlayWindow()), place(program_->ApplicationWindow()));
    EXPECT_LT(place(program_->ApplicationWindow()), static_cast<std::ptrdiff_t>(order.size()));
}

// The first timer starts at the start of the loop, which is still part of
// the start-up: where it cannot be had, the start fails with the reason
// (WinMain shows it in the "Application Error" box and exits with 1).
TEST_F(RunningProgram, NoTimerAtTheStartOfTheLoopFailsTheStart)
{
    program_.emplace(SW_SHOWNORMAL);
    // The hide timer's window is the hidden window that is neither the tray
    // host nor the icon's. Without it SetTimer fails, as where the system
    // has no timer left.
    std::vector<HWND> timerWindows;
    for (const HWND window : ThreadWindows())
        if (ClassOf(window) == kHiddenWindowClass && window != program_->TrayHostWindow() &&
            window != program_->TrayIconWindow())
            timerWindows.push_back(window);
    ASSERT_EQ(timerWindows.size(), 1u);
    ASSERT_TRUE(DestroyWindow(timerWindows.front()));
    try {
        program_->Start();
        ADD_FAILURE() << "the start went on without the timer";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), kNoTimerText);
    }
}

TEST_F(RunningProgram, TheHotkeyBoxBelongsToTheApplicationWindow)
{
    HiddenWindow holder(L"holder");
    ASSERT_TRUE(RegisterHotKey(holder.Handle(), 1, MOD_ALT, 'P'));
    {
        BoxCloser closer;
        StartProgram();
        ASSERT_EQ(closer.Boxes().size(), 1u);
        EXPECT_EQ(closer.Boxes()[0].caption, L"Зорвенд v1.0");
        EXPECT_EQ(closer.Boxes()[0].owner, program_->ApplicationWindow());
    }
    UnregisterHotKey(holder.Handle(), 1);
}

// A settings change, or a shell that starts again, brings the user's
// regional formats back to the thread and into the names.
TEST_F(RunningProgram, SettingsChangeAndRestartedShellReloadTheUsersFormats)
{
    const LCID user = GetUserDefaultLCID();
    const LCID other = PRIMARYLANGID(LANGIDFROMLCID(user)) == LANG_RUSSIAN ? kEnglishUs : kRussian;
    const std::regex russian(R"(\d\d\.\d\d\.\d{4}\(.*\)\.jpg)");
    for (const UINT message : {static_cast<UINT>(WM_SETTINGCHANGE), RegisterWindowMessageW(L"TaskbarCreated")}) {
        SCOPED_TRACE(message == WM_SETTINGCHANGE ? "WM_SETTINGCHANGE" : "TaskbarCreated");
        StartProgram(other);
        PressAltP();
        EXPECT_EQ(std::regex_match(Capture(), russian), other == kRussian);
        SendMessageW(program_->ApplicationWindow(), message, 0, 0);
        EXPECT_EQ(GetThreadLocale(), user);
        PressAltP();
        EXPECT_EQ(std::regex_match(Capture(), russian), other != kRussian);
    }
}

TEST_F(RunningProgram, ARestartedShellGetsTheIconAgain)
{
    StartProgram();
    const HWND icon = program_->TrayIconWindow();
    ASSERT_TRUE(IconShown(icon));
    // The shell forgets the icon, as a restarted one has.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = icon;
    data.uID = 1;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    ASSERT_FALSE(IconShown(icon));
    SendMessageW(icon, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(IconShown(icon));
}

TEST_F(RunningProgram, ClosingTheApplicationWindowEndsTheProgram)
{
    StartProgram();
    PostMessageW(program_->ApplicationWindow(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(pump_.Until([&] { return pump_.QuitPosted(); }));
    EXPECT_TRUE(IsWindow(program_->ApplicationWindow()));
}

// The tray host's close takes the icon and Alt+P away, as the exit does, and
// leaves the window hidden; the program runs on.
TEST_F(RunningProgram, ClosingTheTrayHostRemovesTheIconAndFreesAltP)
{
    StartProgram();
    ASSERT_FALSE(AltPFree());
    SendMessageW(program_->TrayHostWindow(), WM_CLOSE, 0, 0);
    pump_.For(kHideTickInterval * 2);
    EXPECT_TRUE(IsWindow(program_->TrayHostWindow()));
    EXPECT_FALSE(IsWindowVisible(program_->TrayHostWindow()));
    EXPECT_FALSE(IconShown(program_->TrayIconWindow()));
    EXPECT_TRUE(AltPFree());
    EXPECT_FALSE(pump_.QuitPosted());
}

// The icon's own window is part of the tray host: a close leaves it and the
// icon as they are.
TEST_F(RunningProgram, ClosingTheIconsWindowChangesNothing)
{
    StartProgram();
    SendMessageW(program_->TrayIconWindow(), WM_CLOSE, 0, 0);
    pump_.For(kHideTickInterval * 2);
    EXPECT_TRUE(IsWindow(program_->TrayIconWindow()));
    EXPECT_TRUE(IconShown(program_->TrayIconWindow()));
    EXPECT_FALSE(pump_.QuitPosted());
}

} // namespace
} // namespace zorvend
