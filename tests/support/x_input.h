// Real pointer and key events for tests, sent through XTEST on a connection of their own.

#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zorvend::test {

// Real pointer and key events, as the server makes them from its input
// devices, sent through the XTEST extension on a connection of the test's
// own. Each call returns once the server has handled its events.
class XInput {
public:
    explicit XInput(const std::string& display);
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    void MoveTo(std::int32_t x, std::int32_t y);
    void Press(int button);
    void Release(int button);
    // Press at (x1, y1), one move to (x2, y2), release there.
    void Drag(int button, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    // Presses the keys in order and releases them in the reverse one, as
    // fingers do for a combination such as Alt+P.
    void Keys(const std::vector<std::uint8_t>& keycodes);

private:
    void Fake(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0);
    void Sync();

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
};

} // namespace zorvend::test
