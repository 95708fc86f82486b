// Tests of strftime formats translated into date pictures, and of time formats' hour style.

#include "platform/posix/strftime_picture.h"

#include <gtest/gtest.h>

namespace zorvend {
namespace {

// One expected translation: a strftime date format, the separator FormatSeparator should find, the
// picture TranslateStrftimeDate should build from it, and the long date LongDateFromOrder should
// derive.
struct DateCase {
    const char16_t* format;
    const char16_t* separator; // nullptr: none found
    const char16_t* picture;
    const char16_t* longDate; // nullptr: no order
};

// Found by gtest through argument lookup to name a failing parameter; only the format is printed.
void PrintTo(const DateCase& c, std::ostream* out)
{
    *out << ::testing::PrintToString(std::u16string(c.format));
}

class DateFormats : public ::testing::TestWithParam<DateCase> { };

TEST_P(DateFormats, TranslateToPictures)
{
    const DateCase& c = GetParam();
    // The second argument is what %r stands for; no date case uses %r, so one fixed format serves
    // them all.
    const auto pieces = ParseStrftime(c.format, u"%I:%M:%S %p");
    const auto separator = FormatSeparator(pieces);
    if (c.separator) {
        // Only the first UTF-16 unit of the expected string is compared, since the separator found
        // is a single character.
        EXPECT_EQ(separator, c.separator[0]);
    } else {
        EXPECT_EQ(separator, std::nullopt);
    }
    // The separator is passed on, so in "%d-%m/%Y" the chosen "-" stays bare while "/" comes out
    // quoted.
    EXPECT_EQ(TranslateStrftimeDate(pieces, separator), c.picture);
    // Only the order of day, month and year counts: "%d.%m.%Y" and "%d/%m/%y" both give "d MMMM
    // yyyy", and a format lacking one of the three, such as "%A, %B %e", gives none.
    const auto longDate = LongDateFromOrder(pieces);
    if (c.longDate) {
        EXPECT_EQ(longDate, c.longDate);
    } else {
        EXPECT_EQ(longDate, std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Glibc, DateFormats,
    ::testing::Values(DateCase {u"%m/%d/%Y", u"/", u"MM/dd/yyyy", u"MMMM d, yyyy"}, // en_US
        DateCase {u"%d.%m.%Y", u".", u"dd.MM.yyyy", u"d MMMM yyyy"}, // de_DE, ru_RU
        DateCase {u"%Y年%m月%d日", u"年", u"yyyy年MM月dd日", u"yyyy MMMM d"}, // ja_JP
        DateCase {u"%d/%m/%y", u"/", u"dd/MM/yy", u"d MMMM yyyy"}, // en_GB
        DateCase {u"%Y-%m-%d", u"-", u"yyyy-MM-dd", u"yyyy MMMM d"}, // sv_SE
        DateCase {u"%D", u"/", u"MM/dd/yy", u"MMMM d, yyyy"}, DateCase {u"%F", u"-", u"yyyy-MM-dd", u"yyyy MMMM d"}));

// Padding flags drop a field's leading zero ("%-d.%-m.%_Y" gives "d.M.yyyy"); fields with no
// picture letter, like %j and %U, vanish and leave only their surroundings; "%%" and a trailing
// lone "%" stay as text.
INSTANTIATE_TEST_SUITE_P(Conversions, DateFormats,
    ::testing::Values(DateCase {u"%-d.%-m.%_Y", u".", u"d.M.yyyy", u"d MMMM yyyy"},
        DateCase {u"%e %b %Y", u" ", u"d MMM yyyy", u"d MMMM yyyy"},
        DateCase {u"%A, %B %e", u",", u"dddd, MMMM d", nullptr},
        DateCase {u"%a%d", nullptr, u"ddd''dd", nullptr}, // dddd would be the day name
        DateCase {u"%EC%Ey年%m月%d日", u"年", u"gge年MM月dd日", u"yyyy MMMM d"},
        DateCase {u"%EY%m月", nullptr, u"ggeMM月", nullptr},
        DateCase {u"%d.%m.%C%y", u".", u"dd.MM.yy", u"d MMMM yyyy"}, // no century specifier
        DateCase {u"%j/%U", u"/", u"/", nullptr}, DateCase {u"%d%%%m", u"%", u"dd%MM", nullptr},
        DateCase {u"%d %", nullptr, u"dd %", nullptr}));

// Letters are quoted in single quotes, an apostrophe within them in double quotes and a double
// quote in single ones; digits and text such as "г." or "年" stay bare, while a colon is quoted.
INSTANTIATE_TEST_SUITE_P(Literals, DateFormats,
    ::testing::Values(DateCase {u"%e de %B de %Y", u" ", u"d 'de' MMMM 'de' yyyy", u"d MMMM yyyy"}, // es_ES long
        DateCase {u"%d.%m.%Y г.", u".", u"dd.MM.yyyy г.", u"d MMMM yyyy"},
        DateCase {u"%d/%m it's %Y", u"/", u"dd/MM 'it'\"'s\" yyyy", u"d MMMM yyyy"},
        DateCase {u"%d.%m \"%Y\" 12:30", u".", u"dd.MM '\"'yyyy'\"' 12':'30", u"d MMMM yyyy"},
        DateCase {u"%d-%m/%Y", u"-", u"dd-MM'/'yyyy", u"d MMMM yyyy"}, // "/" is not the separator here
        DateCase {u"Y%d", nullptr, u"'Y'dd", nullptr}));

// An empty optional expects no answer: no hour field for LeadingZero, no AM/PM marker for
// MarkerBeforeHour.
struct TimeCase {
    const char16_t* format;
    const char16_t* twelveHourFormat;
    bool twelveHour;
    std::optional<bool> leadingZero;
    std::optional<bool> markerBeforeHour;
};

class TimeFormats : public ::testing::TestWithParam<TimeCase> { };

void PrintTo(const TimeCase& c, std::ostream* out)
{
    *out << ::testing::PrintToString(std::u16string(c.format));
}

TEST_P(TimeFormats, TellTheHourStyle)
{
    const TimeCase& c = GetParam();
    const HourStyle style = AnalyzeHour(ParseStrftime(c.format, c.twelveHourFormat));
    EXPECT_EQ(style.TwelveHour, c.twelveHour);
    EXPECT_EQ(style.LeadingZero, c.leadingZero);
    EXPECT_EQ(style.MarkerBeforeHour, c.markerBeforeHour);
}

INSTANTIATE_TEST_SUITE_P(Hours, TimeFormats,
    ::testing::Values(TimeCase {u"%r", u"%I:%M:%S %p", true, true, false}, // en_US
        TimeCase {u"%T", u"", false, true, std::nullopt}, // de_DE
        TimeCase {u"%H時%M分%S秒", u"%p%I時%M分%S秒", false, true, std::nullopt}, // ja_JP
        TimeCase {u"%p%I時%M分%S秒", u"", true, true, true}, TimeCase {u"%l:%M:%S %p", u"", true, false, false},
        TimeCase {u"%k:%M", u"", false, false, std::nullopt}, TimeCase {u"%-H:%M", u"", false, false, std::nullopt},
        TimeCase {u"%I.%M", u"", true, true, std::nullopt}, TimeCase {u"%p %R", u"", true, true, true},
        TimeCase {u"%r", u"", true, true, false}, // %r without a 12-hour format
        TimeCase {u"%r", u"%r", true, std::nullopt, std::nullopt}, // it cannot refer to itself
        TimeCase {u"%M:%S", u"", false, std::nullopt, std::nullopt}));

} // namespace
} // namespace zorvend
