// Tests of the selection: press, move and release give the frame's bounds and the grab rectangle.

#include "core/selection.h"

#include "core/fixed_behaviour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvend {
namespace {

struct Event {
    enum Kind { Press, Track, Release, Reset } kind;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct Case {
    std::string name;
    std::vector<Event> events;
    Rect frame;
    Rect grab;
    bool dragging;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SelectionSequence : public testing::TestWithParam<Case> {};

TEST_P(SelectionSequence, GivesFrameAndGrabRect)
{
    SelectionState state;
    Rect frame = kFrameInitialBounds;
    for (const Event& e : GetParam().events) {
        switch (e.kind) {
        case Event::Press: PressAt(state, frame, e.x, e.y); break;
        case Event::Track: TrackTo(state, frame, e.x, e.y); break;
        case Event::Release: ReleaseAt(state, e.x, e.y); break;
        case Event::Reset: ResetFrame(frame); break;
        }
    }
    EXPECT_EQ(frame, GetParam().frame);
    EXPECT_EQ(MakeGrabRect(state), GetParam().grab);
    EXPECT_EQ(state.Dragging, GetParam().dragging);
}

using E = Event;
INSTANTIATE_TEST_SUITE_P(Cases, SelectionSequence, testing::Values(
    Case{"NothingYet", {}, {120, 96, 1, 1}, {0, 0, 0, 0}, false},
    Case{"DragUpAndLeftGivesNegativeFrame",
         {{E::Press, 10, 20}, {E::Track, 5, 8}}, {10, 20, -5, -12}, {0, 0, 10, 20}, true},
    Case{"ReleaseAwayFromLastMoveKeepsFrame",
         {{E::Press, 30, 40}, {E::Track, 50, 60}, {E::Release, 10, 15}}, {30, 40, 20, 20}, {10, 15, 20, 25}, false},
    Case{"ClickGivesZeroExtent",
         {{E::Press, 10, 20}, {E::Release, 10, 20}}, {10, 20, 0, 0}, {10, 20, 0, 0}, false},
    Case{"ReleaseWithoutPressUsesOrigin",
         {{E::Release, 200, 150}}, {120, 96, 1, 1}, {0, 0, 200, 150}, false},
    Case{"TrackBeforePressDoesNothing",
         {{E::Track, 300, 300}}, {120, 96, 1, 1}, {0, 0, 0, 0}, false},
    Case{"TrackAfterReleaseDoesNothing",
         {{E::Press, 1, 2}, {E::Release, 5, 5}, {E::Track, 300, 300}}, {1, 2, 0, 0}, {1, 2, 4, 3}, false},
    Case{"ResetDuringDrag",
         {{E::Press, 40, 50}, {E::Track, 60, 70}, {E::Reset}}, {100, 100, 1, 1}, {0, 0, 40, 50}, true},
    Case{"TrackAfterResetResizesFromPress",
         {{E::Press, 40, 50}, {E::Reset}, {E::Track, 45, 52}}, {40, 50, 5, 2}, {0, 0, 40, 50}, true},
    Case{"NegativeCoordinatesAreKept",
         {{E::Press, -100, 50}, {E::Release, 20, -30}}, {-100, 50, 0, 0}, {-100, -30, 120, 80}, false},
    Case{"SecondPressRestartsSelection",
         {{E::Press, 5, 5}, {E::Track, 9, 9}, {E::Press, 50, 60}, {E::Release, 70, 65}},
         {50, 60, 0, 0}, {50, 60, 20, 5}, false},
    Case{"ExtremesOfSixteenBitPositions",
         {{E::Press, -32768, -32768}, {E::Track, 32767, 32767}, {E::Release, 32767, 32767}},
         {-32768, -32768, 65535, 65535}, {-32768, -32768, 65535, 65535}, false}
), [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(ResetFrame, LeavesSelectionAlone)
{
    SelectionState state;
    Rect frame;
    PressAt(state, frame, 7, 8);
    ReleaseAt(state, 9, 10);
    ResetFrame(frame);
    EXPECT_EQ(state.StartX, 7);
    EXPECT_EQ(state.StartY, 8);
    EXPECT_EQ(state.EndX, 9);
    EXPECT_EQ(state.EndY, 10);
    EXPECT_FALSE(state.Dragging);
}

} // namespace
} // namespace zorvend
