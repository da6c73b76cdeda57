#pragma once
// The "Date/Time" of a duplicate file: its modification time in local time as
// "mm/dd/yy hh:nn", month, day, year, hour (00 to 23) and minute with two digits each, the
// date and time separators those of the regional settings.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace vorlent {

struct DateTimeSeparators {
    std::string date = "/";
    std::string time = ":";

    // The first character of the C library's date and time formats (D_FMT, T_FMT) that is
    // neither a letter nor "%" (a multi-byte character whole); "/" and ":" when there is none.
    // setlocale must have run.
    static DateTimeSeparators fromLocale();
    static DateTimeSeparators fromFormats(std::string_view dateFormat, std::string_view timeFormat);
};

// A date-time as the list shows it.
struct ShownDateTime {
    std::string text;
    // The shown local date and time as a count of minutes (days since 1970-01-01 on the local
    // calendar times 1440, plus the minutes of the day), so that two shown date-times differ
    // by exactly their calendar difference, whatever daylight saving did in between.
    std::int64_t minute = 0;
};

// The local date-time given, as shown.
ShownDateTime showLocalDateTime(const std::tm& local, const DateTimeSeparators& separators);
// A modification time (seconds since the epoch), in the process's time zone, as shown.
ShownDateTime showModificationTime(std::int64_t seconds, const DateTimeSeparators& separators);

}  // namespace vorlent
