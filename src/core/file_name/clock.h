// The local wall clock that screenshots are named after.

#pragma once

#include "core/file_name/local_date_time.h"

namespace zorvend {

// The local wall clock. Each call is a separate reading.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime Now() = 0;
};

} // namespace zorvend
