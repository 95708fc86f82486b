// The date and time formatter: a regional picture expanded for one value in the locale's terms.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/file_name/alternate_calendar.h"
#include "core/file_name/local_date_time.h"
#include "core/file_name/locale_formats.h"

namespace zorvend {

// The longest text the formatter produces, in UTF-16 code units; anything
// beyond is dropped.
inline constexpr std::size_t kFormattedTextLimit = 256;

// Expands a date and time picture (d, m, y, h, n, s, z, t, c, g, e, the
// AM/PM markers, "/" and ":" separators, quoted text) for one value, using
// the locale's names, separators and nested patterns. An empty pattern is
// formatted as "c". Never fails.
std::u16string FormatDateTimeText(std::u16string_view pattern, const LocalDateTime& value, const LocaleFormats& formats,
    const AlternateCalendar& calendar);

} // namespace zorvend
