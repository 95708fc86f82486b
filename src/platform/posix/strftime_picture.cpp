// POSIX strftime formats translated into the regional date and time pictures the file name uses.

#include "platform/posix/strftime_picture.h"

namespace zorvend {
namespace {

// The flags that may follow "%" are skipped; only "-" and "_" change the result, by marking the
// piece unpadded.
constexpr std::u16string_view kFlags = u"_-0^#+";

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsHour(char16_t c)
{
    return c == u'H' || c == u'I' || c == u'k' || c == u'l';
}
bool IsMarker(char16_t c)
{
    return c == u'p' || c == u'P';
}

// Consecutive text characters gather into one piece with Conversion 0, so "%d. %m" gives three
// pieces: d, ". " and m.
void AppendLiteral(std::vector<StrftimePiece>& pieces, char16_t c)
{
    if (pieces.empty() || pieces.back().Conversion != 0)
        pieces.push_back({});
    pieces.back().Literal += c;
}

// Splits a format into text and conversion pieces, appending to `pieces`. Composite conversions
// are parsed again in place, so callers see only their parts; %%, %n and %t become text.
void Parse(std::u16string_view format, std::u16string_view twelveHourFormat, bool inTwelveHour,
    std::vector<StrftimePiece>& pieces)
{
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != u'%') {
            AppendLiteral(pieces, format[i++]);
            continue;
        }
        std::size_t j = i + 1;
        StrftimePiece piece;
        while (j < format.size() && kFlags.find(format[j]) != std::u16string_view::npos) {
            if (format[j] == u'-' || format[j] == u'_')
                piece.Unpadded = true;
            ++j;
        }
        // A field width is skipped; it changes no picture.
        while (j < format.size() && format[j] >= u'0' && format[j] <= u'9')
            ++j;
        if (j < format.size() && (format[j] == u'E' || format[j] == u'O'))
            piece.Modifier = format[j++];
        if (j == format.size()) { // a dangling "%" is text
            // Everything from the "%" on becomes text, including any flags, width and modifier
            // already read.
            for (; i < format.size(); ++i)
                AppendLiteral(pieces, format[i]);
            return;
        }
        piece.Conversion = format[j];
        i = j + 1;
        switch (piece.Conversion) {
        case u'%':
            AppendLiteral(pieces, u'%');
            break;
        case u'n':
            AppendLiteral(pieces, u'\n');
            break;
        case u't':
            AppendLiteral(pieces, u'\t');
            break;
        // The composites are parsed as their POSIX expansions. Those expansions hold no %r, so no
        // 12-hour format is passed on.
        case u'D':
            Parse(u"%m/%d/%y", {}, inTwelveHour, pieces);
            break;
        case u'F':
            Parse(u"%Y-%m-%d", {}, inTwelveHour, pieces);
            break;
        case u'T':
            Parse(u"%H:%M:%S", {}, inTwelveHour, pieces);
            break;
        case u'R':
            Parse(u"%H:%M", {}, inTwelveHour, pieces);
            break;
        case u'r':
            // Without a 12-hour format %r is the POSIX default; within it, it
            // cannot be expanded again but still says "12-hour".
            if (inTwelveHour) {
                pieces.push_back(std::move(piece));
            } else {
                Parse(twelveHourFormat.empty() ? u"%I:%M:%S %p" : twelveHourFormat, {}, true, pieces);
            }
            break;
        default:
            pieces.push_back(std::move(piece));
            break;
        }
    }
}

// The picture for one conversion of a date format; empty for those the
// picture language cannot say (%C, %j, %U, %Z, ...).
std::u16string_view DatePicture(const StrftimePiece& piece)
{
    // Only E changes a picture (%Ey e, %EY gge, %EC gg); an O modifier is read as the plain
    // conversion.
    const bool era = piece.Modifier == u'E';
    switch (piece.Conversion) {
    case u'd':
        return piece.Unpadded ? u"d" : u"dd";
    case u'e':
        return u"d";
    case u'm':
        return piece.Unpadded ? u"M" : u"MM";
    case u'y':
        return era ? u"e" : u"yy";
    case u'Y':
        return era ? u"gge" : u"yyyy";
    case u'C':
        return era ? u"gg" : u"";
    case u'b':
    case u'h':
        return u"MMM";
    case u'B':
        return u"MMMM";
    case u'a':
        return u"ddd";
    case u'A':
        return u"dddd";
    // Time conversions get pictures as well, so a date format that carries a time keeps it.
    case u'H':
    case u'I':
        return piece.Unpadded ? u"h" : u"hh";
    case u'k':
    case u'l':
        return u"h";
    case u'M':
        return u"nn";
    case u'S':
        return u"ss";
    case u'p':
    case u'P':
        return u"AMPM";
    default:
        return u"";
    }
}

// Whether the picture language would read c as something other than itself.
bool NeedsQuotes(char16_t c, std::optional<char16_t> dateSeparator)
{
    // The date separator stands for itself in the picture, so only a "/" that is not the separator
    // needs quoting. With separator '-', the "/" in "%d/%m" is quoted as literal text.
    if (c == u'/')
        return dateSeparator != u'/';
    return IsAsciiLetter(c) || c == u':' || c == u'\'' || c == u'"';
}

// Each stretch up to the next quote character is wrapped in the quote it lacks: o'c becomes 'o'
// followed by "'c", the single quote sitting inside double quotes.
void AppendQuoted(std::u16string& out, std::u16string_view text)
{
    // A quote is enclosed in the other quote character.
    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t quote = text[i] == u'\'' ? u'"' : u'\'';
        std::size_t end = i;
        while (end < text.size() && text[end] != quote)
            ++end;
        out += quote;
        out += text.substr(i, end - i);
        out += quote;
        i = end;
    }
}

} // namespace

// Starts outside any 12-hour expansion, so a top-level %r expands to twelveHourFormat, or to the
// default when that is empty.
std::vector<StrftimePiece> ParseStrftime(std::u16string_view format, std::u16string_view twelveHourFormat)
{
    std::vector<StrftimePiece> pieces;
    Parse(format, twelveHourFormat, false, pieces);
    return pieces;
}

std::optional<char16_t> FormatSeparator(const std::vector<StrftimePiece>& pieces)
{
    // The first text piece with a conversion on each side gives its first character: "%d. %m"
    // gives '.', and "%H:%M" gives ':'. A format with no such piece has no separator.
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        if (pieces[i].Conversion == 0 && pieces[i - 1].Conversion != 0 && pieces[i + 1].Conversion != 0) {
            return pieces[i].Literal[0];
        }
    }
    return std::nullopt;
}

std::u16string TranslateStrftimeDate(const std::vector<StrftimePiece>& pieces, std::optional<char16_t> dateSeparator)
{
    std::u16string out;
    for (const StrftimePiece& piece : pieces) {
        if (piece.Conversion != 0) {
            const std::u16string_view picture = DatePicture(piece);
            // Two specifiers of the same letter side by side would read as one
            // longer run; an empty quote keeps them apart.
            if (!picture.empty() && !out.empty() && (out.back() | 0x20) == (picture.front() | 0x20))
                out += u"''";
            out += picture;
            continue;
        }
        std::size_t i = 0;
        const std::u16string_view text = piece.Literal;
        while (i < text.size()) {
            std::size_t end = i;
            // Text is cut into runs that either all need quotes or all do not. For example, "%d de
            // %B" gives dd 'de' MMMM.
            const bool quoted = NeedsQuotes(text[i], dateSeparator);
            while (end < text.size() && NeedsQuotes(text[end], dateSeparator) == quoted)
                ++end;
            if (quoted) {
                AppendQuoted(out, text.substr(i, end - i));
            } else {
                out += text.substr(i, end - i);
            }
            i = end;
        }
    }
    return out;
}

std::optional<std::u16string> LongDateFromOrder(const std::vector<StrftimePiece>& pieces)
{
    std::u16string order;
    // Only the first appearance of each field counts; %Ey counts as the year because its
    // conversion is y.
    for (const StrftimePiece& piece : pieces) {
        char16_t field = 0;
        switch (piece.Conversion) {
        case u'd':
        case u'e':
            field = u'D';
            break;
        case u'm':
        case u'b':
        case u'B':
        case u'h':
            field = u'M';
            break;
        case u'y':
        case u'Y':
            field = u'Y';
            break;
        default:
            break;
        }
        if (field != 0 && order.find(field) == std::u16string::npos)
            order += field;
    }
    // All three fields must be present; "%m/%d" gives MD and so no long date.
    if (order == u"DMY")
        return u"d MMMM yyyy";
    if (order == u"MDY")
        return u"MMMM d, yyyy";
    if (order == u"YMD")
        return u"yyyy MMMM d";
    return std::nullopt;
}

HourStyle AnalyzeHour(const std::vector<StrftimePiece>& pieces)
{
    HourStyle style;
    std::optional<std::size_t> firstHour;
    std::optional<std::size_t> firstMarker;
    // TwelveHour is set by %I, %l, an unexpanded %r, or any AM/PM marker anywhere in the pieces.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const StrftimePiece& piece = pieces[i];
        const char16_t c = piece.Conversion;
        if (c == u'I' || c == u'l' || c == u'r' || IsMarker(c))
            style.TwelveHour = true;
        if (IsMarker(c) && !firstMarker)
            firstMarker = i;
        if (IsHour(c) && !firstHour) {
            firstHour = i;
            // Only the first hour decides the padding; without any hour, LeadingZero keeps its
            // default.
            style.LeadingZero = (c == u'H' || c == u'I') && !piece.Unpadded;
        }
    }
    // Without a marker, MarkerBeforeHour keeps its default. With one, it is true when the marker
    // comes before the first hour or there is no hour: "%p %I:%M" gives true.
    if (firstMarker)
        style.MarkerBeforeHour = !firstHour || *firstMarker < *firstHour;
    return style;
}

} // namespace zorvend
