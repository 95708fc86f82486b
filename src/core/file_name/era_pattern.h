// Era patterns: a date pattern rewritten for the Japanese, Taiwan or Korean era calendar.

#pragma once

#include <string>
#include <string_view>

namespace zorvend {

// Rewrites a date pattern for the locale's calendar: under the Japanese
// emperor era, Taiwan and Korean Tangun era calendars (types 3, 4 and 5)
// years become years within the era and "gg" the full era name; under any
// other calendar a Chinese, Japanese or Korean pattern loses its era letters,
// which only make sense on an era calendar.
std::u16string TranslateEraPattern(std::u16string_view pattern, int calendarType, int primaryLanguage);

} // namespace zorvend
