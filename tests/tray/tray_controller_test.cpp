// Tests of the tray controller over fakes: start, the state table, the hide timer, the exit.

#include "tray/tray_controller.h"

#include "tray/tray_fakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zorvend::test {
namespace {

enum class State { Resting, Armed, Disarmed, Spent };

const char* Name(State s)
{
    switch (s) {
    case State::Resting: return "Resting";
    case State::Armed: return "Armed";
    case State::Disarmed: return "Disarmed";
    case State::Spent: return "Spent";
    }
    return "?";
}

// A started tray controller over fakes, as the program has it once its loop runs.
class Tray {
public:
    Tray() : icon(log), hotkey(log) {}

    void Start()
    {
        tray.Start();
        // The loop shows the overlay when it starts.
        overlay.SetVisible(true);
        tray.UpdateHideTimer();
    }

    // What the overlay does when a capture finishes: hide, then tell the tray.
    void FinishCapture()
    {
        if (!overlay.Visible())
            return; // no capture can finish on a hidden overlay
        overlay.SetVisible(false);
        tray.OnCaptureHidden();
    }

    State Current() const
    {
        const bool up = overlay.Visible();
        const bool armed = tray.OverlayArmed();
        return up ? (armed ? State::Armed : State::Disarmed) : (armed ? State::Spent : State::Resting);
    }

    // Brings a started controller into `s` through its own handlers where it can.
    void Enter(State s)
    {
        Start();
        tray.OnHideTick(); // Resting
        switch (s) {
        case State::Resting: break;
        case State::Armed: tray.OnTrigger(); break;
        case State::Disarmed: tray.OnTrigger(); tray.OnTrigger(); break;
        case State::Spent:
            // Out of reach of the controller once captures disarm; the
            // overlay is hidden behind its back to check the row anyway.
            tray.OnTrigger();
            overlay.visible_ = false;
            break;
        }
        ASSERT_EQ(Current(), s);
    }

    // The timer runs whenever a tick has an overlay to hide.
    void ExpectTimerRunsWhenDue() const
    {
        if (overlay.Visible() && !tray.OverlayArmed()) {
            EXPECT_TRUE(timer.running) << "the disarmed overlay would stay up";
        }
    }

    CallLog log;
    FakeOverlay overlay;
    FakeTrayIcon icon;
    FakeTimer timer;
    FakeHotkey hotkey;
    FakeMessageBox messages;
    TrayController tray{overlay, icon, timer, hotkey, messages, [this] { log.push_back("quit"); }};
};

TEST(TrayStart, AddsIconRegistersHotkeyAndHidesOverlayAfterFirstTick)
{
    Tray t;
    EXPECT_TRUE(t.icon.visible_);
    EXPECT_EQ(t.log, (CallLog{"icon.Show"}));

    t.Start();
    EXPECT_EQ(t.log, (CallLog{"icon.Show", "hotkey.Register"}));
    EXPECT_TRUE(t.messages.shown.empty());
    EXPECT_EQ(t.Current(), State::Disarmed);
    EXPECT_TRUE(t.timer.running);

    t.tray.OnHideTick();
    EXPECT_EQ(t.Current(), State::Resting);
    EXPECT_FALSE(t.timer.running) << "an idle program must not tick";
}

TEST(TrayStart, HotkeyTakenShowsBoxAndGoesOnWithoutIt)
{
    Tray t;
    t.hotkey.available = false;
    t.overlay.visible_ = true; // Start hides the overlay whatever it finds
    t.tray.Start();
    EXPECT_EQ(t.messages.shown,
              (std::vector<ShownBox>{{"Зорвенд v1.0", "Unable to assign Alt-P as hotkey.", MessageIcon::None}}));
    EXPECT_FALSE(t.overlay.Visible());

    t.tray.OnTrigger();
    EXPECT_EQ(t.Current(), State::Armed);
    t.tray.OnExit();
    EXPECT_EQ(t.log.back(), "hotkey.Unregister") << "unregistering is still tried at exit";
}

enum class Event { Trigger, Tick, Capture };

struct Transition {
    State from;
    Event event;
    State to;
};

void PrintTo(const Transition& t, std::ostream* os)
{
    const char* events[] = {"Trigger", "Tick", "Capture"};
    *os << Name(t.from) << " --" << events[static_cast<int>(t.event)] << "--> " << Name(t.to);
}

class StateTable : public testing::TestWithParam<Transition> {};

TEST_P(StateTable, Transition)
{
    const Transition& c = GetParam();
    Tray t;
    t.Enter(c.from);
    const int resets = t.overlay.resets;
    switch (c.event) {
    case Event::Trigger: t.tray.OnTrigger(); break;
    case Event::Tick: t.tray.OnHideTick(); break;
    case Event::Capture: t.FinishCapture(); break;
    }
    EXPECT_EQ(Name(t.Current()), std::string(Name(c.to)));
    EXPECT_EQ(t.overlay.resets - resets, c.event == Event::Trigger ? 1 : 0);
    t.ExpectTimerRunsWhenDue();
}

INSTANTIATE_TEST_SUITE_P(
    Tray, StateTable,
    testing::Values(Transition{State::Resting, Event::Trigger, State::Armed},
                    Transition{State::Resting, Event::Tick, State::Resting},
                    Transition{State::Resting, Event::Capture, State::Resting},
                    Transition{State::Armed, Event::Trigger, State::Disarmed},
                    Transition{State::Armed, Event::Tick, State::Armed},
                    // The mend: the capture's hide also disarms.
                    Transition{State::Armed, Event::Capture, State::Resting},
                    Transition{State::Disarmed, Event::Trigger, State::Armed},
                    Transition{State::Disarmed, Event::Tick, State::Resting},
                    Transition{State::Disarmed, Event::Capture, State::Resting},
                    Transition{State::Spent, Event::Trigger, State::Disarmed},
                    Transition{State::Spent, Event::Tick, State::Spent},
                    Transition{State::Spent, Event::Capture, State::Spent}));

TEST(TrayTrigger, AfterCaptureOneTriggerKeepsOverlayUp)
{
    Tray t;
    t.Enter(State::Armed);
    t.FinishCapture();
    t.tray.OnTrigger();
    t.tray.OnHideTick();
    t.tray.OnHideTick();
    EXPECT_EQ(t.Current(), State::Armed);
}

TEST(TrayTrigger, SeveralTriggersInOneIntervalTickActsOnLastValue)
{
    for (int triggers = 1; triggers <= 4; ++triggers) {
        SCOPED_TRACE(triggers);
        Tray t;
        t.Enter(State::Resting);
        const int phases = t.timer.phases;
        for (int i = 0; i < triggers; ++i)
            t.tray.OnTrigger();
        EXPECT_LE(t.timer.phases - phases, 1) << "a due tick must not be pushed back";
        t.tray.OnHideTick();
        EXPECT_EQ(t.Current(), triggers % 2 ? State::Armed : State::Resting);
        EXPECT_EQ(t.overlay.resets, triggers);
    }
}

TEST(TrayCaptureFailed, IconTellsWhyOnceAndTheOverlayStaysArmed)
{
    Tray t;
    t.Enter(State::Armed);
    t.log.clear();
    t.tray.OnCaptureFailed("Screenshot not saved: no space left on device.");
    EXPECT_EQ(t.log, (CallLog{"icon.ShowMessage Зорвенд: Screenshot not saved: no space left on device."}));
    t.tray.OnHideTick();
    EXPECT_EQ(t.Current(), State::Armed);
}

TEST(TrayTimer, RunsWheneverATickIsDueAndRestsOtherwise)
{
    // Every sequence of five events after start: a disarmed overlay always
    // has a tick coming, and a tick that leaves nothing to hide stops the timer.
    const std::vector<std::function<void(Tray&)>> events{
        [](Tray& t) { t.tray.OnTrigger(); },
        [](Tray& t) { t.tray.OnHideTick(); },
        [](Tray& t) { t.FinishCapture(); },
    };
    const int n = static_cast<int>(events.size());
    int sequences = 1;
    for (int i = 0; i < 5; ++i)
        sequences *= n;
    for (int seq = 0; seq < sequences; ++seq) {
        Tray t;
        t.Start();
        std::string trace;
        for (int k = seq, i = 0; i < 5; ++i, k /= n) {
            events[k % n](t);
            trace += std::to_string(k % n);
            SCOPED_TRACE(trace);
            t.ExpectTimerRunsWhenDue();
            if (k % n == 1) {
                EXPECT_FALSE(t.timer.running);
            }
        }
        if (testing::Test::HasFailure())
            return;
    }
}

TEST(TrayTimer, KeepsTickingWhenAHideFails)
{
    Tray t;
    t.Start();
    t.overlay.failHides = 1;
    EXPECT_THROW(t.tray.OnHideTick(), std::runtime_error);
    EXPECT_TRUE(t.timer.running);
    t.tray.OnHideTick();
    EXPECT_EQ(t.Current(), State::Resting);
    EXPECT_FALSE(t.timer.running);
}

TEST(TrayExit, RequestsQuitBeforeRemovingIconAndHotkey)
{
    Tray t;
    t.Enter(State::Armed);
    t.log.clear();
    t.tray.OnExit();
    EXPECT_EQ(t.log, (CallLog{"quit", "icon.Hide", "hotkey.Unregister"}));
    EXPECT_FALSE(t.icon.visible_);
    EXPECT_TRUE(t.overlay.Visible()) << "an overlay that is up stays up until the program ends";
}

TEST(TrayExit, FailingIconRemovalStillEndsProgram)
{
    Tray t;
    t.Enter(State::Resting);
    t.log.clear();
    t.icon.failRemove = true;
    EXPECT_THROW(t.tray.OnExit(), std::runtime_error);
    // The quit request went out first; the rest of Stop is skipped.
    EXPECT_EQ(t.log, (CallLog{"quit", "icon.Hide"}));
}

} // namespace
} // namespace zorvend::test
