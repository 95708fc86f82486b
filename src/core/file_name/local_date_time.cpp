// One reading of the local wall clock, to the millisecond, and its day of the week.

#include "core/file_name/local_date_time.h"

namespace zorvend {

int DayOfWeek(const LocalDateTime& date)
{
    // Sakamoto's method: January and February count with the year before.
    static constexpr int kMonthOffset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    long long year = date.Year;
    if (date.Month < 3)
        --year;
    long long days = year + year / 4 - year / 100 + year / 400 + kMonthOffset[date.Month - 1] + date.Day;
    days %= 7;
    if (days < 0)
        days += 7;
    return static_cast<int>(days) + 1;
}

} // namespace zorvend
