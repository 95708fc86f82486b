// Text on Windows: UTF-16 as wide characters, UTF-8 conversions, and the system's error messages.

#pragma once

#include <string>
#include <string_view>

#include "platform/windows/windows_api.h"

namespace zorvend {

// UTF-16 text as Windows' wide-character functions take it: wchar_t is a
// UTF-16 code unit on Windows, so the two views share the same bytes.
inline const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
inline std::u16string FromWide(const wchar_t* text, std::size_t length)
{
    return {reinterpret_cast<const char16_t*>(text), length};
}

// UTF-8 of UTF-16 text, for error messages.
std::string Utf8(const std::u16string& text);
// UTF-16 of UTF-8 text, for the wide-character functions.
std::wstring WideFromUtf8(std::string_view text);

// The system's message for an error code, without the trailing line break.
std::string SystemMessage(DWORD error);

} // namespace zorvend
