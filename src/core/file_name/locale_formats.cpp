// The regional date and time formats the file name uses, loaded from the locale's items.

#include "core/file_name/locale_formats.h"

#include <limits>

#include "core/file_name/era_pattern.h"

namespace zorvend {
namespace {

// Decimal text, optionally signed; anything else is not a number.
std::optional<int> ParseDecimal(std::u16string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        value = value * 10 + (text[i] - u'0');
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

int IntegerItem(const LocaleItems& items, LocaleItem item, int whenMissing)
{
    const auto text = items.Item(item);
    if (!text)
        return whenMissing;
    return ParseDecimal(*text).value_or(whenMissing);
}

std::u16string TextItem(const LocaleItems& items, LocaleItem item, std::u16string_view whenFailed)
{
    auto text = items.Item(item);
    return text ? std::move(*text) : std::u16string(whenFailed);
}

// Names fall back to English when the query fails and when it gives nothing.
void NameItem(const LocaleItems& items, LocaleItem item, std::u16string& name)
{
    auto text = items.Item(item);
    if (text && !text->empty())
        name = std::move(*text);
}

// The first code unit of a separator item; an empty item gives NUL.
char16_t SeparatorItem(const LocaleItems& items, LocaleItem item, char16_t whenFailed)
{
    const auto text = items.Item(item);
    if (!text)
        return whenFailed;
    return text->empty() ? u'\0' : (*text)[0];
}

} // namespace

LocaleFormats LoadLocaleFormats(const LocaleItems& items)
{
    LocaleFormats formats;

    const std::uint32_t localeId = items.LocaleId();
    if ((localeId & 0xFFFF) != 0) {
        formats.PrimaryLanguage = static_cast<int>(localeId & 0x3FF);
        formats.SubLanguage = static_cast<int>((localeId >> 10) & 0x3F);
    }

    for (int month = 1; month <= 12; ++month) {
        NameItem(items, NthLocaleItem(LocaleItem::SABBREVMONTHNAME1, month), formats.ShortMonthNames[month - 1]);
        NameItem(items, NthLocaleItem(LocaleItem::SMONTHNAME1, month), formats.LongMonthNames[month - 1]);
    }
    // The record counts days from Sunday, the locale from Monday.
    for (int day = 1; day <= 7; ++day) {
        const int localeDay = day == 1 ? 7 : day - 1;
        NameItem(items, NthLocaleItem(LocaleItem::SABBREVDAYNAME1, localeDay), formats.ShortDayNames[day - 1]);
        NameItem(items, NthLocaleItem(LocaleItem::SDAYNAME1, localeDay), formats.LongDayNames[day - 1]);
    }

    const int calendarType = IntegerItem(items, LocaleItem::ICALENDARTYPE, 1);
    const auto translate = [&](std::u16string_view pattern) {
        return TranslateEraPattern(pattern, calendarType, formats.PrimaryLanguage);
    };
    formats.DateSeparator = SeparatorItem(items, LocaleItem::SDATE, u'/');
    formats.ShortDatePattern = translate(TextItem(items, LocaleItem::SSHORTDATE, u"m/d/yy"));
    formats.LongDatePattern = translate(TextItem(items, LocaleItem::SLONGDATE, u"mmmm d, yyyy"));
    formats.TimeSeparator = SeparatorItem(items, LocaleItem::STIME, u':');
    formats.AmText = TextItem(items, LocaleItem::S1159, u"am");
    formats.PmText = TextItem(items, LocaleItem::S2359, u"pm");

    // Only these three items shape the time patterns; the locale's own time
    // picture is never read.
    const std::u16string hour = IntegerItem(items, LocaleItem::ITLZERO, 0) != 0 ? u"hh" : u"h";
    std::u16string prefix;
    std::u16string suffix;
    if (IntegerItem(items, LocaleItem::ITIME, 0) == 0) {
        if (IntegerItem(items, LocaleItem::ITIMEMARKPOSN, 0) != 0) {
            prefix = u"AMPM ";
        } else {
            suffix = u" AMPM";
        }
    }
    formats.ShortTimePattern = prefix + hour + u":mm" + suffix;
    formats.LongTimePattern = prefix + hour + u":mm:ss" + suffix;
    return formats;
}

} // namespace zorvend
