// Tests of loading the regional formats: fallbacks, the items read, the calendar's date patterns.

#include "core/file_name/locale_formats.h"

#include <gtest/gtest.h>

#include "locale_fakes.h"

namespace zorvend {
namespace {

using testing::FakeLocaleItems;

// A fake that is given only a locale identifier answers no item query. Each value then comes from
// a fixed US-style fallback: a 12-hour clock with the marker after the time, lower-case marker
// texts, and English month and day names.
TEST(LoadLocaleFormats, FailedQueriesGiveTheFallbacks)
{
    const LocaleFormats formats = LoadLocaleFormats(FakeLocaleItems(0x0409));
    EXPECT_EQ(formats.DateSeparator, u'/');
    EXPECT_EQ(formats.TimeSeparator, u':');
    EXPECT_EQ(formats.ShortDatePattern, u"m/d/yy");
    EXPECT_EQ(formats.LongDatePattern, u"mmmm d, yyyy");
    EXPECT_EQ(formats.ShortTimePattern, u"h:mm AMPM");
    EXPECT_EQ(formats.LongTimePattern, u"h:mm:ss AMPM");
    EXPECT_EQ(formats.AmText, u"am");
    EXPECT_EQ(formats.PmText, u"pm");
    EXPECT_EQ(formats.ShortMonthNames[0], u"Jan");
    EXPECT_EQ(formats.LongMonthNames[11], u"December");
    EXPECT_EQ(formats.ShortDayNames[0], u"Sun");
    EXPECT_EQ(formats.LongDayNames[6], u"Saturday");
}

// An item set to an empty string is a query that succeeds with no text, which is not the same as a
// failed query. Separators, patterns and marker texts keep that emptiness, but an empty month or
// day name still takes its English fallback.
TEST(LoadLocaleFormats, EmptyItemsStayEmptyExceptNames)
{
    FakeLocaleItems locale(0x0409);
    for (LocaleItem item :
        {LocaleItem::SDATE, LocaleItem::STIME, LocaleItem::SSHORTDATE, LocaleItem::SLONGDATE, LocaleItem::S1159,
            LocaleItem::S2359, LocaleItem::SMONTHNAME1, NthLocaleItem(LocaleItem::SABBREVDAYNAME1, 7)}) {
        // Day item 7 is Sunday in the locale's Monday-first count, so it is the item that feeds
        // ShortDayNames[0].
        locale.Set(item, u"");
    }
    const LocaleFormats formats = LoadLocaleFormats(locale);
    // An empty separator string gives the character '\0', not the fallback '/' or ':'.
    EXPECT_EQ(formats.DateSeparator, u'\0');
    EXPECT_EQ(formats.TimeSeparator, u'\0');
    EXPECT_EQ(formats.ShortDatePattern, u"");
    EXPECT_EQ(formats.LongDatePattern, u"");
    EXPECT_EQ(formats.AmText, u"");
    EXPECT_EQ(formats.PmText, u"");
    EXPECT_EQ(formats.LongMonthNames[0], u"January");
    EXPECT_EQ(formats.ShortDayNames[0], u"Sun");
}

TEST(LoadLocaleFormats, ReadsTheLocalesItems)
{
    FakeLocaleItems locale(0x0407);
    locale.Set(LocaleItem::SDATE, u".-"); // only the first code unit counts
    // A separator outside ASCII is kept as its single code unit.
    locale.Set(LocaleItem::STIME, u"\u65F6");
    // No calendar type is set, so the patterns are not translated and have no 'g' to drop, and
    // they come back unchanged.
    locale.Set(LocaleItem::SSHORTDATE, u"dd.MM.yyyy");
    locale.Set(LocaleItem::SLONGDATE, u"dddd, d. MMMM yyyy");
    locale.Set(LocaleItem::S1159, u"vorm.");
    locale.Set(LocaleItem::S2359, u"nachm.");
    const char16_t* longMonths[12] = {u"Januar", u"Februar", u"März", u"April", u"Mai", u"Juni", u"Juli", u"August",
        u"September", u"Oktober", u"November", u"Dezember"};
    for (int month = 1; month <= 12; ++month) {
        locale.Set(NthLocaleItem(LocaleItem::SMONTHNAME1, month), longMonths[month - 1]);
        // The abbreviation is the first three code units of the long name, so "Dezember" gives
        // "Dez".
        locale.Set(NthLocaleItem(LocaleItem::SABBREVMONTHNAME1, month), std::u16string(longMonths[month - 1], 3));
    }
    // The locale counts from Monday, the record from Sunday.
    const char16_t* longDays[7] = {
        u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag", u"Sonntag"};
    // Item n for n from 1 to 6 lands at index n, and item 7 (Sonntag) lands at index 0.
    for (int day = 1; day <= 7; ++day) {
        locale.Set(NthLocaleItem(LocaleItem::SDAYNAME1, day), longDays[day - 1]);
        // Two code units each, so Samstag gives "Sa" at index 6.
        locale.Set(NthLocaleItem(LocaleItem::SABBREVDAYNAME1, day), std::u16string(longDays[day - 1], 2));
    }
    const LocaleFormats formats = LoadLocaleFormats(locale);
    EXPECT_EQ(formats.DateSeparator, u'.');
    EXPECT_EQ(formats.TimeSeparator, u'\u65F6');
    EXPECT_EQ(formats.ShortDatePattern, u"dd.MM.yyyy");
    EXPECT_EQ(formats.LongDatePattern, u"dddd, d. MMMM yyyy");
    EXPECT_EQ(formats.AmText, u"vorm.");
    EXPECT_EQ(formats.PmText, u"nachm.");
    EXPECT_EQ(formats.LongMonthNames[2], u"März");
    EXPECT_EQ(formats.ShortMonthNames[11], u"Dez");
    EXPECT_EQ(formats.LongDayNames[0], u"Sonntag");
    EXPECT_EQ(formats.LongDayNames[1], u"Montag");
    EXPECT_EQ(formats.ShortDayNames[6], u"Sa");
    // 0x0407 splits into its low 10 bits (7) and the bits above them (0x0407 >> 10 = 1).
    EXPECT_EQ(formats.PrimaryLanguage, 7);
    EXPECT_EQ(formats.SubLanguage, 1);
}

TEST(LoadLocaleFormats, LanguageComesFromTheLocaleIdentifier)
{
    struct Case {
        std::uint32_t localeId;
        int primary;
        int sub;
    };
    // The primary language is the low 10 bits and the sublanguage is bits 10 to 15; bits above 16
    // are ignored. For 0x0C07 that is 7 and 0x0C07 >> 10 = 3, and for 0xFC00 it is 0 and 63. When
    // the low 16 bits are all zero, as in 0x0000 and 0x10000, the result is 9 and 1.
    for (const Case& c :
        {Case {0x0411, 17, 1}, Case {0x0404, 4, 1}, Case {0x0804, 4, 2}, Case {0x0419, 25, 1}, Case {0x0C07, 7, 3},
            Case {0x50409, 9, 1}, Case {0x0000, 9, 1}, Case {0x10000, 9, 1}, Case {0xFC00, 0, 63}}) {
        // Every item query fails here, so the language fields can only come from the identifier.
        const LocaleFormats formats = LoadLocaleFormats(FakeLocaleItems(c.localeId));
        EXPECT_EQ(formats.PrimaryLanguage, c.primary) << std::hex << c.localeId;
        EXPECT_EQ(formats.SubLanguage, c.sub) << std::hex << c.localeId;
    }
}

// Only the items ITIME, ITLZERO and ITIMEMARKPOSN shape the patterns, and ':' is always their
// separator. ITIME 1 gives a 24-hour clock with no marker, ITIME 0 adds "AMPM", and any other
// value (such as 2) gives no marker. A nonzero ITLZERO gives "hh". A nonzero ITIMEMARKPOSN puts
// the marker first. A failed query, an empty string or text that is not a number all count as 0.
TEST(LoadLocaleFormats, TimePatternsComeFromThreeItemsOnly)
{
    struct Case {
        const char16_t* itime; // nullptr: the query fails
        const char16_t* itlzero;
        const char16_t* itimemarkposn;
        const char16_t* shortTime;
        const char16_t* longTime;
    };
    // With ITIME 1 the marker position "1" in the second case has no effect, because there is no
    // marker to place.
    for (const Case& c : {
             Case {u"1", u"0", u"0", u"h:mm", u"h:mm:ss"},
             Case {u"1", u"1", u"1", u"hh:mm", u"hh:mm:ss"},
             Case {u"0", u"0", u"0", u"h:mm AMPM", u"h:mm:ss AMPM"},
             Case {u"0", u"1", u"0", u"hh:mm AMPM", u"hh:mm:ss AMPM"},
             Case {u"0", u"0", u"1", u"AMPM h:mm", u"AMPM h:mm:ss"},
             Case {u"0", u"2", u"-1", u"AMPM hh:mm", u"AMPM hh:mm:ss"},
             Case {u"2", u"0", u"1", u"h:mm", u"h:mm:ss"}, // neither clock: no marker
             Case {nullptr, nullptr, nullptr, u"h:mm AMPM", u"h:mm:ss AMPM"},
             Case {u"one", u"yes", u"1x", u"h:mm AMPM", u"h:mm:ss AMPM"}, // not numbers: 0
             Case {u"", u"", u"", u"h:mm AMPM", u"h:mm:ss AMPM"},
         }) {
        FakeLocaleItems locale(0x0409);
        locale.Set(LocaleItem::STIME, u"-"); // the separator item never shapes the patterns
        // An item that is left unset makes its query fail.
        if (c.itime)
            locale.Set(LocaleItem::ITIME, c.itime);
        if (c.itlzero)
            locale.Set(LocaleItem::ITLZERO, c.itlzero);
        if (c.itimemarkposn)
            locale.Set(LocaleItem::ITIMEMARKPOSN, c.itimemarkposn);
        const LocaleFormats formats = LoadLocaleFormats(locale);
        EXPECT_EQ(formats.ShortTimePattern, c.shortTime);
        EXPECT_EQ(formats.LongTimePattern, c.longTime);
    }
}

// With no calendar type, or one that is not a number, the 'g' specifiers are removed. With type 3
// each "gg" widens to "ggg" and each 'y' becomes 'e'. Quoted literals and the letters d and M are
// left alone in both cases.
TEST(LoadLocaleFormats, DatePatternsFollowTheCalendar)
{
    FakeLocaleItems japan(0x0411);
    japan.Set(LocaleItem::SSHORTDATE, u"ggyy/MM/dd");
    japan.Set(LocaleItem::SLONGDATE, u"gg yyyy'年'M'月'd'日'");
    EXPECT_EQ(LoadLocaleFormats(japan).ShortDatePattern, u"yy/MM/dd"); // no calendar type: Gregorian

    // The same patterns are loaded again, this time with the era translation.
    japan.Set(LocaleItem::ICALENDARTYPE, u"3");
    const LocaleFormats era = LoadLocaleFormats(japan);
    EXPECT_EQ(era.ShortDatePattern, u"gggee/MM/dd");
    EXPECT_EQ(era.LongDatePattern, u"ggg eeee'年'M'月'd'日'");

    japan.Set(LocaleItem::ICALENDARTYPE, u"japanese"); // not a number: Gregorian
    // Only the "gg" is removed, so the space after it stays at the front of the pattern.
    EXPECT_EQ(LoadLocaleFormats(japan).LongDatePattern, u" yyyy'年'M'月'd'日'");

    // The fallback pattern goes through the translation too.
    FakeLocaleItems eraOnly(0x0411, {{LocaleItem::ICALENDARTYPE, u"3"}});
    // The fallback "m/d/yy" keeps its m and d, and its "yy" becomes "ee".
    EXPECT_EQ(LoadLocaleFormats(eraOnly).ShortDatePattern, u"m/d/ee");
}

} // namespace
} // namespace zorvend
