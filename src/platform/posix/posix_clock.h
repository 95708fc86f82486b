// The local wall clock on POSIX: CLOCK_REALTIME in the process's time zone.

#pragma once

#include "core/file_name/clock.h"

namespace zorvend {

// The local wall clock of the process's time zone.
class PosixClock final : public Clock {
public:
    LocalDateTime Now() override;
};

} // namespace zorvend
