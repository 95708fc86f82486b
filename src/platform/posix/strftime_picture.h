// POSIX strftime formats translated into the regional date and time pictures the file name uses.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvend {

// One piece of a POSIX strftime format: literal text, or a conversion such
// as %d, %-m or %Ey.
struct StrftimePiece {
    char16_t Conversion = 0; // 0 for literal text
    char16_t Modifier = 0; // E, O or 0
    bool Unpadded = false; // the "-" or "_" flag
    std::u16string Literal;
};

// Splits a format into pieces, expanding the composite conversions %D, %F,
// %T and %R, and %r into twelveHourFormat (the locale's T_FMT_AMPM).
std::vector<StrftimePiece> ParseStrftime(std::u16string_view format, std::u16string_view twelveHourFormat);

// The first literal character that stands after a conversion and before
// another: the separator of a date or time format.
std::optional<char16_t> FormatSeparator(const std::vector<StrftimePiece>& pieces);

// A date format in the Windows picture language; literal letters, quotes
// and separators other than dateSeparator are quoted.
std::u16string TranslateStrftimeDate(const std::vector<StrftimePiece>& pieces, std::optional<char16_t> dateSeparator);

// A long date made of the day, the full month name and the year in the
// order the date format has them; nullopt when it lacks one of the three.
std::optional<std::u16string> LongDateFromOrder(const std::vector<StrftimePiece>& pieces);

// What a time format says about the hour.
struct HourStyle {
    bool TwelveHour = false; // %I, %l, %p or %r
    std::optional<bool> LeadingZero; // first hour: %H, %I padded; %k, %l not
    std::optional<bool> MarkerBeforeHour; // %p before the first hour
};
HourStyle AnalyzeHour(const std::vector<StrftimePiece>& pieces);

} // namespace zorvend
