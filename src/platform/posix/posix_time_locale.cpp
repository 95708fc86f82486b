// A POSIX locale's time category: nl_langinfo_l and strftime_l texts decoded to UTF-16.

#include "platform/posix/posix_time_locale.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>

namespace zorvend {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

struct Converter {
    iconv_t handle;
    ~Converter()
    {
        if (handle != kNoConverter)
            iconv_close(handle);
    }
};

} // namespace

std::string TimeLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "C";
}

PosixTimeLocale::PosixTimeLocale(const std::string& name)
    : name_(name), locale_(newlocale(LC_TIME_MASK | LC_CTYPE_MASK, name.c_str(), nullptr))
{
    if (locale_)
        codeset_ = nl_langinfo_l(CODESET, locale_.get());
}

std::optional<std::u16string> PosixTimeLocale::Info(nl_item item) const
{
    if (!locale_)
        return std::nullopt;
    return Decode(nl_langinfo_l(item, locale_.get()));
}

std::optional<std::u16string> PosixTimeLocale::Format(const char* format, const std::tm& time) const
{
    if (!locale_)
        return std::nullopt;
    // Ample for the era conversions asked here; 0 means empty or too long.
    char buffer[512];
    const std::size_t length = strftime_l(buffer, sizeof buffer, format, &time, locale_.get());
    return Decode(std::string_view(buffer, length));
}

// UTF-16 through iconv from the locale's own character set, so non-UTF-8
// locales read correctly too. Text that is not valid in that set is missing.
std::optional<std::u16string> PosixTimeLocale::Decode(std::string_view text) const
{
    if (text.empty())
        return std::u16string();
    const Converter converter{iconv_open("UTF-16LE", codeset_.c_str())};
    if (converter.handle == kNoConverter)
        return std::nullopt;

    std::string bytes(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data()); // iconv's signature; it does not write
    std::size_t inLeft = text.size();
    char* out = bytes.data();
    std::size_t outLeft = bytes.size();
    if (iconv(converter.handle, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;

    std::u16string result;
    const std::size_t produced = bytes.size() - outLeft;
    for (std::size_t i = 0; i + 1 < produced; i += 2) {
        result +=
            static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return result;
}

} // namespace zorvend
