// The locale's era calendar as the date formatter asks it: dates in the system's era pictures.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/file_name/local_date_time.h"

namespace zorvend {

// The locale's alternate (era) calendar: formats a date with a picture of
// the system's own ("gg" era name, "yy" or "yyyy" year within the era).
// nullopt when the system cannot format it.
class AlternateCalendar {
public:
    virtual ~AlternateCalendar() = default;
    virtual std::optional<std::u16string> FormatDate(const LocalDateTime& date, std::u16string_view picture) const = 0;
};

} // namespace zorvend
