#include "session/duplicates/dup_date_time.h"

#include <langinfo.h>

namespace vorlent {

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of the UTF-8 sequence that begins with that byte; 1 for a byte that begins none.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    if (lead >= 0xe0)
        return lead <= 0xef ? 3 : 1;
    if (lead >= 0xc2)
        return 2;
    return 1;
}

std::string separatorOf(std::string_view format, const char* fallback) {
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (isLetter(c) || c == '%')
            continue;
        std::size_t length = sequenceLength(static_cast<unsigned char>(c));
        if (i + length > format.size())
            length = 1;
        for (std::size_t j = 1; j < length; ++j) {
            if ((static_cast<unsigned char>(format[i + j]) & 0xc0) != 0x80)
                length = 1;
        }
        return std::string(format.substr(i, length));
    }
    return fallback;
}

void appendTwoDigits(std::string& text, int value) {
    value %= 100;
    if (value < 0)
        value += 100;
    text += static_cast<char>('0' + value / 10);
    text += static_cast<char>('0' + value % 10);
}

// Days from 1970-01-01 to that day of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

}  // namespace

DateTimeSeparators DateTimeSeparators::fromFormats(std::string_view dateFormat,
                                                   std::string_view timeFormat) {
    return {separatorOf(dateFormat, "/"), separatorOf(timeFormat, ":")};
}

DateTimeSeparators DateTimeSeparators::fromLocale() {
    const char* dateFormat = nl_langinfo(D_FMT);
    const char* timeFormat = nl_langinfo(T_FMT);
    return fromFormats(dateFormat ? dateFormat : "", timeFormat ? timeFormat : "");
}

ShownDateTime showLocalDateTime(const std::tm& local, const DateTimeSeparators& separators) {
    ShownDateTime shown;
    shown.text.reserve(14 + 2 * separators.date.size() + separators.time.size());
    appendTwoDigits(shown.text, local.tm_mon + 1);
    shown.text += separators.date;
    appendTwoDigits(shown.text, local.tm_mday);
    shown.text += separators.date;
    appendTwoDigits(shown.text, local.tm_year + 1900);
    shown.text += ' ';
    appendTwoDigits(shown.text, local.tm_hour);
    shown.text += separators.time;
    appendTwoDigits(shown.text, local.tm_min);
    const std::int64_t day = daysFromCivil(static_cast<std::int64_t>(local.tm_year) + 1900,
                                           static_cast<unsigned>(local.tm_mon + 1),
                                           static_cast<unsigned>(local.tm_mday));
    shown.minute = day * 1440 + local.tm_hour * 60 + local.tm_min;
    return shown;
}

ShownDateTime showModificationTime(std::int64_t seconds, const DateTimeSeparators& separators) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) {
        // A time the calendar cannot hold shows as the epoch.
        local = std::tm{};
        local.tm_mday = 1;
        local.tm_year = 70;
    }
    return showLocalDateTime(local, separators);
}

}  // namespace vorlent
