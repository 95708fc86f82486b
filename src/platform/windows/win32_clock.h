// The local wall clock on Windows (GetLocalTime).

#pragma once

#include "core/file_name/clock.h"

namespace zorvend {

// The local wall clock as Windows keeps it (GetLocalTime).
class Win32Clock final : public Clock {
public:
    LocalDateTime Now() override;
};

} // namespace zorvend
