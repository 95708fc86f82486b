// The date and time formatter: a regional picture expanded for one value in the locale's terms.

#include "core/file_name/date_time_format.h"

#include <algorithm>

#include "core/file_name/pattern_text.h"

namespace zorvend {
namespace {

// The output buffer: silently stops taking text at the limit.
class CappedText {
public:
    void Append(std::u16string_view text)
    {
        // text_ never grows past kFormattedTextLimit, so the subtraction cannot wrap; once the
        // limit is reached every later append adds nothing.
        text_.append(text.substr(0, std::min(text.size(), kFormattedTextLimit - text_.size())));
    }
    void Append(char16_t c) { Append(std::u16string_view(&c, 1)); }

    // Collects the decimal digits lowest first, then writes zeros up to minDigits and the digits
    // highest first: 7 with minDigits 2 gives "07", and 2024 with minDigits 2 stays "2024".
    void AppendNumber(int value, int minDigits)
    {
        char16_t digits[16];
        int count = 0;
        unsigned magnitude = static_cast<unsigned>(value);
        do {
            digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        for (int i = count; i < minDigits; ++i)
            Append(u'0');
        while (count > 0)
            Append(digits[--count]);
    }

    std::u16string Take() { return std::move(text_); }

private:
    std::u16string text_;
};

// Counts code points, so a surrogate pair is one character.
std::size_t CharacterCount(std::u16string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A low surrogate right after a high one is the second half of a pair and is not counted;
        // a lone surrogate of either kind counts as one character.
        if (!(IsLowSurrogate(text[i]) && i > 0 && IsHighSurrogate(text[i - 1])))
            ++count;
    }
    return count;
}

// The code units of characters [first, first + count) of text.
std::u16string_view Characters(std::u16string_view text, std::size_t first, std::size_t count)
{
    std::size_t begin = 0;
    // Steps over a whole pair at a time and stops at the end of text, so a range past the end
    // yields a shorter or empty view.
    for (std::size_t skipped = 0; skipped < first && begin < text.size(); ++skipped) {
        begin += StartsSurrogatePair(text.substr(begin)) ? 2 : 1;
    }
    std::size_t end = begin;
    for (std::size_t taken = 0; taken < count && end < text.size(); ++taken) {
        end += StartsSurrogatePair(text.substr(end)) ? 2 : 1;
    }
    return text.substr(begin, end - begin);
}

// Holds the value, formats and calendar by reference for one call; out_ is shared by the outer
// pattern and every nested one, so the length cap applies to the whole result.
class Formatter {
public:
    Formatter(const LocalDateTime& value, const LocaleFormats& formats, const AlternateCalendar& calendar)
        : value_(value), formats_(formats), calendar_(calendar)
    {
    }

    // Expands one pattern into the shared output. Only the given pattern and
    // one nested pattern may be open at a time; a deeper one writes nothing.
    void Expand(std::u16string_view pattern)
    {
        if (openExpansions_ >= 2)
            return;
        ++openExpansions_;
        ExpandOpen(pattern);
        --openExpansions_;
    }

    std::u16string Take() { return out_.Take(); }

private:
    void ExpandOpen(std::u16string_view p);
    void ExpandHour(std::u16string_view rest, std::size_t run, bool& twelveHour);
    bool ExpandMarker(std::u16string_view rest, std::size_t& consumed, bool& twelveHour);
    void AppendEraName(std::size_t run);
    void AppendEraYear(std::size_t run);

    const LocalDateTime& value_;
    const LocaleFormats& formats_;
    const AlternateCalendar& calendar_;
    CappedText out_;
    // The outer pattern is depth 1 and a nested date or time pattern is depth 2; a pattern nested
    // any deeper writes nothing, which also stops patterns that refer to themselves.
    int openExpansions_ = 0;
};

// Counts identical code units at the start, case-sensitively: "MMm" gives 2, and the "m" starts a
// run of its own.
std::size_t RunLength(std::u16string_view text)
{
    std::size_t n = 1;
    while (n < text.size() && text[n] == text[0])
        ++n;
    return n;
}

// Caps the digit count: "sss" writes seconds with 2 digits.
int Digits(std::size_t run, int most)
{
    return static_cast<int>(std::min<std::size_t>(run, most));
}

void Formatter::ExpandOpen(std::u16string_view p)
{
    // Each expansion remembers its own last letter and 12-hour flag.
    char16_t remembered = 0;
    bool twelveHour = false;
    std::size_t i = 0;
    while (i < p.size()) {
        const std::u16string_view rest = p.substr(i);
        const char16_t c = rest[0];
        if (StartsSurrogatePair(rest)) {
            out_.Append(rest.substr(0, 2));
            i += 2;
            continue;
        }

        char16_t token = AsciiUpper(c);
        if (token >= u'A' && token <= u'Z') {
            // An m whose nearest preceding letter was h means minutes: in "hh:mm" the m runs
            // become N, but in "hh dd mm" the last letter before them is d, so they stay months.
            if (token == u'M' && remembered == u'H')
                token = u'N';
            remembered = token;
        }

        std::size_t run = 1;
        switch (token) {
        case u'Y':
        case u'G':
        case u'E':
        case u'M':
        case u'N':
        case u'D':
        case u'H':
        case u'S':
        case u'T':
        case u'Z':
        case u'C':
            // Only these letters take a run of repeats; any other character is handled one at a
            // time.
            run = RunLength(rest);
            break;
        default:
            break;
        }
        std::size_t consumed = run;

        switch (token) {
        case u'Y':
            // y or yy writes the year modulo 100 with 2 digits, three or more write the full year
            // padded to 4: year 2024 gives "24" or "2024", and year 5 gives "05" or "0005".
            if (run <= 2) {
                out_.AppendNumber(value_.Year % 100, 2);
            } else {
                out_.AppendNumber(value_.Year, 4);
            }
            break;
        case u'G':
            AppendEraName(run);
            break;
        case u'E':
            AppendEraYear(run);
            break;
        case u'M':
            // The Month and DayOfWeek values start at 1, hence the - 1 when indexing the name
            // tables.
            if (run <= 2) {
                out_.AppendNumber(value_.Month, static_cast<int>(run));
            } else if (run == 3) {
                out_.Append(formats_.ShortMonthNames[value_.Month - 1]);
            } else {
                out_.Append(formats_.LongMonthNames[value_.Month - 1]);
            }
            break;
        case u'N':
            out_.AppendNumber(value_.Minute, run <= 2 ? static_cast<int>(run) : 2);
            break;
        case u'D':
            // d and dd write the day, ddd and dddd the short and long day name, ddddd the short
            // date pattern, and six or more the long date pattern.
            if (run <= 2) {
                out_.AppendNumber(value_.Day, static_cast<int>(run));
            } else if (run == 3) {
                out_.Append(formats_.ShortDayNames[DayOfWeek(value_) - 1]);
            } else if (run == 4) {
                out_.Append(formats_.LongDayNames[DayOfWeek(value_) - 1]);
            } else if (run == 5) {
                Expand(formats_.ShortDatePattern);
            } else {
                Expand(formats_.LongDatePattern);
            }
            break;
        case u'H':
            // The text after the h run is passed on so that ExpandHour can look ahead for a
            // marker.
            ExpandHour(p.substr(i + run), run, twelveHour);
            break;
        case u'S':
            out_.AppendNumber(value_.Second, Digits(run, 2));
            break;
        case u'Z':
            out_.AppendNumber(value_.Millisecond, Digits(run, 3));
            break;
        case u'T':
            Expand(run == 1 ? formats_.ShortTimePattern : formats_.LongTimePattern);
            break;
        case u'C':
            // Nested too deep, the whole specifier writes nothing, its space too.
            if (openExpansions_ >= 2)
                break;
            Expand(formats_.ShortDatePattern);
            // Only a time other than exactly 00:00:00 adds the space and time part; milliseconds
            // are not looked at.
            if (value_.Hour != 0 || value_.Minute != 0 || value_.Second != 0) {
                out_.Append(u' ');
                Expand(formats_.LongTimePattern);
            }
            break;
        case u'A':
            // An a that begins no marker is written as it stands, and consumed stays 1.
            if (!ExpandMarker(rest, consumed, twelveHour))
                out_.Append(c);
            break;
        case u'/':
            // A separator of '\0' means the locale has none, and nothing is written.
            if (formats_.DateSeparator != u'\0')
                out_.Append(formats_.DateSeparator);
            break;
        case u':':
            if (formats_.TimeSeparator != u'\0')
                out_.Append(formats_.TimeSeparator);
            break;
        case u'\'':
        case u'"': {
            // Up to the same quote character, or to the end without one.
            const std::size_t close = rest.find(c, 1);
            if (close == std::u16string_view::npos) {
                out_.Append(rest.substr(1));
                consumed = rest.size();
            } else {
                out_.Append(rest.substr(1, close - 1));
                // consumed counts both quotes: 'ab' takes 4 code units and writes ab.
                consumed = close + 1;
            }
            break;
        }
        default:
            // Any other character, letters without meaning included, is copied with its own case.
            out_.Append(c);
            break;
        }
        i += consumed;
    }
}

// rest starts just after the h run. A marker further on turns the 12-hour
// clock on for this hour already, unless another hour or some other a-word
// comes first.
void Formatter::ExpandHour(std::u16string_view rest, std::size_t run, bool& twelveHour)
{
    // A quote character, of either kind, toggles quoting, so a marker inside quoted text does not
    // count; the search ends at the first unquoted a or any h.
    bool quoted = false;
    for (std::size_t j = 0; j < rest.size(); ++j) {
        const char16_t c = rest[j];
        if ((c == u'a' || c == u'A') && !quoted) {
            const std::u16string_view at = rest.substr(j);
            if (StartsWithIgnoringCase(at, u"AM/PM") || StartsWithIgnoringCase(at, u"A/P") ||
                StartsWithIgnoringCase(at, u"AMPM")) {
                // twelveHour belongs to the whole expansion, so once set it stays on for later
                // hours of the same pattern.
                twelveHour = true;
            }
            break;
        }
        if (c == u'h' || c == u'H')
            break;
        if (c == u'\'' || c == u'"')
            quoted = !quoted;
    }

    int hour = value_.Hour;
    // 0 becomes 12 and 13 to 23 become 1 to 11; 12 stays 12.
    if (twelveHour) {
        if (hour == 0) {
            hour = 12;
        } else if (hour > 12) {
            hour -= 12;
        }
    }
    out_.AppendNumber(hour, Digits(run, 2));
}

// The a-family, tried in this order; each consumes exactly its own letters.
// False when rest begins none of them.
bool Formatter::ExpandMarker(std::u16string_view rest, std::size_t& consumed, bool& twelveHour)
{
    const bool morning = value_.Hour < 12;
    if (StartsWithIgnoringCase(rest, u"AM/PM")) {
        // AM/PM and A/P copy the pattern's own letters with their case: at 15:00, "am/pm" writes
        // "pm" and "A/P" writes "P".
        out_.Append(rest.substr(morning ? 0 : 3, 2));
        consumed = 5;
        twelveHour = true;
    } else if (StartsWithIgnoringCase(rest, u"A/P")) {
        out_.Append(rest.substr(morning ? 0 : 2, 1));
        consumed = 3;
        twelveHour = true;
    } else if (StartsWithIgnoringCase(rest, u"AMPM")) {
        out_.Append(morning ? formats_.AmText : formats_.PmText);
        consumed = 4;
        twelveHour = true;
    } else if (StartsWithIgnoringCase(rest, u"AAAA")) {
        out_.Append(formats_.LongDayNames[DayOfWeek(value_) - 1]);
        consumed = 4;
    } else if (StartsWithIgnoringCase(rest, u"AAA")) {
        out_.Append(formats_.ShortDayNames[DayOfWeek(value_) - 1]);
        consumed = 3;
    } else {
        return false;
    }
    return true;
}

void Formatter::AppendEraName(std::size_t run)
{
    // Every g run asks for the same "gg" picture; only a single g shortens it: to the first
    // character for Japanese, and for Chinese of sublanguage 1 with a 4-character name, to its
    // last two.
    const auto era = calendar_.FormatDate(value_, u"gg");
    // When the calendar cannot format the date, the specifier writes nothing.
    if (!era)
        return;
    std::u16string_view text = *era;
    if (run == 1) {
        if (formats_.PrimaryLanguage == kLanguageJapanese) {
            text = Characters(text, 0, 1);
        } else if (formats_.PrimaryLanguage == kLanguageChinese && formats_.SubLanguage == 1 &&
            CharacterCount(text) == 4) {
            text = Characters(text, 2, 2);
        }
    }
    out_.Append(text);
}

void Formatter::AppendEraYear(std::size_t run)
{
    // e and ee ask for "yy", and longer runs for "yyyy"; a single e drops one leading zero, so
    // "05" becomes "5".
    const auto year = calendar_.FormatDate(value_, run <= 2 ? u"yy" : u"yyyy");
    if (!year)
        return;
    std::u16string_view text = *year;
    if (run == 1 && !text.empty() && text[0] == u'0')
        text.remove_prefix(1);
    out_.Append(text);
}

} // namespace

std::u16string FormatDateTimeText(std::u16string_view pattern, const LocalDateTime& value, const LocaleFormats& formats,
    const AlternateCalendar& calendar)
{
    // A new Formatter for each call, so the depth count and output buffer start empty.
    Formatter formatter(value, formats, calendar);
    formatter.Expand(pattern.empty() ? std::u16string_view(u"C") : pattern);
    return formatter.Take();
}

} // namespace zorvend
