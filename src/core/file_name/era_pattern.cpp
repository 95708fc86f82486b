// Era patterns: a date pattern rewritten for the Japanese, Taiwan or Korean era calendar.

#include "core/file_name/era_pattern.h"

#include "core/file_name/locale_formats.h"
#include "core/file_name/pattern_text.h"

namespace zorvend {

std::u16string TranslateEraPattern(std::u16string_view pattern, int calendarType, int primaryLanguage)
{
    std::u16string result;
    result.reserve(pattern.size() + 4);

    // Outside calendar types 3 to 5, a Chinese, Japanese or Korean locale only loses every g and
    // G, and any other language gets the pattern back unchanged.
    if (calendarType < 3 || calendarType > 5) {
        if (primaryLanguage != kLanguageChinese && primaryLanguage != kLanguageJapanese &&
            primaryLanguage != kLanguageKorean) {
            return std::u16string(pattern);
        }
        for (char16_t c : pattern) {
            if (c != u'g' && c != u'G')
                result += c;
        }
        return result;
    }

    // A gg pair becomes ggg, so the formatter writes the unshortened era name, while a lone g is
    // kept; y runs become e runs, so that "yyy" turns into "ee" plus "e" = "eee", which the
    // formatter writes as a four-digit era year.
    std::size_t i = 0;
    while (i < pattern.size()) {
        const std::u16string_view rest = pattern.substr(i);
        // A surrogate pair is copied whole, so its halves are never matched as letters.
        if (StartsSurrogatePair(rest)) {
            result += rest.substr(0, 2);
            i += 2;
        } else if (StartsWithIgnoringCase(rest, u"gg")) {
            result += u"ggg";
            i += 2;
        } else if (StartsWithIgnoringCase(rest, u"yyyy")) {
            result += u"eeee";
            i += 4;
        } else if (StartsWithIgnoringCase(rest, u"yy")) {
            result += u"ee";
            i += 2;
        } else if (rest[0] == u'y' || rest[0] == u'Y') {
            result += u'e';
            i += 1;
        } else {
            result += rest[0];
            i += 1;
        }
    }
    return result;
}

} // namespace zorvend
