// Two ways to the trigger registered as one: the trigger endpoint first, then the global key.

#pragma once

#include "tray/hotkey.h"

namespace zorvend {

// Two ways to the trigger registered as one: the trigger endpoint, which is
// also the lock that makes one Zorvend the running one, and the global key.
// The key is tried only when the lock is had; a failure of either fails the
// registration, and what was had stays registered.
class HotkeyPair final : public Hotkey {
public:
    HotkeyPair(Hotkey& first, Hotkey& second) : first_(first), second_(second) { }

    bool Register() override { return first_.Register() && second_.Register(); }
    void Unregister() override
    {
        second_.Unregister();
        first_.Unregister();
    }

private:
    Hotkey& first_;
    Hotkey& second_;
};

} // namespace zorvend
