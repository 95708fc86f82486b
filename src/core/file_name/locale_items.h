// The regional-settings items the file name reads, numbered as Windows numbers them.

#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zorvend {

// The regional-settings items the file name needs, numbered as Windows
// numbers its LOCALE_* constants, so the Windows source passes them on as
// they are. Integer items (the I... ones) are decimal text like the others.
enum class LocaleItem : std::uint32_t {
    SDATE = 0x1D,
    STIME = 0x1E,
    SSHORTDATE = 0x1F,
    SLONGDATE = 0x20,
    ITIME = 0x23,
    ITLZERO = 0x25,
    S1159 = 0x28,
    S2359 = 0x29,
    SDAYNAME1 = 0x2A, // Monday; SDAYNAME7 (0x30) is Sunday
    SABBREVDAYNAME1 = 0x31, // Monday; SABBREVDAYNAME7 (0x37) is Sunday
    SMONTHNAME1 = 0x38, // January to SMONTHNAME12 (0x43)
    SABBREVMONTHNAME1 = 0x44, // January to SABBREVMONTHNAME12 (0x4F)
    ITIMEMARKPOSN = 0x1005,
    ICALENDARTYPE = 0x1009,
};

// The item for month 1-12 or weekday 1-7 (1 = Monday), counted on from the
// first of its series.
constexpr LocaleItem NthLocaleItem(LocaleItem first, int n)
{
    return static_cast<LocaleItem>(static_cast<std::uint32_t>(first) + static_cast<std::uint32_t>(n - 1));
}

// Where the regional settings come from: the locale's identifier and its
// items. An item whose query fails is nullopt, which is not the same as an
// item that exists and is empty.
class LocaleItems {
public:
    virtual ~LocaleItems() = default;
    // A Windows locale identifier: primary language in bits 0-9, sub-language
    // in bits 10-15.
    virtual std::uint32_t LocaleId() const = 0;
    virtual std::optional<std::u16string> Item(LocaleItem item) const = 0;
};

} // namespace zorvend
