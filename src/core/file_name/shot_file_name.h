// The screenshot's file name: the local date, "(", the time with "." between its parts, ").jpg".

#pragma once

#include <string>

#include "core/file_name/alternate_calendar.h"
#include "core/file_name/clock.h"
#include "core/file_name/locale_formats.h"
#include "core/file_name/locale_items.h"

namespace zorvend {

// Names screenshots after the local date and time in the user's regional
// formats: date text, "(", time text with "." between its parts, ").jpg".
// Holds the formats for the whole run; until the first load they are the
// fallbacks of a locale that answers nothing.
class ShotFileNamer {
public:
    ShotFileNamer(const LocaleItems& locale, const AlternateCalendar& calendar, Clock& clock)
        : locale_(locale), calendar_(calendar), clock_(clock)
    {
    }

    // (Re)reads every format from the locale; this puts the locale's own time
    // separator back until the next name is built.
    void LoadLocaleFormats();

    // The relative file name for a screenshot written now, hours, minutes and
    // seconds separated by ".", with every character the file system refuses
    // already replaced by "-".
    std::u16string BuildShotFileName();

    const LocaleFormats& Formats() const { return formats_; }

private:
    const LocaleItems& locale_;
    const AlternateCalendar& calendar_;
    Clock& clock_;
    LocaleFormats formats_;
};

} // namespace zorvend
