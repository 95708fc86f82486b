// Helpers of the era patterns and the formatter: letters compared case-blind, surrogate pairs.

#pragma once

#include <string_view>

namespace zorvend {

// Small helpers shared by the pattern translation and the formatter, which
// both compare pattern letters without regard to ASCII case.

constexpr char16_t AsciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

// True when text begins with word (ASCII letters and punctuation), letters
// compared without regard to ASCII case.
constexpr bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view word)
{
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (AsciiUpper(text[i]) != AsciiUpper(word[i]))
            return false;
    }
    return true;
}

constexpr bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

constexpr bool StartsSurrogatePair(std::u16string_view text)
{
    return text.size() >= 2 && IsHighSurrogate(text[0]) && IsLowSurrogate(text[1]);
}

} // namespace zorvend
