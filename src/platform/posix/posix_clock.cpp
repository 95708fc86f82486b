// The local wall clock on POSIX: CLOCK_REALTIME in the process's time zone.

#include "platform/posix/posix_clock.h"

#include <ctime>

namespace zorvend {

LocalDateTime PosixClock::Now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    // Only a time beyond the years an int holds fails; name it after the epoch.
    if (localtime_r(&now.tv_sec, &local) == nullptr) {
        now = {};
        gmtime_r(&now.tv_sec, &local);
    }
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
        static_cast<int>(now.tv_nsec / 1000000)};
}

} // namespace zorvend
