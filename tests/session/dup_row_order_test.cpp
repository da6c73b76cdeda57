// The duplicate rows' order (captions byte by byte, then whole days, newest first, rows that
// count as equal in the order found), the any-extension pattern and the literal name match,
// and the "Date/Time" text with the regional separators.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "session/duplicates/dup_date_time.h"
#include "session/duplicates/dup_name_pattern.h"
#include "session/duplicates/dup_row.h"

namespace vorlent {
namespace {

using ::testing::ElementsAre;

constexpr std::int64_t kDay = 24 * 60;

DupRow rowOf(std::string name, std::int64_t minute, std::string tag = {}) {
    DupRow row;
    row.name = std::move(name);
    row.shownMinute = minute;
    row.location = std::move(tag);
    return row;
}

TEST(CompareDuplicateRows, CaptionsByteByByteThenWholeDaysNewestFirst) {
    struct Case {
        std::string name1;
        std::int64_t minute1;
        std::string name2;
        std::int64_t minute2;
        int sign;
    };
    const Case cases[] = {
        {"a.txt", 0, "b.txt", 0, -1},
        {"b.txt", 0, "a.txt", 5 * kDay, 1},
        {"readme", 0, "readme.txt", 0, -1},  // a proper prefix is the smaller
        {"readme.txt", 0, "readme", 0, 1},
        {"z.txt", 0, "\xc3\xa9.txt", 0, -1},  // bytes above 127 are larger, not negative
        {"Z", 0, "a", 0, -1},                 // byte order, not letter order
        {"r", kDay, "r", 0, -1},              // newer by exactly a day: first
        {"r", 0, "r", kDay, 1},
        {"r", kDay - 1, "r", 0, 0},  // less than a day apart: equal
        {"r", 0, "r", kDay - 1, 0},
        {"r", 0, "r", 0, 0},
        {"r", 2 * kDay + 5, "r", 0, -1},
        {"r", -kDay - 3, "r", 0, 1},  // before the epoch too
        {"r", -kDay + 1, "r", 0, 0},  // cut toward zero
    };
    for (const Case& each : cases) {
        const int result =
            CompareDuplicateRows(rowOf(each.name1, each.minute1), rowOf(each.name2, each.minute2));
        EXPECT_EQ((result > 0) - (result < 0), each.sign)
            << each.name1 << "@" << each.minute1 << " vs " << each.name2 << "@" << each.minute2;
    }
}

std::vector<std::string> tags(const std::vector<DupRow>& rows) {
    std::vector<std::string> all;
    for (const DupRow& row : rows)
        all.push_back(row.location);
    return all;
}

TEST(SortDuplicateRows, NamesAscendNewestFirstAndEqualRowsKeepTheirOrder) {
    std::vector<DupRow> rows{
        rowOf("readme.txt", 10, "first found, oldest"),
        rowOf("makefile", 0, "makefile"),
        rowOf("readme.txt", 10 + 3 * kDay, "newest"),
        rowOf("readme.txt", 20, "same day as the first, found second"),
        rowOf("readme", 0, "no extension"),
        rowOf("readme.txt", 10 + kDay, "a day newer"),
        rowOf("readme.txt", 30, "same day, found third"),
    };
    SortDuplicateRows(rows);
    EXPECT_THAT(
        tags(rows),
        ElementsAre("makefile", "no extension", "newest", "a day newer", "first found, oldest",
                    "same day as the first, found second", "same day, found third"));
}

// Rows less than a day from a third but a day or more apart from each other: the order is no
// strict one, and the sort still ends with every row once and every name together.
TEST(SortDuplicateRows, RowsThatAreNoStrictOrderStaySortedByName) {
    std::vector<DupRow> rows;
    for (int i = 0; i < 500; ++i)
        rows.push_back(
            rowOf(i % 3 == 0 ? "b" : "a", (i * 37 % 11) * (kDay / 2), std::to_string(i)));
    SortDuplicateRows(rows);
    ASSERT_EQ(rows.size(), 500u);
    std::vector<bool> seen(500, false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        seen[static_cast<std::size_t>(std::stoi(rows[i].location))] = true;
        if (i > 0) {
            EXPECT_LE(rows[i - 1].name, rows[i].name);
        }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 500);
}

TEST(AnyExtensionPattern, CutsTheExtensionOrKeepsANameWithoutOne) {
    struct Case {
        std::string name;
        std::string pattern;
    };
    const Case cases[] = {
        {"readme.txt", "readme.*"},
        {"makefile", "makefile.*"},
        {".profile", ".*"},  // the only "." is the first character
        {"archive.tar.gz", "archive.tar.*"},
        {"name.", "name.*"},
        {"", ".*"},
        {"c:readme", "c:readme.*"},      // a ":" before any "."
        {"a.b:c", "a.b:c.*"},            // a ":" after the last "."
        {"x.y\\z", "x.y\\z.*"},          // a "\" after the last "."
        {"x\\y.z", "x\\y.*"},            // a "\" before the last "."
        {"\xff\xfe.bin", "\xff\xfe.*"},  // bytes, not characters
    };
    for (const Case& each : cases)
        EXPECT_EQ(AnyExtensionPattern(each.name), each.pattern) << each.name;
}

TEST(DupNameMatch, TheExactNameAndThePatternsStemMatchLiterallyIgnoringLetterCase) {
    struct Case {
        std::string searchName;
        bool anyExtension;
        std::string name;
        bool matches;
    };
    const Case cases[] = {
        {"readme.txt", false, "readme.txt", true},
        {"readme.txt", false, "README.TXT", true},
        {"readme.txt", false, "readme.txt.bak", false},
        {"readme.txt", false, "readme", false},
        {"a*b", false, "a*b", true},  // "*" and "?" are letters of a name
        {"a*b", false, "axxb", false},
        {"a?b", false, "axb", false},
        {"\xc3\x89t\xc3\xa9", false, "\xc3\xa9t\xc3\xa9", false},  // only A to Z fold
        {"readme.*", true, "readme.txt", true},
        {"readme.*", true, "README", true},  // no extension
        {"readme.*", true, "readme.", true},
        {"readme.*", true, "ReadMe.tar.gz", true},
        {"readme.*", true, "readmex.txt", false},
        {"readme.*", true, "xreadme.txt", false},
        {"readme.*", true, "readme_txt", false},
        {"a*.*", true, "a*.c", true},  // the stem is no pattern either
        {"a*.*", true, "ab.c", false},
        {"a?.*", true, "ab", false},
        {".*", true, ".profile", true},
        {".*", true, "profile", false},
        {"readme.*", false, "readme.txt", false},  // the pattern's text itself, exactly
        {"readme.*", false, "readme.*", true},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(DupNameMatch::forSearch(each.searchName, each.anyExtension).matches(each.name),
                  each.matches)
            << each.searchName << (each.anyExtension ? " (any extension) " : " ") << each.name;
    }
}

TEST(DupDateTime, MonthDayYearHourMinuteWithTheRegionalSeparators) {
    std::tm local{};
    local.tm_year = 2003 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 5;
    local.tm_hour = 7;
    local.tm_min = 4;
    EXPECT_EQ(showLocalDateTime(local, {}).text, "01/05/03 07:04");
    EXPECT_EQ(showLocalDateTime(local, {".", "."}).text, "01.05.03 07.04");
    EXPECT_EQ(showLocalDateTime(local, {"\xe5\xb9\xb4", "h"}).text,
              "01\xe5\xb9\xb4"
              "05\xe5\xb9\xb4"
              "03 07h04");
    local.tm_year = 1999 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 31;
    local.tm_hour = 23;
    local.tm_min = 59;
    EXPECT_EQ(showLocalDateTime(local, {}).text, "12/31/99 23:59");
}

TEST(DupDateTime, ShownMinutesCountCalendarMinutes) {
    std::tm first{};
    first.tm_year = 2024 - 1900;
    first.tm_mon = 2;
    first.tm_mday = 30;
    first.tm_hour = 23;
    first.tm_min = 30;
    std::tm second = first;
    second.tm_mday = 31;  // a night when clocks move in many places
    second.tm_hour = 23;
    EXPECT_EQ(showLocalDateTime(second, {}).minute - showLocalDateTime(first, {}).minute, kDay);
    std::tm epoch{};
    epoch.tm_year = 70;
    epoch.tm_mday = 1;
    EXPECT_EQ(showLocalDateTime(epoch, {}).minute, 0);
}

TEST(DupDateTime, SeparatorsAreTheFirstNeitherLetterNorPercentOfTheFormats) {
    struct Case {
        std::string dateFormat;
        std::string timeFormat;
        std::string date;
        std::string time;
    };
    const Case cases[] = {
        {"%m/%d/%y", "%H:%M:%S", "/", ":"},
        {"%d.%m.%Y", "%H.%M.%S", ".", "."},
        {"%Y-%m-%d", "%Hh%M", "-", ":"},  // letters are never separators
        {"%Y\xe5\xb9\xb4%m\xe6\x9c\x88", "%H\xe6\x99\x82%M", "\xe5\xb9\xb4", "\xe6\x99\x82"},
        {"", "", "/", ":"},
        {"%x", "%X", "/", ":"},
    };
    for (const Case& each : cases) {
        const DateTimeSeparators separators =
            DateTimeSeparators::fromFormats(each.dateFormat, each.timeFormat);
        EXPECT_EQ(separators.date, each.date) << each.dateFormat;
        EXPECT_EQ(separators.time, each.time) << each.timeFormat;
    }
}

TEST(DupDateTime, ModificationTimesShowInTheLocalTimeZone) {
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(showModificationTime(0, {}).text, "01/01/70 00:00");
    setenv("TZ", "EST5", 1);
    tzset();
    EXPECT_EQ(showModificationTime(0, {}).text, "12/31/69 19:00");
    EXPECT_EQ(showModificationTime(0, {}).minute, -5 * 60);
    setenv("TZ", "UTC", 1);
    tzset();
}

}  // namespace
}  // namespace vorlent
