// The message pump and box closer for tests driving real windows of their own thread on Windows.

#include "support/win32_messages.h"

#include <stdexcept>

namespace zorvend::test {
namespace {

// The box closer whose timer runs; one at a time.
BoxCloser* activeCloser = nullptr;

} // namespace

void MessagePump::DispatchWaiting()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quitPosted_ = true;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void MessagePump::For(std::chrono::milliseconds duration)
{
    const auto deadline = std::chrono::steady_clock::now() + duration;
    do {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        DispatchWaiting();
    } while (std::chrono::steady_clock::now() < deadline);
}

bool MessagePump::Until(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    DispatchWaiting();
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        DispatchWaiting();
    }
    return true;
}

BoxCloser::BoxCloser()
{
    if (activeCloser != nullptr)
        throw std::logic_error("one BoxCloser at a time");
    activeCloser = this;
    timer_ = SetTimer(nullptr, 0, 50, OnTimer);
}

BoxCloser::~BoxCloser()
{
    KillTimer(nullptr, timer_);
    activeCloser = nullptr;
}

void CALLBACK BoxCloser::OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (activeCloser != nullptr)
        activeCloser->CloseBoxes();
}

void BoxCloser::CloseBoxes()
{
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM self) {
            wchar_t className[16]{};
            GetClassNameW(window, className, 16);
            if (std::wstring(className) != L"#32770" || !IsWindowVisible(window))
                return TRUE;
            auto& closer = *reinterpret_cast<BoxCloser*>(self);
            if (closer.seen_.insert(window).second) {
                wchar_t caption[256]{};
                GetWindowTextW(window, caption, 256);
                closer.boxes_.push_back(Box{caption, GetWindow(window, GW_OWNER)});
            }
            PostMessageW(window, WM_COMMAND, IDOK, 0);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
}

} // namespace zorvend::test
