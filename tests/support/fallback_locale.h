// A locale that answers nothing and a calendar without eras, for tests that need the fallbacks.

#pragma once

#include "core/file_name/alternate_calendar.h"
#include "core/file_name/locale_items.h"

namespace zorvend::test {

// A locale that answers no query, so every format takes its fallback
// (en-US, as the identifier says).
class FallbackLocale : public LocaleItems {
public:
    std::uint32_t LocaleId() const override { return 0x0409; }
    std::optional<std::u16string> Item(LocaleItem) const override { return std::nullopt; }
};

// A calendar without eras.
class NoAlternateCalendar : public AlternateCalendar {
public:
    std::optional<std::u16string> FormatDate(const LocalDateTime&, std::u16string_view) const override
    {
        return std::nullopt;
    }
};

} // namespace zorvend::test
