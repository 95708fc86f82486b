// Tests of which keys are Alt+P's P: every key with a Latin p, else the key in P's place.

#include "platform/x11/hotkey_keys.h"

#include <gtest/gtest.h>

namespace zorvend::test {
namespace {

// Keysyms of the letters used below.
constexpr std::uint32_t p = 0x70, l = 0x6C, r = 0x72;
constexpr std::uint32_t ze = 0x6DA, ka = 0x6CB; // Cyrillic з and к

// The keys of the top letter row where P and Dvorak's l and p live, with
// evdev's keycodes.
std::vector<KeymapKey> Keyboard(std::vector<std::uint32_t> ad04, std::vector<std::uint32_t> ad10)
{
    return {{26, "AD03", {}}, {27, "AD04", std::move(ad04)}, {33, "AD10", std::move(ad10)}, {34, "AD11", {}}};
}

TEST(HotkeyKeycodes, EveryKeyWithALatinPElseTheKeyInPsPlace)
{
    const struct {
        const char* layout;
        std::vector<KeymapKey> keys;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {"us", Keyboard({r}, {p}), {33}},
        {"us,ru: p in the first group", Keyboard({r, ka}, {p, ze}), {33}},
        {"ru,us: p in the second group", Keyboard({ka, r}, {ze, p}), {33}},
        {"us dvorak: p where QWERTY has r", Keyboard({p}, {l}), {27}},
        {"us,us dvorak: both keys", Keyboard({r, p}, {p, l}), {27, 33}},
        {"ru alone: no Latin p", Keyboard({ka}, {ze}), {33}},
        {"no p and no P place", {{27, "AD04", {ka}}}, {}},
        {"capital P unshifted", Keyboard({r}, {0x50}), {33}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HotkeyKeycodes(c.keys), c.expected) << c.layout;
}

} // namespace
} // namespace zorvend::test
