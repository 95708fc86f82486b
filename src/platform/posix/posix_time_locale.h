// A POSIX locale's time category: nl_langinfo_l and strftime_l texts decoded to UTF-16.

#pragma once

#include <ctime>
#include <langinfo.h>
#include <locale.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace zorvend {

// The name of the process's time locale, resolved as the C library resolves
// an empty name: LC_ALL, then LC_TIME, then LANG, else "C".
std::string TimeLocaleName();

// The time category (with the character set it is written in) of one named
// POSIX locale, its texts decoded to UTF-16.
class PosixTimeLocale {
public:
    explicit PosixTimeLocale(const std::string& name);

    // False when the locale is not installed; every text is then missing.
    bool Exists() const { return locale_ != nullptr; }
    const std::string& Name() const { return name_; }

    // nl_langinfo_l of the item; nullopt when the locale does not exist or its
    // text cannot be decoded.
    std::optional<std::u16string> Info(nl_item item) const;

    // strftime_l of one date and time; nullopt as for Info, and when the
    // result does not fit a generous buffer.
    std::optional<std::u16string> Format(const char* format, const std::tm& time) const;

private:
    std::optional<std::u16string> Decode(std::string_view text) const;

    struct FreeLocale {
        void operator()(std::remove_pointer_t<locale_t>* locale) const { freelocale(locale); }
    };
    std::string name_;
    std::unique_ptr<std::remove_pointer_t<locale_t>, FreeLocale> locale_;
    std::string codeset_;
};

} // namespace zorvend
