// The regional-settings items read from a POSIX locale's time category, and its locale number.

#pragma once

#include <map>
#include <string>

#include "core/file_name/locale_items.h"

namespace zorvend {

// The regional-settings items of a POSIX locale's time category, all read
// once when constructed. Items the locale cannot give are missing, so the
// loader's fallbacks apply; a locale that is not installed gives none.
class PosixLocaleItems final : public LocaleItems {
public:
    explicit PosixLocaleItems(const std::string& localeName);

    std::uint32_t LocaleId() const override { return localeId_; }
    std::optional<std::u16string> Item(LocaleItem item) const override;

private:
    std::uint32_t localeId_ = 0;
    std::map<LocaleItem, std::u16string> items_;
};

// The Windows locale identifier for a POSIX locale name such as
// "zh_TW.UTF-8": primary language from the language code, sub-language from
// the territory. 0 (no language) for C, POSIX and languages not known here.
std::uint32_t LocaleIdFromName(const std::string& localeName);

} // namespace zorvend
