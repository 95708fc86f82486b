// The regional-settings items read from a POSIX locale's time category, and its locale number.

#include "platform/posix/posix_locale_items.h"

#include <string_view>

#include "platform/posix/posix_time_locale.h"
#include "platform/posix/strftime_picture.h"

// Where each Windows item comes from in the POSIX locale (LC_TIME, read with
// nl_langinfo_l and decoded from the locale's character set):
//
// | Windows item              | POSIX source                                             |
// |---------------------------|----------------------------------------------------------|
// | locale identifier         | language and territory of the locale name, by the table  |
// |                           | below; unknown languages give 0 (English fallbacks)      |
// | LOCALE_SSHORTDATE         | D_FMT, conversions translated: %d dd, %-d %e d, %m MM,   |
// |                           | %-m M, %Y yyyy, %y yy, %b %h MMM, %B MMMM, %a ddd,       |
// |                           | %A dddd, %EC gg, %Ey e, %EY gge, %D %F expanded; literal |
// |                           | letters, quotes and ":" quoted, "/" quoted unless it is  |
// |                           | the date separator; %C %j %U ... dropped                 |
// | LOCALE_SLONGDATE          | not in POSIX: d MMMM yyyy, MMMM d, yyyy or yyyy MMMM d   |
// |                           | after the order of day, month and year in D_FMT          |
// | LOCALE_SDATE              | first literal character between two conversions of D_FMT |
// | LOCALE_STIME              | the same of T_FMT (%T, %R, %r expanded)                  |
// | LOCALE_ITIME              | 0 (12-hour) when T_FMT has %I, %l, %p or %r, else 1      |
// | LOCALE_ITLZERO            | 1 when T_FMT's first hour is %H or %I, 0 for %k, %l or a |
// |                           | "-" or "_" flag; missing without an hour                 |
// | LOCALE_ITIMEMARKPOSN      | 1 when %p stands before the hour in the 12-hour format   |
// |                           | (T_FMT when it is one, else T_FMT_AMPM), else 0          |
// | LOCALE_S1159, S2359       | AM_STR, PM_STR                                           |
// | LOCALE_SMONTHNAME1..12    | MON_1..12                                                |
// | LOCALE_SABBREVMONTHNAME.. | ABMON_1..12                                              |
// | LOCALE_SDAYNAME1..7       | DAY_2..7, DAY_1 (POSIX counts from Sunday)               |
// | LOCALE_SABBREVDAYNAME1..7 | ABDAY_2..7, ABDAY_1                                      |
// | LOCALE_ICALENDARTYPE      | 1, Gregorian: POSIX dates are Gregorian; the locale's    |
// |                           | eras (ERA, %EC, %Ey) serve as the alternate calendar     |

namespace zorvend {
namespace {

struct Language {
    std::string_view code;
    std::uint32_t primary;
};

// Windows primary language numbers (LANG_*).
constexpr Language kLanguages[] = {
    {"ar", 0x01},
    {"bg", 0x02},
    {"ca", 0x03},
    {"zh", 0x04},
    {"cs", 0x05},
    {"da", 0x06},
    {"de", 0x07},
    {"el", 0x08},
    {"en", 0x09},
    {"es", 0x0A},
    {"fi", 0x0B},
    {"fr", 0x0C},
    {"he", 0x0D},
    {"hu", 0x0E},
    {"is", 0x0F},
    {"it", 0x10},
    {"ja", 0x11},
    {"ko", 0x12},
    {"nl", 0x13},
    {"nb", 0x14},
    {"nn", 0x14},
    {"pl", 0x15},
    {"pt", 0x16},
    {"ro", 0x18},
    {"ru", 0x19},
    {"hr", 0x1A},
    {"sk", 0x1B},
    {"sq", 0x1C},
    {"sv", 0x1D},
    {"th", 0x1E},
    {"tr", 0x1F},
    {"id", 0x21},
    {"uk", 0x22},
    {"be", 0x23},
    {"sl", 0x24},
    {"et", 0x25},
    {"lv", 0x26},
    {"lt", 0x27},
    {"fa", 0x29},
    {"vi", 0x2A},
    {"hi", 0x39},
    {"kk", 0x3F},
};

struct Territory {
    std::string_view language;
    std::string_view territory;
    std::uint32_t sub;
};

// Sub-languages (SUBLANG_*) where they differ from 1, the language's home.
// Chinese needs Taiwan as 1 (traditional) for its era names; a Chinese
// locale of another territory is simplified (2) unless listed.
constexpr Territory kTerritories[] = {
    {"zh", "TW", 1},
    {"zh", "CN", 2},
    {"zh", "HK", 3},
    {"zh", "SG", 4},
    {"zh", "MO", 5},
    {"en", "GB", 2},
    {"en", "AU", 3},
    {"en", "CA", 4},
    {"en", "NZ", 5},
    {"en", "IE", 6},
    {"de", "CH", 2},
    {"de", "AT", 3},
    {"de", "LU", 4},
    {"de", "LI", 5},
    {"fr", "BE", 2},
    {"fr", "CA", 3},
    {"fr", "CH", 4},
    {"fr", "LU", 5},
    {"pt", "PT", 2},
    {"es", "MX", 2},
    {"it", "CH", 2},
    {"nl", "BE", 2},
    {"sv", "FI", 2},
    {"nn", "NO", 2},
};

} // namespace

std::uint32_t LocaleIdFromName(const std::string& localeName)
{
    const std::string_view name = localeName;
    const std::string_view language = name.substr(0, name.find_first_of("_.@"));
    std::string_view territory;
    if (language.size() < name.size() && name[language.size()] == '_') {
        territory = name.substr(language.size() + 1);
        territory = territory.substr(0, territory.find_first_of(".@"));
    }

    std::uint32_t primary = 0;
    for (const Language& known : kLanguages) {
        if (known.code == language)
            primary = known.primary;
    }
    if (primary == 0)
        return 0;

    std::uint32_t sub = language == "zh" ? 2 : 1;
    for (const Territory& known : kTerritories) {
        if (known.language == language && known.territory == territory)
            sub = known.sub;
    }
    return sub << 10 | primary;
}

PosixLocaleItems::PosixLocaleItems(const std::string& localeName)
{
    const PosixTimeLocale locale(localeName);
    if (!locale.Exists())
        return;
    localeId_ = LocaleIdFromName(localeName);

    const auto set = [this](LocaleItem item, std::optional<std::u16string> value) {
        if (value)
            items_[item] = std::move(*value);
    };
    const auto setUnit = [&set](LocaleItem item, std::optional<char16_t> unit) {
        if (unit)
            set(item, std::u16string(1, *unit));
    };
    const auto setFlag = [&set](LocaleItem item, std::optional<bool> flag) {
        if (flag)
            set(item, *flag ? u"1" : u"0");
    };

    for (int month = 1; month <= 12; ++month) {
        set(NthLocaleItem(LocaleItem::SMONTHNAME1, month), locale.Info(MON_1 + month - 1));
        set(NthLocaleItem(LocaleItem::SABBREVMONTHNAME1, month), locale.Info(ABMON_1 + month - 1));
    }
    for (int day = 1; day <= 7; ++day) { // 1 = Monday here, DAY_1 is Sunday
        set(NthLocaleItem(LocaleItem::SDAYNAME1, day), locale.Info(DAY_1 + day % 7));
        set(NthLocaleItem(LocaleItem::SABBREVDAYNAME1, day), locale.Info(ABDAY_1 + day % 7));
    }
    set(LocaleItem::S1159, locale.Info(AM_STR));
    set(LocaleItem::S2359, locale.Info(PM_STR));
    set(LocaleItem::ICALENDARTYPE, u"1");

    const std::u16string twelveHourFormat = locale.Info(T_FMT_AMPM).value_or(u"");
    if (const auto dateFormat = locale.Info(D_FMT)) {
        const auto pieces = ParseStrftime(*dateFormat, twelveHourFormat);
        const auto separator = FormatSeparator(pieces);
        setUnit(LocaleItem::SDATE, separator);
        set(LocaleItem::SSHORTDATE, TranslateStrftimeDate(pieces, separator));
        set(LocaleItem::SLONGDATE, LongDateFromOrder(pieces));
    }
    if (const auto timeFormat = locale.Info(T_FMT)) {
        const auto pieces = ParseStrftime(*timeFormat, twelveHourFormat);
        setUnit(LocaleItem::STIME, FormatSeparator(pieces));
        const HourStyle style = AnalyzeHour(pieces);
        set(LocaleItem::ITIME, style.TwelveHour ? u"0" : u"1");
        setFlag(LocaleItem::ITLZERO, style.LeadingZero);
        setFlag(LocaleItem::ITIMEMARKPOSN,
            style.TwelveHour ? style.MarkerBeforeHour
                             : AnalyzeHour(ParseStrftime(twelveHourFormat, {})).MarkerBeforeHour);
    }
}

std::optional<std::u16string> PosixLocaleItems::Item(LocaleItem item) const
{
    const auto found = items_.find(item);
    if (found == items_.end())
        return std::nullopt;
    return found->second;
}

} // namespace zorvend
