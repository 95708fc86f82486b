// The regional date and time formats the file name uses, loaded from the locale's items.

#pragma once

#include <array>
#include <string>

#include "core/file_name/locale_items.h"

namespace zorvend {

// The regional date and time formats the formatter reads. A default record
// holds what a load gives when every query fails.
struct LocaleFormats {
    // One code unit each; NUL means "write nothing".
    char16_t DateSeparator = u'/';
    char16_t TimeSeparator = u':';
    std::u16string ShortDatePattern = u"m/d/yy";
    std::u16string LongDatePattern = u"mmmm d, yyyy";
    std::u16string ShortTimePattern = u"h:mm AMPM";
    std::u16string LongTimePattern = u"h:mm:ss AMPM";
    std::u16string AmText = u"am";
    std::u16string PmText = u"pm";
    std::array<std::u16string, 12> ShortMonthNames{
        u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    std::array<std::u16string, 12> LongMonthNames{u"January", u"February", u"March", u"April", u"May", u"June", u"July",
        u"August", u"September", u"October", u"November", u"December"};
    // Index 0 is Sunday.
    std::array<std::u16string, 7> ShortDayNames{u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    std::array<std::u16string, 7> LongDayNames{
        u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
    int PrimaryLanguage = 9; // English
    int SubLanguage = 1;
};

// Primary language numbers that change how eras are written.
inline constexpr int kLanguageChinese = 4;
inline constexpr int kLanguageJapanese = 17;
inline constexpr int kLanguageKorean = 18;

// Reads every field from the locale's items, with the fallbacks above for
// items whose query fails.
LocaleFormats LoadLocaleFormats(const LocaleItems& items);

} // namespace zorvend
