// The regional-settings items on Windows: the thread locale's, through GetLocaleInfoW.

#include "platform/windows/win32_locale_items.h"

#include "platform/windows/win32_text.h"

#include "platform/windows/windows_api.h"

namespace zorvend {

std::uint32_t Win32LocaleItems::LocaleId() const { return GetThreadLocale(); }

std::optional<std::u16string> Win32LocaleItems::Item(LocaleItem item) const
{
    const LCID locale = GetThreadLocale();
    // The item's enumerator value goes straight to Windows as the LCTYPE, so each LocaleItem value
    // must equal the matching Windows constant.
    const auto type = static_cast<LCTYPE>(item);
    // The first call, with no buffer, only asks for the length, which counts the terminating NUL;
    // zero means the item cannot be read, so there is no value.
    const int size = GetLocaleInfoW(locale, type, nullptr, 0);
    if (size <= 0)
        return std::nullopt;
    std::u16string text(static_cast<std::size_t>(size), u'\0');
    const int length = GetLocaleInfoW(locale, type, reinterpret_cast<wchar_t*>(text.data()), size);
    if (length <= 0)
        return std::nullopt;
    text.resize(static_cast<std::size_t>(length - 1)); // the count includes the terminating NUL
    return text;
}

void UseUserDefaultLocale() { SetThreadLocale(LOCALE_USER_DEFAULT); }

} // namespace zorvend
