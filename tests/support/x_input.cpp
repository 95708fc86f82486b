// Real pointer and key events for tests, sent through XTEST on a connection of their own.

#include "support/x_input.h"

#include <xcb/xtest.h>

#include <cstdlib>
#include <stdexcept>

namespace zorvend::test {

XInput::XInput(const std::string& display)
{
    int screen = 0;
    c_ = xcb_connect(display.c_str(), &screen);
    if (xcb_connection_has_error(c_)) {
        xcb_disconnect(c_);
        throw std::runtime_error("cannot connect to " + display);
    }
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screen; ++i)
        xcb_screen_next(&roots);
    root_ = roots.data->root;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c_, &xcb_test_id);
    if (!xtest || !xtest->present)
        throw std::runtime_error("the X server has no XTEST extension");
}

XInput::~XInput()
{
    xcb_disconnect(c_);
}

void XInput::Fake(std::uint8_t type, std::uint8_t detail, std::int16_t x, std::int16_t y)
{
    xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, root_, x, y, 0);
}

void XInput::Sync()
{
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

void XInput::MoveTo(std::int32_t x, std::int32_t y)
{
    Fake(XCB_MOTION_NOTIFY, 0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    Sync();
}

void XInput::Press(int button)
{
    Fake(XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button));
    Sync();
}

void XInput::Release(int button)
{
    Fake(XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button));
    Sync();
}

void XInput::Drag(int button, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    MoveTo(x1, y1);
    Press(button);
    MoveTo(x2, y2);
    Release(button);
}

void XInput::Keys(const std::vector<std::uint8_t>& keycodes)
{
    for (const std::uint8_t key : keycodes)
        Fake(XCB_KEY_PRESS, key);
    for (auto key = keycodes.rbegin(); key != keycodes.rend(); ++key)
        Fake(XCB_KEY_RELEASE, *key);
    Sync();
}

} // namespace zorvend::test
