// The screenshot's file name: the local date, "(", the time with "." between its parts, ").jpg".

#include "core/file_name/shot_file_name.h"

#include "core/file_name/date_time_format.h"
#include "core/file_name/file_name_characters.h"

namespace zorvend {

void ShotFileNamer::LoadLocaleFormats()
{
    formats_ = zorvend::LoadLocaleFormats(locale_);
}

std::u16string ShotFileNamer::BuildShotFileName()
{
    // Names always separate hours, minutes and seconds with ".".
    formats_.TimeSeparator = u'.';

    // The date and the time are two separate readings: across midnight the
    // name carries the old day with the new day's time.
    LocalDateTime date = clock_.Now();
    date.Hour = date.Minute = date.Second = date.Millisecond = 0;
    const std::u16string dateText = FormatDateTimeText(formats_.ShortDatePattern, date, formats_, calendar_);

    // The long time pattern holds only time specifiers, so the date of this
    // reading never shows.
    const LocalDateTime time = clock_.Now();
    const std::u16string timeText = FormatDateTimeText(formats_.LongTimePattern, time, formats_, calendar_);

    return ReplaceRefusedNameCharacters(dateText + u"(" + timeText + u").jpg", kNativeFileNameRules);
}

} // namespace zorvend
