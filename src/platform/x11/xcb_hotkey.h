// Alt+P on X11: passive key grabs on the root window, following each change of keymap.

#pragma once

#include "tray/hotkey.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zorvend {

// Alt+P as passive grabs on the root window, on Qt's own X connection: a
// native event filter sees the key presses in order with every other event
// of the program, without a second connection, thread or descriptor. P is
// the key the keymap gives it (see HotkeyKeycodes), read through XKB and
// read again whenever the keymap changes.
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
        friend bool operator==(const Grab&, const Grab&) = default;
    };

    // The grabs Alt+P needs with the current keymap.
    std::vector<Grab> WantedGrabs() const;
    // Asks for `grabs`; returns those the server refused.
    std::vector<Grab> GrabAll(const std::vector<Grab>& grabs);
    void UngrabAll(const std::vector<Grab>& grabs);
    // The keymap changed: grabs the keys that are P now before letting go
    // of those that no longer are, so that Alt+P works throughout.
    void FollowKeymap();

    std::unique_ptr<Filter> filter_;
    std::uint32_t root_ = 0;
    std::vector<Grab> grabs_;
    // XKB's first event code on Qt's connection; 0 without XKB.
    std::uint8_t xkbEvents_ = 0;
    bool keymapFollowPending_ = false;
};

} // namespace zorvend
