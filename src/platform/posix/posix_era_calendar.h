// The era calendar of a POSIX locale (its ERA item, as in ja_JP), through %EC and %Ey.

#pragma once

#include <string>

#include "core/file_name/alternate_calendar.h"
#include "platform/posix/posix_time_locale.h"

namespace zorvend {

// The eras of a POSIX locale (its ERA item, as in ja_JP) as the alternate
// calendar: "gg" is %EC, "yy" is %Ey with two digits, "yyyy" %Ey as it is.
// A locale without eras cannot format such dates.
class PosixEraCalendar final : public AlternateCalendar {
public:
    explicit PosixEraCalendar(const std::string& localeName);

    std::optional<std::u16string> FormatDate(const LocalDateTime& date, std::u16string_view picture) const override;

private:
    PosixTimeLocale locale_;
    bool hasEras_ = false;
};

} // namespace zorvend
