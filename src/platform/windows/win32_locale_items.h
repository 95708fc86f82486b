// The regional-settings items on Windows: the thread locale's, through GetLocaleInfoW.

#pragma once

#include "core/file_name/locale_items.h"

namespace zorvend {

// The regional settings of the calling thread's locale (GetThreadLocale),
// read through GetLocaleInfoW each time they are asked for, so a load after
// SetThreadLocale sees the new locale.
class Win32LocaleItems final : public LocaleItems {
public:
    std::uint32_t LocaleId() const override;
    std::optional<std::u16string> Item(LocaleItem item) const override;
};

// Makes the user's default locale the thread's, as before every reload of
// the formats: a change of the regional settings reaches the thread this way.
void UseUserDefaultLocale();

} // namespace zorvend
