// The era calendar on Windows: the thread locale's alternate calendar through GetDateFormatW.

#include "platform/windows/win32_era_calendar.h"

#include "platform/windows/win32_text.h"

#include "platform/windows/windows_api.h"

namespace zorvend {

// Only the date is set, so the time fields stay zero and the picture should hold date parts only.
std::optional<std::u16string> Win32EraCalendar::FormatDate(const LocalDateTime& date,
                                                            std::u16string_view picture) const
{
    SYSTEMTIME day{};
    day.wYear = static_cast<WORD>(date.Year);
    day.wMonth = static_cast<WORD>(date.Month);
    day.wDay = static_cast<WORD>(date.Day);
    const std::u16string format(picture); // NUL-terminated for the call
    const LCID locale = GetThreadLocale();
    // With a null buffer and size 0, the call returns the length the text needs, in UTF-16 units
    // including the terminating NUL.
    const int size = GetDateFormatW(locale, DATE_USE_ALT_CALENDAR, &day, Wide(format), nullptr, 0);
    // Zero means failure, for example a date the calendar cannot show or an invalid picture.
    if (size <= 0)
        return std::nullopt;
    std::u16string text(static_cast<std::size_t>(size), u'\0');
    const int length =
        GetDateFormatW(locale, DATE_USE_ALT_CALENDAR, &day, Wide(format), reinterpret_cast<wchar_t*>(text.data()), size);
    if (length <= 0)
        return std::nullopt;
    // The returned length counts the NUL: 11 keeps 10 characters.
    text.resize(static_cast<std::size_t>(length - 1));
    return text;
}

} // namespace zorvend
