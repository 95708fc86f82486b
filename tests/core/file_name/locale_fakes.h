// Fake locales, era calendars and clocks for the file name's tests.

#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/file_name/alternate_calendar.h"
#include "core/file_name/clock.h"
#include "core/file_name/locale_items.h"

namespace zorvend::testing {

// A locale that answers exactly the items it was given; every other query
// fails.
class FakeLocaleItems : public LocaleItems {
public:
    explicit FakeLocaleItems(std::uint32_t localeId = 0x0409, std::map<LocaleItem, std::u16string> items = {})
        : localeId_(localeId), items_(std::move(items))
    {
    }

    std::uint32_t LocaleId() const override { return localeId_; }
    std::optional<std::u16string> Item(LocaleItem item) const override
    {
        const auto found = items_.find(item);
        if (found == items_.end())
            return std::nullopt;
        return found->second;
    }

    void Set(LocaleItem item, std::u16string value) { items_[item] = std::move(value); }

private:
    std::uint32_t localeId_;
    std::map<LocaleItem, std::u16string> items_;
};

// The Japanese emperor-era calendar for Heisei and Reiwa, answering the
// pictures "gg", "yy" (two digits) and "yyyy" (no padding) as the system's
// alternate-calendar formatting does.
class JapaneseEraCalendar : public AlternateCalendar {
public:
    std::optional<std::u16string> FormatDate(const LocalDateTime& date, std::u16string_view picture) const override
    {
        const bool reiwa = date.Year > 2019 || (date.Year == 2019 && date.Month >= 5);
        const int year = date.Year - (reiwa ? 2018 : 1988);
        if (picture == u"gg")
            return reiwa ? u"令和" : u"平成";
        std::u16string digits;
        for (char c : std::to_string(year))
            digits += static_cast<char16_t>(c);
        if (picture == u"yy")
            return digits.size() < 2 ? u"0" + digits : digits;
        if (picture == u"yyyy")
            return digits;
        return std::nullopt;
    }
};

// An era calendar with one fixed era name, for the shortening rules.
class FixedEraCalendar : public AlternateCalendar {
public:
    explicit FixedEraCalendar(std::u16string era) : era_(std::move(era)) { }
    std::optional<std::u16string> FormatDate(const LocalDateTime&, std::u16string_view picture) const override
    {
        if (picture == u"gg")
            return era_;
        return u"114";
    }

private:
    std::u16string era_;
};

// A system that cannot format any alternate-calendar date.
class FailingCalendar : public AlternateCalendar {
public:
    std::optional<std::u16string> FormatDate(const LocalDateTime&, std::u16string_view) const override
    {
        return std::nullopt;
    }
};

// Gives the readings it was given, one per call, in order.
class ScriptedClock : public Clock {
public:
    explicit ScriptedClock(std::vector<LocalDateTime> readings) : readings_(std::move(readings)) { }
    LocalDateTime Now() override
    {
        if (next_ == readings_.size())
            throw std::logic_error("the clock was read more often than scripted");
        return readings_[next_++];
    }
    std::size_t Reads() const { return next_; }

private:
    std::vector<LocalDateTime> readings_;
    std::size_t next_ = 0;
};

} // namespace zorvend::testing
