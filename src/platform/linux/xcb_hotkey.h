#pragma once

#include "tray/hotkey.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zorvend {

// Alt+P as passive grabs on the root window, on Qt's own X connection: a
// native event filter sees the key presses in order with every other event
// of the program, without a second connection, thread or descriptor.
class XcbHotkey : public Hotkey {
public:
    explicit XcbHotkey(std::function<void()> onPress);
    ~XcbHotkey() override;
    XcbHotkey(const XcbHotkey&) = delete;
    XcbHotkey& operator=(const XcbHotkey&) = delete;

    // Grabs Alt+P alone and with NumLock, CapsLock and both, since the
    // server matches modifiers exactly. Any grab refused (BadAccess: another
    // client holds the combination) fails the whole registration.
    bool Register() override;
    void Unregister() override;

private:
    class Filter;
    struct Grab {
        std::uint8_t keycode;
        std::uint16_t modifiers;
    };

    std::unique_ptr<Filter> filter_;
    std::uint32_t root_ = 0;
    std::vector<Grab> grabs_;
};

} // namespace zorvend
