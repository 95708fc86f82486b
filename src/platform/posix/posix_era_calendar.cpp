// The era calendar of a POSIX locale (its ERA item, as in ja_JP), through %EC and %Ey.

#include "platform/posix/posix_era_calendar.h"

namespace zorvend {

PosixEraCalendar::PosixEraCalendar(const std::string& localeName) : locale_(localeName)
{
    // Without eras %EC and %Ey quietly give the Gregorian century and year.
    const auto eras = locale_.Info(ERA);
    hasEras_ = eras && !eras->empty();
}

std::optional<std::u16string> PosixEraCalendar::FormatDate(const LocalDateTime& date, std::u16string_view picture) const
{
    if (!hasEras_)
        return std::nullopt;
    std::tm time{};
    time.tm_year = date.Year - 1900;
    time.tm_mon = date.Month - 1;
    time.tm_mday = date.Day;
    time.tm_wday = DayOfWeek(date) - 1;

    if (picture == u"gg")
        return locale_.Format("%EC", time);
    if (picture != u"yy" && picture != u"yyyy")
        return std::nullopt;
    auto year = locale_.Format("%Ey", time);
    if (year && picture == u"yy" && year->size() < 2)
        year->insert(0, 2 - year->size(), u'0');
    return year;
}

} // namespace zorvend
