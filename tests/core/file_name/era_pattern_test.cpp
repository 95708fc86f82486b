// Tests of the era pattern translation: era calendars, Gregorian CJK locales, all others.

#include "core/file_name/era_pattern.h"

#include <gtest/gtest.h>

namespace zorvend {
namespace {

struct Case {
    const char16_t* pattern;
    int calendarType;
    int primaryLanguage;
    const char16_t* expected;
};

// Names each case by its pattern in the test listing.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << ::testing::PrintToString(std::u16string(c.pattern));
}

class EraPatternCases : public ::testing::TestWithParam<Case> { };

TEST_P(EraPatternCases, Translates)
{
    const Case& c = GetParam();
    EXPECT_EQ(TranslateEraPattern(c.pattern, c.calendarType, c.primaryLanguage), c.expected);
}

INSTANTIATE_TEST_SUITE_P(EraCalendars, EraPatternCases,
    ::testing::Values(Case {u"ggyy/MM/dd", 3, 17, u"gggee/MM/dd"}, Case {u"yyyy/M/d", 3, 17, u"eeee/M/d"},
        Case {u"GgYyY", 3, 17, u"gggeee"}, // any case; yy then a single y
        Case {u"yyyyy", 4, 4, u"eeeee"}, // yyyy then y
        Case {u"ggg", 5, 18, u"gggg"}, // gg then a single g, copied
        Case {u"'yy' d", 3, 9, u"'ee' d"}, // quotes are not looked at
        Case {u"\U0001F600y", 3, 17, u"\U0001F600e"},
        Case {u"\xD800y\xDC00", 3, 17,
            u"\xD800"
            u"e\xDC00"}, // lone surrogates are characters
        Case {u"", 3, 17, u""}));

INSTANTIATE_TEST_SUITE_P(GregorianCjk, EraPatternCases,
    ::testing::Values(Case {u"ggyyyy/M/d", 1, 17, u"yyyy/M/d"}, Case {u"Gg yyyy'g'", 2, 4, u" yyyy''"},
        Case {u"gyyyy", 0, 18, u"yyyy"}, Case {u"gyyyy", 6, 17, u"yyyy"}));

INSTANTIATE_TEST_SUITE_P(OtherLocales, EraPatternCases,
    ::testing::Values(Case {u"ggyyyy/M/d", 1, 9, u"ggyyyy/M/d"}, Case {u"dd.MM.yyyy g", 1, 25, u"dd.MM.yyyy g"}));

} // namespace
} // namespace zorvend
