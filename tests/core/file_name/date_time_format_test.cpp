// Tests of the date and time formatter: every picture letter, markers, nesting, eras, the limit.

#include "core/file_name/date_time_format.h"

#include <gtest/gtest.h>

#include "locale_fakes.h"

namespace zorvend {
namespace {

using testing::FailingCalendar;
using testing::FixedEraCalendar;
using testing::JapaneseEraCalendar;

// Sunday 14 December 2025, 15:05:07.089.
constexpr LocalDateTime kAfternoon {2025, 12, 14, 15, 5, 7, 89};

// Keeps kAfternoon's date and changes only the time, for the hour, second and millisecond cases.
LocalDateTime At(int hour, int minute = 5, int second = 7, int millisecond = 89)
{
    return {2025, 12, 14, hour, minute, second, millisecond};
}

// US-like formats whose AM/PM texts differ from every marker as written.
LocaleFormats UsFormats()
{
    LocaleFormats formats;
    formats.ShortDatePattern = u"M/d/yyyy";
    formats.LongDatePattern = u"dddd, MMMM d, yyyy";
    // Texts unlike am/pm and a/p, so the output shows whether a marker was copied as written or
    // replaced by the locale's text.
    formats.AmText = u"a.m.";
    formats.PmText = u"p.m.";
    return formats;
}

// One table row: a pattern, the moment to format and the expected text.
struct Case {
    const char16_t* pattern;
    LocalDateTime value;
    const char16_t* expected;
};

// Names each case by its pattern in the test listing.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << ::testing::PrintToString(std::u16string(c.pattern));
}

class FormatterCases : public ::testing::TestWithParam<Case> { };

TEST_P(FormatterCases, ExpandsPattern)
{
    const Case& c = GetParam();
    // Every era request fails with this calendar; none of these patterns uses an era letter.
    FailingCalendar calendar;
    EXPECT_EQ(FormatDateTimeText(c.pattern, c.value, UsFormats(), calendar), c.expected);
}

// Whether m means minutes or month depends on the letter before it. In h m m only the first m
// follows the hour and gives 5, while the second gives the month, 12.
INSTANTIATE_TEST_SUITE_P(RememberedLetter, FormatterCases,
    ::testing::Values(Case {u"h.mm", kAfternoon, u"15.05"}, // m after h is minutes
        Case {u"h x mm", kAfternoon, u"15 x 12"}, // x is remembered: month
        Case {u"h 'x' mm", kAfternoon, u"15 x 05"}, // quoted letters are not
        Case {u"hh:MM", kAfternoon, u"15:05"},
        Case {u"h m m", kAfternoon, u"15 5 12"}, // the minutes are remembered as n
        Case {u"h mmm mmmm", kAfternoon, u"15 05 December"}, Case {u"n nn nnn", kAfternoon, u"5 05 05"}));

// Letters that name no field are copied unchanged. yy takes the last two digits of the year, and
// yyyy pads to four but never cuts, so 12345 stays whole and year 5 becomes 0005. z gives
// milliseconds, three digits from zzz on.
INSTANTIATE_TEST_SUITE_P(Fields, FormatterCases,
    ::testing::Values(Case {u"d dd ddd dddd", {2025, 3, 5, 0, 0, 0, 0}, u"5 05 Wed Wednesday"},
        Case {u"m mm mmm mmmm mmmmm", {2025, 3, 5, 0, 0, 0, 0}, u"3 03 Mar March March"},
        Case {u"dD", kAfternoon, u"1414"}, // runs of exactly the same character
        Case {u"y yy yyy yyyy yyyyy", kAfternoon, u"25 25 2025 2025 2025"},
        Case {u"yy yyyy", {5, 1, 1, 0, 0, 0, 0}, u"05 0005"}, Case {u"yy yyyy", {12345, 1, 1, 0, 0, 0, 0}, u"45 12345"},
        Case {u"h hh hhh", At(9), u"9 09 09"}, Case {u"s ss sss", At(9), u"7 07 07"},
        Case {u"z zz zzz zzzz", At(9), u"89 89 089 089"}, Case {u"ZZZ", At(9, 5, 7, 5), u"005"},
        Case {u"b f i j k l o p q r u v w x", kAfternoon, u"b f i j k l o p q r u v w x"}));

// am/pm and a/p are written in the case given, while AMPM in any case writes the locale's text.
// aaa gives the short day name and aaaa the full one; a single a or A is copied.
INSTANTIATE_TEST_SUITE_P(Markers, FormatterCases,
    ::testing::Values(Case {u"h:mm am/pm", kAfternoon, u"3:05 pm"}, // as written, lower case
        Case {u"h:mm am/pm", At(9), u"9:05 am"}, Case {u"h:mm AM/pm", kAfternoon, u"3:05 pm"},
        Case {u"h:mm Am/Pm", At(9), u"9:05 Am"},
        Case {u"h:mm AMPM", kAfternoon, u"3:05 p.m."}, // the locale's texts, any case
        Case {u"h:mm ampm", At(9), u"9:05 a.m."}, Case {u"h:mm aMpM", kAfternoon, u"3:05 p.m."},
        Case {u"h:mm a/p", kAfternoon, u"3:05 p"}, Case {u"h:mm A/P", At(9), u"9:05 A"},
        Case {u"AAAA|aaa|AaAa", kAfternoon, u"Sunday|Sun|Sunday"}, Case {u"a|A x", kAfternoon, u"a|A x"},
        Case {u"AM", kAfternoon, u"A12"}, // no marker: A, then M is the month
        Case {u"AAAAA", kAfternoon, u"SundayA"})); // AAAA is tried before AAA

// A marker switches the h before it to the twelve-hour clock only if the scan from that h meets
// the marker before another h or unquoted a. Midnight becomes 12 under a marker but 0 without one.
INSTANTIATE_TEST_SUITE_P(TwelveHourClock, FormatterCases,
    ::testing::Values(Case {u"h AM/PM", At(0), u"12 AM"}, Case {u"h AM/PM", At(11), u"11 AM"},
        Case {u"h AM/PM", At(12), u"12 PM"}, Case {u"h AM/PM", At(13), u"1 PM"}, Case {u"hh A/P", At(23), u"11 P"},
        Case {u"h", At(0), u"0"}, Case {u"AMPM h", kAfternoon, u"p.m. 3"}, // on for the rest of the pattern
        Case {u"h h AMPM", kAfternoon, u"15 3 p.m."}, // the scan stops at the next h
        Case {u"h a AMPM", kAfternoon, u"15 a p.m."}, // and at any other a
        Case {u"h 'a' AMPM", kAfternoon, u"3 a p.m."}, // but not at a quoted one
        Case {u"h 'h' AMPM", kAfternoon, u"15 h p.m."}, // a quoted h still stops it
        Case {u"h \"x' AMPM", kAfternoon, u"3 x' AMPM"}, // both quotes switch for the scan
        Case {u"h:mm:ss aaaa AMPM", kAfternoon, u"15:05:07 Sunday p.m."}));

// c is the short date plus the long time, with the time dropped when hours, minutes and seconds
// are all zero, so 00:00:00.500 gives only the date. An empty pattern acts as c; ddddd and dddddd
// expand the date patterns, t and tt the time patterns.
INSTANTIATE_TEST_SUITE_P(NestedPatterns, FormatterCases,
    ::testing::Values(Case {u"c", kAfternoon, u"12/14/2025 3:05:07 p.m."},
        Case {u"ccc", kAfternoon, u"12/14/2025 3:05:07 p.m."},
        Case {u"c", At(0, 0, 0, 500), u"12/14/2025"}, // milliseconds do not count
        Case {u"c", At(0, 0, 1), u"12/14/2025 12:00:01 a.m."}, Case {u"", kAfternoon, u"12/14/2025 3:05:07 p.m."},
        Case {u"t|tt|ttt", kAfternoon, u"3:05 p.m.|3:05:07 p.m.|3:05:07 p.m."},
        Case {u"ddddd", kAfternoon, u"12/14/2025"},
        Case {u"dddddd|ddddddd", kAfternoon, u"Sunday, December 14, 2025|Sunday, December 14, 2025"},
        Case {u"h ddddd", kAfternoon, u"15 12/14/2025"}));

// Either quote opens a literal that ends at the same quote, so adjoining literals like 'd''d'
// simply join. An unclosed quote runs to the end, and characters outside ASCII, surrogate pairs
// included, pass through.
INSTANTIATE_TEST_SUITE_P(QuotesAndSeparators, FormatterCases,
    ::testing::Values(Case {u"'hh' \"mm\"", kAfternoon, u"hh mm"},
        Case {u"\"it's\" 'say \"hi\"'", kAfternoon, u"it's say \"hi\""}, Case {u"'d''d'", kAfternoon, u"dd"},
        Case {u"d 'unclosed d", kAfternoon, u"14 unclosed d"}, Case {u"d \"", kAfternoon, u"14 "},
        Case {u"d/m/y h:n", kAfternoon, u"14/12/25 15:5"}, Case {u"\U0001F600h", kAfternoon, u"\U0001F60015"},
        Case {u"d\u00E9\u65E5", kAfternoon, u"14\u00E9\u65E5"}));

TEST(FormatDateTimeText, NestedPatternsCannotNestAgain)
{
    LocaleFormats formats = UsFormats();
    formats.ShortDatePattern = u"d/M[c][t][tt][ddddd][dddddd]";
    formats.LongTimePattern = u"h:mm[c][t][dddddd]";
    FailingCalendar calendar;
    // Inside an expanded pattern, c, t, tt, ddddd and dddddd write nothing, so expansion never
    // recurses.
    EXPECT_EQ(FormatDateTimeText(u"ddddd", kAfternoon, formats, calendar), u"14/12[][][][][]");
    EXPECT_EQ(FormatDateTimeText(u"tt", kAfternoon, formats, calendar), u"15:05[][][]");
    EXPECT_EQ(FormatDateTimeText(u"c", kAfternoon, formats, calendar), u"14/12[][][][][] 15:05[][][]");
}

TEST(FormatDateTimeText, EmptyNestedPatternWritesNothing)
{
    LocaleFormats formats = UsFormats();
    formats.ShortDatePattern.clear();
    FailingCalendar calendar;
    // An empty short date pattern expands to nothing, not to some default.
    EXPECT_EQ(FormatDateTimeText(u"[ddddd]", kAfternoon, formats, calendar), u"[]");
}

TEST(FormatDateTimeText, SeparatorsComeFromTheLocale)
{
    LocaleFormats formats = UsFormats();
    FailingCalendar calendar;
    formats.DateSeparator = u'.';
    formats.TimeSeparator = u'\u65F6';
    // Unquoted / and : become the locale's separators, while quoted ones stay as written.
    EXPECT_EQ(FormatDateTimeText(u"d/M h:n '/:'", kAfternoon, formats, calendar), u"14.12 15\u65F65 /:");
    formats.DateSeparator = u'\0';
    formats.TimeSeparator = u'\0';
    // A zero separator writes no character at all.
    EXPECT_EQ(FormatDateTimeText(u"d/M h:n", kAfternoon, formats, calendar), u"1412 155");
}

TEST(FormatDateTimeText, OutputStopsAt256CodeUnits)
{
    FailingCalendar calendar;
    std::u16string years;
    for (int i = 0; i < 100; ++i)
        years += u"yyyy ";
    std::u16string expected;
    for (int i = 0; i < 100; ++i)
        expected += u"2025 ";
    // 100 copies of "yyyy " make 500 code units, and only the first kFormattedTextLimit survive.
    expected.resize(kFormattedTextLimit);
    EXPECT_EQ(FormatDateTimeText(years, kAfternoon, UsFormats(), calendar), expected);

    // Long names and nested patterns are cut at the same place.
    LocaleFormats formats = UsFormats();
    formats.LongMonthNames[11] = std::u16string(300, u'x');
    formats.ShortDatePattern = u"mmmm";
    // The 300-x month name is cut after "14 ", leaving kFormattedTextLimit - 3 x, and the final d
    // is never written.
    EXPECT_EQ(FormatDateTimeText(u"d ddddd d", kAfternoon, formats, calendar),
        u"14 " + std::u16string(kFormattedTextLimit - 3, u'x'));
    // An unclosed literal of 400 q is cut at the same limit.
    EXPECT_EQ(FormatDateTimeText(u"'" + std::u16string(400, u'q'), kAfternoon, formats, calendar),
        std::u16string(kFormattedTextLimit, u'q'));
}

TEST(FormatDateTimeText, EraSpecifiersUseTheAlternateCalendar)
{
    LocaleFormats japanese = UsFormats();
    japanese.PrimaryLanguage = 17;
    JapaneseEraCalendar calendar;
    // g gives the era's first character, gg and ggg the whole name. e, eee and eeee give the era
    // year unpadded, while ee pads it to two digits, so 2025 in Reiwa gives 7 and 07.
    EXPECT_EQ(FormatDateTimeText(u"gg|g|GGG|e|ee|eee|eeee", kAfternoon, japanese, calendar), u"令和|令|令和|7|07|7|7");
    EXPECT_EQ(
        FormatDateTimeText(u"ggge'年'M'月'd'日'", {1995, 1, 17, 0, 0, 0, 0}, japanese, calendar), u"平成7年1月17日");
    // A two-digit era year needs no padding: 2010 is Heisei 22.
    EXPECT_EQ(FormatDateTimeText(u"e|ee", {2010, 1, 17, 0, 0, 0, 0}, japanese, calendar), u"22|22");

    // Only Japanese shortens a single g to the first character.
    LocaleFormats english = UsFormats();
    // Outside the Japanese formats a single g gives the whole era name.
    EXPECT_EQ(FormatDateTimeText(u"g", kAfternoon, english, calendar), u"令和");
}

TEST(FormatDateTimeText, TraditionalChineseShortensFourCharacterEras)
{
    LocaleFormats taiwan = UsFormats();
    taiwan.PrimaryLanguage = 4;
    taiwan.SubLanguage = 1;
    // Here a single g keeps the last two characters of a four-character era and leaves a
    // two-character era as it is.
    EXPECT_EQ(FormatDateTimeText(u"g|gg", kAfternoon, taiwan, FixedEraCalendar(u"中華民國")), u"民國|中華民國");
    EXPECT_EQ(FormatDateTimeText(u"g", kAfternoon, taiwan, FixedEraCalendar(u"民國")), u"民國");
    // Characters, not code units: a surrogate pair is never split.
    EXPECT_EQ(FormatDateTimeText(u"g", kAfternoon, taiwan, FixedEraCalendar(u"中\U00020000民國")), u"民國");

    LocaleFormats simplified = taiwan;
    simplified.SubLanguage = 2;
    // Only SubLanguage 1 shortens; with 2 the full era name stays.
    EXPECT_EQ(FormatDateTimeText(u"g", kAfternoon, simplified, FixedEraCalendar(u"中華民國")), u"中華民國");
}

TEST(FormatDateTimeText, FailedEraFormattingGivesNothing)
{
    LocaleFormats japanese = UsFormats();
    japanese.PrimaryLanguage = 17;
    // Each era picture gives empty text when the calendar cannot format the date, so the brackets
    // are left with nothing between them.
    EXPECT_EQ(FormatDateTimeText(u"[g][gg][e][eeee]", kAfternoon, japanese, FailingCalendar()), u"[][][][]");
}

TEST(DayOfWeek, CountsFromSunday)
{
    // Sunday counts as 1 and Saturday as 7: 29 February 2024 was a Thursday (5), 1 January 2000 a
    // Saturday and 1 January 1601 a Monday.
    EXPECT_EQ(DayOfWeek({2025, 12, 14, 0, 0, 0, 0}), 1);
    EXPECT_EQ(DayOfWeek({2024, 2, 29, 0, 0, 0, 0}), 5);
    EXPECT_EQ(DayOfWeek({2000, 1, 1, 0, 0, 0, 0}), 7);
    EXPECT_EQ(DayOfWeek({1601, 1, 1, 0, 0, 0, 0}), 2);
}

} // namespace
} // namespace zorvend
