// The keys that are the P of Alt+P: each giving a Latin p in some group, else the key in P's place.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvend {

// One key of the keyboard as the current keymap has it.
struct KeymapKey {
    std::uint32_t Keycode = 0;
    // The key's place on the keyboard, as the keymap names it: "AD10" is the
    // tenth key of the top letter row, P on a QWERTY keyboard.
    std::string Position;
    // What the key gives without Shift, one symbol (X keysym) per layout
    // group it has.
    std::vector<std::uint32_t> Symbols;
};

// The keys that are the P of Alt+P, as Windows maps its letter keys: every
// key that gives a Latin p in some group, so Dvorak's p and not its l; where
// no group has one, as in a Cyrillic-only layout, the key in P's place.
// Empty when the keyboard has neither.
std::vector<std::uint32_t> HotkeyKeycodes(const std::vector<KeymapKey>& keys);

} // namespace zorvend
