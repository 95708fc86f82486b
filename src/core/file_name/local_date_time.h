// One reading of the local wall clock, to the millisecond, and its day of the week.

#pragma once

namespace zorvend {

// One reading of the local wall clock, to the millisecond, as the system's
// clock reports it: Month 1-12, Day 1-31, Hour 0-23, Minute and Second 0-59,
// Millisecond 0-999.
struct LocalDateTime {
    int Year = 0;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

// 1 = Sunday to 7 = Saturday, on the proleptic Gregorian calendar.
int DayOfWeek(const LocalDateTime& date);

} // namespace zorvend
