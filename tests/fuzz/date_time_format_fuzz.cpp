// Arbitrary patterns, locale texts and dates through the era translation and the formatter.

// Arbitrary patterns, locale texts and dates through the era translation
// and the formatter: neither may crash, read outside its input or write more
// than the formatter's limit.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "core/file_name/date_time_format.h"
#include "core/file_name/era_pattern.h"

namespace {

using zorvend::AlternateCalendar;
using zorvend::LocalDateTime;
using zorvend::LocaleFormats;

// Bytes below 0xF0 stand for themselves, so pattern letters and Latin-1 are
// easy to reach; 0xF0 and above take the next two bytes as any code unit,
// lone surrogates included.
std::u16string ConsumeText(FuzzedDataProvider& in, std::size_t maxLength)
{
    const std::string bytes = in.ConsumeRandomLengthString(maxLength);
    std::u16string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0xF0 || i + 2 >= bytes.size()) {
            text += static_cast<char16_t>(b);
        } else {
            text += static_cast<char16_t>(
                static_cast<unsigned char>(bytes[i + 1]) << 8 | static_cast<unsigned char>(bytes[i + 2]));
            i += 2;
        }
    }
    return text;
}

class FuzzedCalendar : public AlternateCalendar {
public:
    explicit FuzzedCalendar(FuzzedDataProvider& in)
    {
        if (in.ConsumeBool())
            era_ = ConsumeText(in, 12);
        if (in.ConsumeBool())
            year_ = ConsumeText(in, 6);
    }
    std::optional<std::u16string> FormatDate(const LocalDateTime&, std::u16string_view picture) const override
    {
        return picture == u"gg" ? era_ : year_;
    }

private:
    std::optional<std::u16string> era_;
    std::optional<std::u16string> year_;
};

// A copy in a buffer of exactly its length, so that reading past the end
// is caught by AddressSanitizer.
struct ExactText {
    explicit ExactText(const std::u16string& text) : units(std::make_unique<char16_t[]>(text.size())), size(text.size())
    {
        text.copy(units.get(), size);
    }
    std::u16string_view View() const { return {units.get(), size}; }
    std::unique_ptr<char16_t[]> units;
    std::size_t size;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);

    LocalDateTime value;
    value.Year = in.ConsumeIntegralInRange(1601, 30827); // what the system clock can report
    value.Month = in.ConsumeIntegralInRange(1, 12);
    value.Day = in.ConsumeIntegralInRange(1, 31);
    value.Hour = in.ConsumeIntegralInRange(0, 23);
    value.Minute = in.ConsumeIntegralInRange(0, 59);
    value.Second = in.ConsumeIntegralInRange(0, 59);
    value.Millisecond = in.ConsumeIntegralInRange(0, 999);

    const int calendarType = in.ConsumeIntegralInRange(0, 7);
    LocaleFormats formats;
    formats.PrimaryLanguage = in.PickValueInArray({4, 9, 17, 18, 25});
    formats.SubLanguage = in.ConsumeIntegralInRange(0, 63);
    formats.DateSeparator = static_cast<char16_t>(in.ConsumeIntegral<std::uint16_t>());
    formats.TimeSeparator = static_cast<char16_t>(in.ConsumeIntegral<std::uint16_t>());
    formats.AmText = ConsumeText(in, 40);
    formats.PmText = ConsumeText(in, 40);
    formats.LongMonthNames[value.Month - 1] = ConsumeText(in, 40);
    formats.ShortDayNames[zorvend::DayOfWeek(value) - 1] = ConsumeText(in, 40);

    const auto translated = [&](const std::u16string& pattern) {
        const ExactText exact(pattern);
        std::u16string result = zorvend::TranslateEraPattern(exact.View(), calendarType, formats.PrimaryLanguage);
        // "gg" to "ggg" is the only growth.
        if (result.size() > pattern.size() + pattern.size() / 2)
            std::abort();
        return result;
    };
    formats.ShortDatePattern = translated(ConsumeText(in, 64));
    formats.LongDatePattern = translated(ConsumeText(in, 64));
    formats.ShortTimePattern = ConsumeText(in, 64);
    formats.LongTimePattern = ConsumeText(in, 64);
    const FuzzedCalendar calendar(in);

    const ExactText pattern(ConsumeText(in, 600));
    const std::u16string text = zorvend::FormatDateTimeText(pattern.View(), value, formats, calendar);
    if (text.size() > zorvend::kFormattedTextLimit)
        std::abort();
    return 0;
}
