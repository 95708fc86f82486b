// The advice after a cancelled desktop screenshot, per desktop.

#include "app/portal_refusal_advice.h"

#include <gtest/gtest.h>

namespace zorvend {
namespace {

// KDE counts only as an exact, case-sensitive entry of the colon-separated list: "KDEX", "kde" and
// "X-KDE" get no advice, and neither does an empty list.
TEST(CancelledScreenshotAdvice, OnlyKdePlasmaGetsAdviceWhereverItStandsInTheList)
{
    const struct {
        const char* desktops;
        bool advised;
    } cases[] = {
        {"KDE", true},
        {"ubuntu:KDE", true},
        {"KDE:foo", true},
        {"GNOME", false},
        {"ubuntu:GNOME", false},
        {"", false},
        {"KDEX", false},
        {"kde", false},
        {"X-KDE", false},
    };
    // Any non-empty text counts as advice, so the empty string is the only "no advice" answer.
    for (const auto& c : cases)
        EXPECT_EQ(!CancelledScreenshotAdvice(c.desktops).empty(), c.advised) << c.desktops;
}

TEST(CancelledScreenshotAdvice, SaysWhatToDoOnKde)
{
    const std::string advice = CancelledScreenshotAdvice("KDE");
    // Only these two phrases are checked, so the rest of the advice may be reworded freely.
    EXPECT_NE(advice.find("create ~/Pictures"), std::string::npos) << advice;
    EXPECT_NE(advice.find("as installed"), std::string::npos) << advice;
}

} // namespace
} // namespace zorvend
