// Tests of the hotkey pair: the global key is tried only once the lock is had.

#include "tray/hotkey_pair.h"

#include "tray/tray_fakes.h"

#include <gtest/gtest.h>

namespace zorvend::test {
namespace {

TEST(HotkeyPair, TheKeyIsTriedOnlyWithTheLock)
{
    CallLog log;
    FakeHotkey lock(log, "lock");
    FakeHotkey key(log, "key");
    HotkeyPair pair(lock, key);

    lock.available = false;
    EXPECT_FALSE(pair.Register());
    EXPECT_EQ(log, (CallLog{"lock.Register"}));

    log.clear();
    lock.available = true;
    key.available = false;
    // Alt+P held by another program: the lock is kept, so `zorvend --trigger` still works.
    EXPECT_FALSE(pair.Register());
    EXPECT_EQ(log, (CallLog{"lock.Register", "key.Register"}));

    log.clear();
    key.available = true;
    EXPECT_TRUE(pair.Register());
    pair.Unregister();
    EXPECT_EQ(log, (CallLog{"lock.Register", "key.Register", "key.Unregister", "lock.Unregister"}));
}

} // namespace
} // namespace zorvend::test
