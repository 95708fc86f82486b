// Text on Windows: UTF-16 as wide characters, UTF-8 conversions, and the system's error messages.

#include "platform/windows/win32_text.h"

#include <memory>

namespace zorvend {

std::string Utf8(const std::u16string& text)
{
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    // The explicit length counts no NUL, so the output holds just the converted bytes; the first
    // call sizes it and the second fills it, and a failed sizing gives 0 and an empty result.
    const int size = WideCharToMultiByte(CP_UTF8, 0, Wide(text), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Wide(text), length, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring WideFromUtf8(std::string_view text)
{
    // Empty input returns at once, since a zero length is never passed to the conversion.
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
    return wide;
}

std::string SystemMessage(DWORD error)
{
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // The buffer is freed on every return; unique_ptr skips LocalFree when it stayed null.
    const std::unique_ptr<wchar_t, decltype(&LocalFree)> owned(buffer, &LocalFree);
    if (length == 0)
        return "System error " + std::to_string(error);
    std::u16string text = FromWide(buffer, length);
    // System messages end in a line break, so "text\r\n" becomes "text".
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' '))
        text.pop_back();
    return Utf8(text);
}

} // namespace zorvend
