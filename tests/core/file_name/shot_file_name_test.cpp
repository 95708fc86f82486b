// Tests of the screenshot's file name: two locales, 12-hour clock, midnight, refused characters.

#include "core/file_name/shot_file_name.h"

#include <gtest/gtest.h>

#include "core/file_name/file_name_characters.h"
#include "locale_fakes.h"

namespace zorvend {
namespace {

using testing::FailingCalendar;
using testing::FakeLocaleItems;
using testing::JapaneseEraCalendar;
using testing::ScriptedClock;

// Every reading falls on one fixed day and has its last field at zero, so the examples differ only
// in the time of day.
LocalDateTime On14December(int hour, int minute, int second)
{
    return {2025, 12, 14, hour, minute, second, 0};
}

// Locale A of the worked example: 24-hour clock, dots in a literal date.
FakeLocaleItems LocaleA()
{
    // With ITIME 1 and ITLZERO 0 the hour has no marker and no leading zero.
    return FakeLocaleItems(0x0419,
        {{LocaleItem::SSHORTDATE, u"dd.MM.yyyy"}, {LocaleItem::SDATE, u"."}, {LocaleItem::STIME, u":"},
            {LocaleItem::ITIME, u"1"}, {LocaleItem::ITLZERO, u"0"}});
}

// Locale B: US, 12-hour clock with the marker after the time.
FakeLocaleItems LocaleB()
{
    // With ITIME 0, ITLZERO 0 and ITIMEMARKPOSN 0 the hour runs from 1 to 12 and "AM" or "PM"
    // follows the time.
    return FakeLocaleItems(0x0409,
        {{LocaleItem::SSHORTDATE, u"M/d/yyyy"}, {LocaleItem::SDATE, u"/"}, {LocaleItem::STIME, u":"},
            {LocaleItem::ITIME, u"0"}, {LocaleItem::ITLZERO, u"0"}, {LocaleItem::ITIMEMARKPOSN, u"0"},
            {LocaleItem::S1159, u"AM"}, {LocaleItem::S2359, u"PM"}});
}

// LoadLocaleFormats must run before BuildShotFileName, or the name uses the fallbacks. The
// scripted clock hands out the readings in order, and building a name reads it twice, once for the
// date and once for the time.
std::u16string NameAt(const LocaleItems& locale, std::vector<LocalDateTime> readings)
{
    FailingCalendar calendar;
    ScriptedClock clock(std::move(readings));
    ShotFileNamer namer(locale, calendar, clock);
    namer.LoadLocaleFormats();
    std::u16string name = namer.BuildShotFileName();
    EXPECT_EQ(clock.Reads(), 2u) << "one reading for the date, one for the time";
    return name;
}

// Both reads get the same reading, so the date and the time agree.
std::u16string NameAt(const LocaleItems& locale, const LocalDateTime& time)
{
    return NameAt(locale, {time, time});
}

TEST(BuildShotFileName, WorkedExamples)
{
    // The date pattern gives "14.12.2025" and the time becomes "9.05.07": the hour has no leading
    // zero, minutes and seconds have two digits, and the separator is a dot. The time goes in
    // parentheses and ".jpg" is added.
    EXPECT_EQ(NameAt(LocaleA(), On14December(9, 5, 7)), u"14.12.2025(9.05.07).jpg");
    // The "/" of the US date would make the name a path into missing
    // directories; it becomes "-".
    EXPECT_EQ(NameAt(LocaleB(), On14December(15, 5, 7)), u"12-14-2025(3.05.07 PM).jpg");
}

TEST(BuildShotFileName, TwelveHourClockAroundMidnightAndNoon)
{
    // Hour 0 shows as 12 with "AM", and hour 12 shows as 12 with "PM".
    EXPECT_EQ(NameAt(LocaleB(), On14December(0, 30, 15)), u"12-14-2025(12.30.15 AM).jpg");
    EXPECT_EQ(NameAt(LocaleB(), On14December(12, 0, 0)), u"12-14-2025(12.00.00 PM).jpg");
}

TEST(BuildShotFileName, MidnightBetweenTheTwoReadings)
{
    // The date comes from the first reading (the 14th) and the time from the second (midnight of
    // the 15th), so the name mixes the two days.
    EXPECT_EQ(
        NameAt(LocaleA(), {{2025, 12, 14, 23, 59, 59, 999}, {2025, 12, 15, 0, 0, 0, 0}}), u"14.12.2025(0.00.00).jpg");
}

TEST(BuildShotFileName, LeadingZeroAndMarkerPosition)
{
    FakeLocaleItems zero = LocaleA();
    zero.Set(LocaleItem::ITLZERO, u"1");
    // ITLZERO 1 pads the hour, turning 9 into "09".
    EXPECT_EQ(NameAt(zero, On14December(9, 5, 7)), u"14.12.2025(09.05.07).jpg");

    FakeLocaleItems markerFirst = LocaleB();
    markerFirst.Set(LocaleItem::ITIMEMARKPOSN, u"1");
    // ITIMEMARKPOSN 1 moves "PM" in front of the time.
    EXPECT_EQ(NameAt(markerFirst, On14December(15, 5, 7)), u"12-14-2025(PM 3.05.07).jpg");
}

TEST(BuildShotFileName, DateIsFormattedWithTheTimeOfDayZero)
{
    // A short date pattern with time specifiers shows midnight, and "c" shows
    // the date alone.
    FakeLocaleItems locale = LocaleA();
    locale.Set(LocaleItem::SSHORTDATE, u"yyyy-MM-dd hh.nn");
    // The date is formatted at midnight, so "hh.nn" shows "00.00" even though the reading is 9:05.
    EXPECT_EQ(NameAt(locale, On14December(9, 5, 7)), u"2025-12-14 00.00(9.05.07).jpg");
    locale.Set(LocaleItem::SSHORTDATE, u"");
    // An empty date pattern leaves nothing before the parenthesis.
    EXPECT_EQ(NameAt(locale, On14December(9, 5, 7)), u"(9.05.07).jpg");
}

TEST(BuildShotFileName, TimeSeparatorIsAlwaysADot)
{
    FakeLocaleItems locale = LocaleA();
    locale.Set(LocaleItem::STIME, u"\u65F6");
    FailingCalendar calendar;
    // Four readings, two for each of the two names.
    ScriptedClock clock({On14December(9, 5, 7), On14December(9, 5, 7), On14December(10, 0, 0), On14December(10, 0, 0)});
    ShotFileNamer namer(locale, calendar, clock);
    namer.LoadLocaleFormats();
    EXPECT_EQ(namer.Formats().TimeSeparator, u'\u65F6');
    EXPECT_EQ(namer.BuildShotFileName(), u"14.12.2025(9.05.07).jpg");
    // A reload puts the locale's separator back; the next name still has dots.
    namer.LoadLocaleFormats();
    EXPECT_EQ(namer.Formats().TimeSeparator, u'\u65F6');
    EXPECT_EQ(namer.BuildShotFileName(), u"14.12.2025(10.00.00).jpg");
    // Building a name stores '.' as the separator, so Formats() read after a build no longer shows
    // the locale's value.
    EXPECT_EQ(namer.Formats().TimeSeparator, u'.');
}

TEST(BuildShotFileName, BeforeTheFirstLoadUsesTheFallbacks)
{
    FakeLocaleItems locale = LocaleA();
    FailingCalendar calendar;
    ScriptedClock clock({On14December(15, 5, 7), On14December(15, 5, 7)});
    ShotFileNamer namer(locale, calendar, clock);
    // With no load, the fallback "m/d/yy" gives "12-14-25", its slashes replaced by '-', and hour
    // 15 shows as 3 with the fallback "pm".
    EXPECT_EQ(namer.BuildShotFileName(), u"12-14-25(3.05.07 pm).jpg");
}

TEST(BuildShotFileName, JapaneseEraCalendar)
{
    // Calendar type 3 turns "ggyy" into "gggee", so the era text and the two-digit era year come
    // from the calendar object. The slashes become '-', and ITIME 1 with ITLZERO 1 gives
    // "15.05.07".
    FakeLocaleItems japan(0x0411,
        {{LocaleItem::SSHORTDATE, u"ggyy/MM/dd"}, {LocaleItem::SDATE, u"/"}, {LocaleItem::ITIME, u"1"},
            {LocaleItem::ITLZERO, u"1"}, {LocaleItem::ICALENDARTYPE, u"3"}});
    JapaneseEraCalendar calendar;
    ScriptedClock clock({On14December(15, 5, 7), On14December(15, 5, 7)});
    ShotFileNamer namer(japan, calendar, clock);
    namer.LoadLocaleFormats();
    EXPECT_EQ(namer.BuildShotFileName(), u"令和07-12-14(15.05.07).jpg");
}

TEST(ReplaceRefusedNameCharacters, PosixRefusesSlashAndNul)
{
    // Under the Posix rules only '/' and NUL become '-'. Backslashes, control characters and the
    // non-ASCII character near the end all pass unchanged.
    const std::u16string name = u"a/b\\c:d*e?f\"g<h>i|j\x01k\x1Fl\x7Fm" + std::u16string(1, u'\0') + u"n\u2215o";
    EXPECT_EQ(
        ReplaceRefusedNameCharacters(name, FileNameRules::Posix), u"a-b\\c:d*e?f\"g<h>i|j\x01k\x1Fl\x7Fm-n\u2215o");
}

TEST(ReplaceRefusedNameCharacters, WindowsRefusesItsSetAndControlCharacters)
{
    const std::u16string name = u"a/b\\c:d*e?f\"g<h>i|j\x01k\x1Fl\x7Fm" + std::u16string(1, u'\0') + u"n\u2215o";
    EXPECT_EQ(ReplaceRefusedNameCharacters(name, FileNameRules::Windows), u"a-b-c-d-e-f-g-h-i-j-k-l\x7Fm-n\u2215o");
}

TEST(ReplaceRefusedNameCharacters, LeavesEverythingElseAlone)
{
    for (FileNameRules rules : {FileNameRules::Posix, FileNameRules::Windows}) {
        EXPECT_EQ(
            ReplaceRefusedNameCharacters(u"14.12.2025(9.05.07 午後).jpg", rules), u"14.12.2025(9.05.07 午後).jpg");
        // A character outside the BMP, stored as a surrogate pair, passes unchanged under both
        // sets of rules.
        EXPECT_EQ(ReplaceRefusedNameCharacters(u"\U0001F600 .jpg", rules), u"\U0001F600 .jpg");
    }
}

} // namespace
} // namespace zorvend
