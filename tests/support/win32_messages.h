// The message pump and box closer for tests driving real windows of their own thread on Windows.

#pragma once

// Helpers for tests that drive real windows of their own thread on Windows
// (or Wine): the messages dispatched, and the boxes closed as a user would.

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/windows/windows_api.h"

namespace zorvend::test {

// Dispatches this thread's messages, as a message loop would. A quit
// message is noted, not acted on.
class MessagePump {
public:
    // Dispatches for `duration`.
    void For(std::chrono::milliseconds duration);
    // Dispatches until `condition` holds, for up to `timeout`; returns
    // whether it held.
    bool Until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // A quit message came since the pump was made.
    bool QuitPosted() const { return quitPosted_; }

private:
    void DispatchWaiting();

    bool quitPosted_ = false;
};

// While it lives, closes each box (a dialog) this thread shows with its
// "OK", from within the box's own loop, as a user would, and keeps what it
// saw of it.
class BoxCloser {
public:
    struct Box {
        std::wstring caption;
        HWND owner;
    };

    BoxCloser();
    ~BoxCloser();
    BoxCloser(const BoxCloser&) = delete;
    BoxCloser& operator=(const BoxCloser&) = delete;

    const std::vector<Box>& Boxes() const { return boxes_; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    void CloseBoxes();

    UINT_PTR timer_;
    std::set<HWND> seen_;
    std::vector<Box> boxes_;
};

} // namespace zorvend::test
