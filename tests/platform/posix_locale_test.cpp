// Tests of the POSIX locale path with glibc's locales: items, eras, screenshot names, the clock.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/file_name/date_time_format.h"
#include "core/file_name/shot_file_name.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_era_calendar.h"
#include "platform/posix/posix_locale_items.h"
#include "platform/posix/posix_time_locale.h"

namespace zorvend {
namespace {

// Always answers the same reading.
class FixedClock : public Clock {
public:
    // Checks the POSIX locale path against glibc's own locale data. PosixLocaleItems reads named
    // items, PosixEraCalendar formats era fields, and PosixTimeLocale decodes strings from the
    // locale's character set. ShotFileNamer combines them with a clock into a screenshot name, and
    // FixedClock pins the moment so each locale yields one exact name. PosixClock is tested
    // against the real-time clock in a fixed zone. RequireLocale turns a missing locale into a
    // failure with instructions, so a silent fallback cannot pass for a localized result, and
    // ScopedEnv puts back any environment variable a test changes.
    explicit FixedClock(LocalDateTime time) : time_(time) { }
    LocalDateTime Now() override { return time_; }

private:
    LocalDateTime time_;
};

// scripts/deps.sh --tests generates these with localedef.
void RequireLocale(const std::string& name)
{
    // Exists tells an installed locale from one glibc cannot load.
    ASSERT_TRUE(PosixTimeLocale(name).Exists()) << name << " is not installed; run scripts/deps.sh --tests as root";
}

std::u16string ShotName(const std::string& localeName, const LocalDateTime& time)
{
    const PosixLocaleItems items(localeName);
    const PosixEraCalendar calendar(localeName);
    FixedClock clock(time);
    ShotFileNamer namer(items, calendar, clock);
    // Formats are loaded before the name is built, and BuildShotFileName reads the moment from the
    // fixed clock.
    namer.LoadLocaleFormats();
    return namer.BuildShotFileName();
}

// Fields run year, month, day, hour, minute, second, millisecond; the two moments differ only in
// hour, 9 against 15, so 12-hour locales show both markers.
constexpr LocalDateTime kMorning {2025, 12, 14, 9, 5, 7, 0};
constexpr LocalDateTime kAfternoon {2025, 12, 14, 15, 5, 7, 0};

struct NameCase {
    const char* locale;
    LocalDateTime time;
    const char16_t* name;
    // False only for the deliberately missing locale, whose case tests the fallbacks instead of
    // requiring installation.
    bool installed = true;
};

// GoogleTest uses this to print a parameter in test output instead of a raw byte dump of the
// struct.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.locale << " " << c.time.Hour;
}

class GlibcLocaleNames : public ::testing::TestWithParam<NameCase> { };

TEST_P(GlibcLocaleNames, NameTheShot)
{
    const NameCase& c = GetParam();
    if (c.installed)
        RequireLocale(c.locale);
    EXPECT_EQ(ShotName(c.locale, c.time), c.name);
}

// Worked cases: hour 15 in en_US becomes 03 with PM, and hour 0 becomes 12 with AM. C writes the
// two-digit year 25. The missing locale falls back to an unpadded 12-hour hour, 3, and a lowercase
// pm.
INSTANTIATE_TEST_SUITE_P(Generated, GlibcLocaleNames,
    ::testing::Values(
        // T_FMT %r is %I:%M:%S %p: 12-hour, padded, marker after.
        NameCase {"en_US.UTF-8", kAfternoon, u"12-14-2025(03.05.07 PM).jpg"},
        NameCase {"en_US.UTF-8", kMorning, u"12-14-2025(09.05.07 AM).jpg"},
        NameCase {"en_US.UTF-8", {2025, 12, 14, 0, 30, 15, 0}, u"12-14-2025(12.30.15 AM).jpg"},
        NameCase {"ru_RU.UTF-8", kAfternoon, u"14.12.2025(15.05.07).jpg"},
        NameCase {"ru_RU.UTF-8", kMorning, u"14.12.2025(09.05.07).jpg"},
        NameCase {"de_DE.UTF-8", kAfternoon, u"14.12.2025(15.05.07).jpg"},
        NameCase {"ja_JP.UTF-8", kAfternoon, u"2025年12月14日(15.05.07).jpg"},
        NameCase {"C", kAfternoon, u"12-14-25(15.05.07).jpg"},
        // Not installed: every fallback, English and 12-hour.
        NameCase {"xx_XX.UTF-8", kAfternoon, u"12-14-25(3.05.07 pm).jpg", false}));

TEST(PosixLocaleItems, ReadsNamesMarkersAndLanguage)
{
    RequireLocale("ja_JP.UTF-8");
    RequireLocale("ru_RU.UTF-8");
    const PosixLocaleItems japanese("ja_JP.UTF-8");
    EXPECT_EQ(japanese.LocaleId(), 0x0411u);
    EXPECT_EQ(japanese.Item(LocaleItem::S1159), u"午前");
    EXPECT_EQ(japanese.Item(LocaleItem::S2359), u"午後");
    EXPECT_EQ(japanese.Item(LocaleItem::ITIMEMARKPOSN), u"1"); // %p%I時 in T_FMT_AMPM
    EXPECT_EQ(japanese.Item(LocaleItem::ICALENDARTYPE), u"1");
    EXPECT_EQ(japanese.Item(LocaleItem::STIME), u"時");

    const PosixLocaleItems russian("ru_RU.UTF-8");
    EXPECT_EQ(russian.LocaleId(), 0x0419u);
    EXPECT_EQ(russian.Item(LocaleItem::SMONTHNAME1), u"января"); // MON_1, the form used with a day
    EXPECT_EQ(russian.Item(LocaleItem::SDAYNAME1), u"Понедельник");
    // NthLocaleItem counts on from the first day name, so the seventh is the last of the week that
    // starts with the item above.
    EXPECT_EQ(russian.Item(NthLocaleItem(LocaleItem::SDAYNAME1, 7)), u"Воскресенье");
    EXPECT_EQ(russian.Item(NthLocaleItem(LocaleItem::SABBREVMONTHNAME1, 12)), u"дек");
    // The long date comes back as a pattern in the formatter's letters, not in strftime's % codes.
    EXPECT_EQ(russian.Item(LocaleItem::SLONGDATE), u"d MMMM yyyy");
    EXPECT_EQ(russian.Item(LocaleItem::ITIME), u"1");
    // An item that exists but is empty reads as an empty string, while a missing locale gives
    // nullopt for every item, as below.
    EXPECT_EQ(russian.Item(LocaleItem::S1159), u""); // exists, empty

    const PosixLocaleItems missing("xx_XX.UTF-8");
    EXPECT_EQ(missing.LocaleId(), 0u);
    EXPECT_EQ(missing.Item(LocaleItem::SSHORTDATE), std::nullopt);
}

TEST(PosixLocaleItems, LanguageTable)
{
    // Lookup ignores the codeset and any @ modifier, and a bare language falls to one default
    // region; C, POSIX and unknown languages give 0.
    EXPECT_EQ(LocaleIdFromName("zh_TW.UTF-8"), 0x0404u);
    EXPECT_EQ(LocaleIdFromName("zh_CN.GB18030"), 0x0804u);
    EXPECT_EQ(LocaleIdFromName("zh_HK.UTF-8@stroke"), 0x0C04u);
    EXPECT_EQ(LocaleIdFromName("zh"), 0x0804u);
    EXPECT_EQ(LocaleIdFromName("ko_KR.UTF-8"), 0x0412u);
    EXPECT_EQ(LocaleIdFromName("en_GB.UTF-8"), 0x0809u);
    EXPECT_EQ(LocaleIdFromName("de_AT"), 0x0C07u);
    EXPECT_EQ(LocaleIdFromName("de_DE@euro"), 0x0407u);
    EXPECT_EQ(LocaleIdFromName("C.UTF-8"), 0u);
    EXPECT_EQ(LocaleIdFromName("POSIX"), 0u);
    EXPECT_EQ(LocaleIdFromName("tlh_QO"), 0u);
}

TEST(PosixEraCalendar, JapaneseEras)
{
    RequireLocale("ja_JP.UTF-8");
    const PosixEraCalendar japanese("ja_JP.UTF-8");
    EXPECT_EQ(japanese.FormatDate(kAfternoon, u"gg"), u"令和");
    EXPECT_EQ(japanese.FormatDate(kAfternoon, u"yy"), u"07");
    EXPECT_EQ(japanese.FormatDate(kAfternoon, u"yyyy"), u"07"); // glibc pads %Ey itself
    // The era follows the date: 1995 and 2010 fall in an earlier era, 2010 being its 22nd year.
    EXPECT_EQ(japanese.FormatDate({1995, 1, 17, 0, 0, 0, 0}, u"gg"), u"平成");
    EXPECT_EQ(japanese.FormatDate({2010, 1, 17, 0, 0, 0, 0}, u"yy"), u"22");
    // Letters outside the era fields are not the calendar's job and give nullopt.
    EXPECT_EQ(japanese.FormatDate(kAfternoon, u"MM"), std::nullopt);

    // Through the formatter, with the locale's language shortening "g".
    const LocaleFormats formats = LoadLocaleFormats(PosixLocaleItems("ja_JP.UTF-8"));
    // A single g keeps only the era name's first character, 令 from 令和, and ee pads the era year to
    // 07; quoted text passes through unchanged.
    EXPECT_EQ(FormatDateTimeText(u"gge'年'M'月'd'日'|g|ee", kAfternoon, formats, japanese), u"令和7年12月14日|令|07");
}

TEST(PosixEraCalendar, LocalesWithoutErasCannotFormat)
{
    RequireLocale("en_US.UTF-8");
    // A locale without era data cannot format any era pattern, and neither can a missing one.
    EXPECT_EQ(PosixEraCalendar("en_US.UTF-8").FormatDate(kAfternoon, u"gg"), std::nullopt);
    EXPECT_EQ(PosixEraCalendar("C").FormatDate(kAfternoon, u"yy"), std::nullopt);
    EXPECT_EQ(PosixEraCalendar("xx_XX.UTF-8").FormatDate(kAfternoon, u"gg"), std::nullopt);
}

TEST(PosixTimeLocale, DecodesTheLocalesCharacterSet)
{
    RequireLocale("de_DE.ISO-8859-1");
    RequireLocale("de_DE.UTF-8");
    // The ISO-8859-1 locale's bytes decode to the same UTF-16 as the UTF-8 locale's; MON_3 is the
    // full name of the third month.
    EXPECT_EQ(PosixTimeLocale("de_DE.ISO-8859-1").Info(MON_3), u"M\u00E4rz");
    EXPECT_EQ(PosixTimeLocale("de_DE.UTF-8").Info(MON_3), u"M\u00E4rz");
    EXPECT_EQ(PosixTimeLocale("xx_XX.UTF-8").Info(MON_3), std::nullopt);
}

// Restores an environment variable when the test ends.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // The old value is saved before any change so the destructor can restore it; a null value
        // means unset.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object; every use here passes a
    // literal.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(TimeLocaleName, FollowsTheCLibrarysOrder)
{
    // With all three unset the result is the default, C.
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv time("LC_TIME", nullptr);
    ScopedEnv lang("LANG", nullptr);
    EXPECT_EQ(TimeLocaleName(), "C");
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(TimeLocaleName(), "de_DE.UTF-8");
    setenv("LC_TIME", "ja_JP.UTF-8", 1);
    EXPECT_EQ(TimeLocaleName(), "ja_JP.UTF-8");
    setenv("LC_ALL", "", 1); // empty counts as unset
    EXPECT_EQ(TimeLocaleName(), "ja_JP.UTF-8");
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    // Precedence shown: a non-empty LC_ALL beats LC_TIME, which beats LANG.
    EXPECT_EQ(TimeLocaleName(), "ru_RU.UTF-8");
}

TEST(PosixClock, ReadsLocalTimeWithMilliseconds)
{
    // A zone nine hours east of UTC, written out so no zone files are needed.
    ScopedEnv zone("TZ", "XST-9");
    // tzset makes the C library reread TZ before the clock converts its reading.
    tzset();
    // time() reads the coarse clock, which can lag the real-time clock the
    // reading comes from; compare against the same clock.
    const auto wallSeconds = [] {
        timespec ts {};
        clock_gettime(CLOCK_REALTIME, &ts);
        return ts.tv_sec;
    };
    // The reading's whole second must fall between these two samples of the same clock.
    const std::time_t before = wallSeconds();
    const LocalDateTime now = PosixClock().Now();
    const std::time_t after = wallSeconds();
    tzset();

    std::tm fields {};
    fields.tm_year = now.Year - 1900;
    fields.tm_mon = now.Month - 1;
    fields.tm_mday = now.Day;
    // A local 03:00 becomes hour -6 here, which timegm carries back to 18:00 of the previous day.
    fields.tm_hour = now.Hour - 9; // back to UTC; timegm normalises
    fields.tm_min = now.Minute;
    fields.tm_sec = now.Second;
    // timegm reads the fields as UTC whatever TZ says, so the local zone does not apply twice.
    const std::time_t reading = timegm(&fields);
    EXPECT_LE(before, reading);
    EXPECT_LE(reading, after);
    EXPECT_GE(now.Millisecond, 0);
    EXPECT_LE(now.Millisecond, 999);
}

} // namespace
} // namespace zorvend
