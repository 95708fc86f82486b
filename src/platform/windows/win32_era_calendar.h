// The era calendar on Windows: the thread locale's alternate calendar through GetDateFormatW.

#pragma once

#include "core/file_name/alternate_calendar.h"

namespace zorvend {

// The thread locale's alternate calendar as Windows formats it
// (GetDateFormatW with DATE_USE_ALT_CALENDAR).
class Win32EraCalendar final : public AlternateCalendar {
public:
    std::optional<std::u16string> FormatDate(const LocalDateTime& date, std::u16string_view picture) const override;
};

} // namespace zorvend
