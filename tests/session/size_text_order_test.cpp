#include "session/listing/size_text_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/value_format.h"

namespace vorlent {
namespace {

using ::testing::ElementsAreArray;

struct Row {
    std::string caption;
    std::string sizeText;
};

// Sorts as the list does: stable, by CompareSizeText.
std::vector<std::string> sortedCaptions(std::vector<Row> rows, int direction,
                                        const std::string& thousands = ",") {
    // A negative result puts a before b. Testing for < 0 makes a result of 0 count as equal, which
    // std::stable_sort needs for a valid ordering, and such rows keep the order they came in.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        return CompareSizeText({a.caption, a.sizeText}, {b.caption, b.sizeText}, direction,
                               thousands) < 0;
    });
    std::vector<std::string> captions;
    for (const Row& row : rows)
        captions.push_back(row.caption);
    return captions;
}

TEST(SizeTextOrderTest, ReadsCountTextsWithEitherSeparator) {
    struct Case {
        std::string text;
        std::string thousands;
        std::optional<std::int64_t> value;
    };
    // One character but three bytes in UTF-8, which is why separators are strings and not single
    // chars. A case below cuts it to two bytes, and that text must not read back.
    const std::string narrowNoBreakSpace = "\xe2\x80\xaf";
    // Separators are dropped wherever they stand, so ",-5" reads as -5. The limit is the value and
    // not the number of digits: 22 digits with leading zeros still give 1, while
    // 9,223,372,036,854,775,808 is one above the 64-bit maximum and gives nothing. With a minus
    // sign the same digits are the minimum and do read back.
    const std::vector<Case> cases = {
        {"0", ",", 0},
        {"999", ",", 999},
        {"1,024", ",", 1024},
        {"2,147,483,647", ",", 2147483647},
        {"-1,234", ",", -1234},
        {"1.048.576", ".", 1048576},
        {"1,048,576", ".", 1048576},  // the comma always goes
        {"1" + narrowNoBreakSpace + "048" + narrowNoBreakSpace + "576", narrowNoBreakSpace,
         1048576},
        {"9,223,372,036,854,775,807", ",", std::numeric_limits<std::int64_t>::max()},
        {"-9,223,372,036,854,775,808", ",", std::numeric_limits<std::int64_t>::min()},
        {"42", "", 42},
        {",-5", ",", -5},
        {"999,999,999,999,999,999", ",", 999999999999999999},
        {"0000000000000000000001", ",", 1},
        {"-9" + narrowNoBreakSpace + "223" + narrowNoBreakSpace + "372" + narrowNoBreakSpace +
             "036" + narrowNoBreakSpace + "854" + narrowNoBreakSpace + "775" + narrowNoBreakSpace +
             "808",
         narrowNoBreakSpace, std::numeric_limits<std::int64_t>::min()},
        // Texts that do not read back.
        {"", ",", std::nullopt},
        {",", ",", std::nullopt},
        {"-", ",", std::nullopt},
        {"1.048.576", ",", std::nullopt},  // "." is not this setting's separator
        {"1.5 kb", ",", std::nullopt},
        {"n/a", ",", std::nullopt},
        {"12-3", ",", std::nullopt},
        {"--3", ",", std::nullopt},
        {"+3", ",", std::nullopt},
        {"1" + narrowNoBreakSpace.substr(0, 2) + "0", narrowNoBreakSpace, std::nullopt},
        {" 3", ",", std::nullopt},
        {"9,223,372,036,854,775,808", ",", std::nullopt},
        {"99999999999999999999", ",", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\" with \"" + c.thousands + "\"");
        // Compares optionals, so a text that gives nothing is told apart from one that reads as 0.
        EXPECT_EQ(ReadCountText(c.text, c.thousands), c.value);
    }
}

TEST(SizeTextOrderTest, SizesCompareAsNumbersAndEqualSizesByCaptionBytes) {
    // As plain text "1,024" would sort below "999", and 5,000,000,000 does not fit in 32 bits, so
    // the expected orders come out only when the sizes are compared as wide numbers.
    const std::vector<Row> rows = {
        {"readme.txt", "1,024"}, {"small", "999"},         {"ab", "1,024"},
        {"README.TXT", "1,024"}, {"a", "1,024"},           {"zero", "0"},
        {"\xff-invalid", "999"}, {"big", "2,147,483,647"}, {"huge", "5,000,000,000"},
    };
    // Equal sizes keep ascending byte order in both directions; a byte of 0x80 or more comes
    // after every ASCII byte.
    EXPECT_THAT(sortedCaptions(rows, 1),
                ElementsAreArray({"huge", "big", "README.TXT", "a", "ab", "readme.txt", "small",
                                  "\xff-invalid", "zero"}));
    // Not the mirror image of the list above: the groups of equal size change places, but inside
    // the 1,024 group README.TXT still comes first and readme.txt last.
    EXPECT_THAT(sortedCaptions(rows, -1),
                ElementsAreArray({"zero", "small", "\xff-invalid", "README.TXT", "a", "ab",
                                  "readme.txt", "big", "huge"}));
}

TEST(SizeTextOrderTest, GivesTheDirectionAsItsResult) {
    struct Case {
        Row row1, row2;
        int direction;
        int result;
    };
    // A result of 1 places row1 after row2, and -1 places it before. With 999 against 1,024,
    // direction 1 gives 1 because the larger size leads, and direction -1 turns that round. Rows
    // with "n/a" against "1" give 1 in both directions, so flipping the sort never brings
    // unreadable texts to the top. "5" and "5," both read as 5, and with equal captions the result
    // is 0.
    const std::vector<Case> cases = {
        {{"x", "999"}, {"y", "1,024"}, 1, 1},    // the larger comes first
        {{"x", "999"}, {"y", "1,024"}, -1, -1},  // the smaller comes first
        {{"x", "1,024"}, {"y", "999"}, 1, -1},  {{"x", "1,024"}, {"y", "999"}, -1, 1},
        {{"a", "5"}, {"ab", "5"}, 1, -1},  // by caption whatever the direction
        {{"ab", "5"}, {"a", "5"}, -1, 1},       {{"same", "5"}, {"same", "5,"}, 1, 0},
        {{"x", "999"}, {"y", "1,024"}, 0, 1},  // no direction yet counts as +1
        {{"x", "n/a"}, {"y", "1"}, 1, 1},      // a text that does not read back goes last
        {{"x", "n/a"}, {"y", "1"}, -1, 1},      {{"x", "1"}, {"y", ""}, -1, -1},
        {{"b", "n/a"}, {"a", "?"}, 1, 1},  // and such rows stand by caption
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row1.caption + " " + c.row1.sizeText + " / " + c.row2.caption + " " +
                     c.row2.sizeText + " direction " + std::to_string(c.direction));
        EXPECT_EQ(CompareSizeText({c.row1.caption, c.row1.sizeText},
                                  {c.row2.caption, c.row2.sizeText}, c.direction, ","),
                  c.result);
    }
}

TEST(SizeTextOrderTest, SortsCountTextsOfAnyRegionalSetting) {
    struct Setting {
        const char* what;
        std::string thousands;
    };
    for (const Setting& setting : {Setting{"comma", ","}, Setting{"point", "."},
                                   Setting{"narrow no-break space", "\xe2\x80\xaf"}}) {
        SCOPED_TRACE(setting.what);
        // In the "point" setting both separators are the same character, which does no harm here
        // because whole counts have no decimal part.
        const ValueFormat format(Separators{".", setting.thousands});
        std::vector<Row> rows;
        // Given out of order, so that the expected list cannot come from rows left where they
        // were.
        for (std::int64_t size : {999, 1024, 1000000, 7, 1048576})
            rows.push_back({"f" + std::to_string(size), format.FormatCount(size)});
        EXPECT_THAT(sortedCaptions(rows, 1, setting.thousands),
                    ElementsAreArray({"f1048576", "f1000000", "f1024", "f999", "f7"}));
    }
}

TEST(SizeTextOrderTest, OneDirectionFlipsForEveryClickOnEitherList) {
    // A click on "Count", one on "Size", another on "Count": the second "Count" click sorts
    // as the first did.
    int SortDirection = 0;
    std::vector<int> directions;
    for (int click = 0; click < 4; ++click) {
        // Each result is fed back in as the next input: 0 gives 1, 1 gives -1, and -1 gives 1
        // again.
        SortDirection = nextSortDirection(SortDirection);
        directions.push_back(SortDirection);
    }
    EXPECT_THAT(directions, ElementsAreArray({1, -1, 1, -1}));
    // A value that is neither direction starts at 1, just as 0 does.
    EXPECT_EQ(nextSortDirection(7), 1);
}

}  // namespace
}  // namespace vorlent
