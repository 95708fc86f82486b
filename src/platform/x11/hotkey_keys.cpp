// The keys that are the P of Alt+P: each giving a Latin p in some group, else the key in P's place.

#include "platform/x11/hotkey_keys.h"

#include <algorithm>

namespace zorvend {

namespace {

constexpr std::uint32_t kLatinSmallP = 0x70;   // XK_p
constexpr std::uint32_t kLatinCapitalP = 0x50; // XK_P, where a layout gives it unshifted
constexpr const char* kPPosition = "AD10";

bool GivesLatinP(const KeymapKey& key)
{
    return std::any_of(key.Symbols.begin(), key.Symbols.end(),
        [](std::uint32_t symbol) { return symbol == kLatinSmallP || symbol == kLatinCapitalP; });
}

} // namespace

std::vector<std::uint32_t> HotkeyKeycodes(const std::vector<KeymapKey>& keys)
{
    std::vector<std::uint32_t> keycodes;
    for (const KeymapKey& key : keys)
        if (GivesLatinP(key))
            keycodes.push_back(key.Keycode);
    if (keycodes.empty())
        for (const KeymapKey& key : keys)
            if (key.Position == kPPosition)
                keycodes.push_back(key.Keycode);
    return keycodes;
}

} // namespace zorvend
