// File names from the real regional data of Windows (or Wine), Russian and US English.

// File names from the real regional data of Windows (or Wine), for the two
// locales of the worked examples.
#include "core/file_name/shot_file_name.h"

#include "platform/windows/win32_era_calendar.h"
#include "platform/windows/win32_locale_items.h"
#include "platform/windows/win32_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/windows_api.h"

namespace zorvend {
namespace {

// 14 December 2025, read twice: once for the date, once for the time.
class CaptureClock : public Clock {
public:
    CaptureClock(int hour, int minute, int second) : hour_(hour), minute_(minute), second_(second) {}
    LocalDateTime Now() override { return {2025, 12, 14, hour_, minute_, second_, 0}; }

private:
    int hour_, minute_, second_;
};

// Runs each test under the thread locale it names and puts the old one back.
class ThreadLocale {
public:
    explicit ThreadLocale(LCID locale) : previous_(GetThreadLocale()) { SetThreadLocale(locale); }
    ~ThreadLocale() { SetThreadLocale(previous_); }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

private:
    LCID previous_;
};

constexpr LCID kRussian = MAKELCID(MAKELANGID(LANG_RUSSIAN, SUBLANG_RUSSIAN_RUSSIA), SORT_DEFAULT);
constexpr LCID kEnglishUs = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);

std::u16string NameAt(CaptureClock clock)
{
    const Win32LocaleItems locale;
    const Win32EraCalendar calendar;
    ShotFileNamer namer(locale, calendar, clock);
    namer.LoadLocaleFormats();
    return namer.BuildShotFileName();
}

TEST(Win32ShotFileName, RussianLocale)
{
    const ThreadLocale russian(kRussian);
    const Win32LocaleItems locale;
    ASSERT_EQ(locale.Item(LocaleItem::SSHORTDATE), u"dd.MM.yyyy");
    ASSERT_EQ(locale.Item(LocaleItem::ITIME), u"1");
    // Windows' own ru-RU has no leading zero on hours; Wine's data (from
    // CLDR's HH:mm:ss) has one. Either is the user's setting to follow.
    const bool leadingZero = locale.Item(LocaleItem::ITLZERO) == u"1";
    EXPECT_EQ(NameAt({9, 5, 7}), leadingZero ? u"14.12.2025(09.05.07).jpg" : u"14.12.2025(9.05.07).jpg");
}

TEST(Win32ShotFileName, UsEnglishLocaleWithItsSlashesMended)
{
    const ThreadLocale english(kEnglishUs);
    EXPECT_EQ(NameAt({15, 5, 7}), u"12-14-2025(3.05.07 PM).jpg");
    EXPECT_EQ(NameAt({0, 30, 15}), u"12-14-2025(12.30.15 AM).jpg");
}

TEST(Win32ShotFileName, ItemsAndYearsComeFromTheThreadLocale)
{
    const ThreadLocale russian(kRussian);
    const Win32LocaleItems locale;
    EXPECT_EQ(locale.LocaleId(), kRussian);
    EXPECT_EQ(locale.Item(NthLocaleItem(LocaleItem::SMONTHNAME1, 12)), u"декабрь");
    EXPECT_EQ(locale.Item(static_cast<LocaleItem>(0xFFFF)), std::nullopt);
    EXPECT_EQ(Win32EraCalendar().FormatDate({2025, 12, 14}, u"yyyy"), u"2025");
}

TEST(Win32ShotFileName, UserDefaultLocaleBecomesTheThreadLocale)
{
    const ThreadLocale russian(kRussian);
    UseUserDefaultLocale();
    EXPECT_EQ(GetThreadLocale(), GetUserDefaultLCID());
}

} // namespace
} // namespace zorvend
