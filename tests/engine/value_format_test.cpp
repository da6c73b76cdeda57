/*
 * Checks how sizes, counts, padded numbers and elapsed seconds are turned into text, mostly
 * through tables that pair an input with the exact string expected. A ValueFormat carries a
 * decimal and a thousands separator; without arguments it writes a point and a comma, and other
 * tests pass separators by hand or read them from the process locale. The locale is state shared
 * by the whole process, so the tests that set it use a fixture that resets it, and they set it
 * before reading separators from it.
 */
#include "engine/value_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace vorlent {
namespace {

// Held in 64 bits, so kMax32 + 1 in the tables below is 2147483648 and does not overflow.
constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kTebi = std::int64_t{1} << 40;

struct SizeCase {
    std::int64_t size;
    const char* text;
};

// The unit follows from the unrounded size, and rounding never moves a value up a unit: 1048575 /
// 1024 is 1023.999, which stays in kb and prints as 1024.0. The half is judged on the exact value,
// so 1.25 gives 1.3 while 1.2490234375 gives 1.2. Negative sizes give n/a.
TEST(FormatSize, GivesEveryRangeItsUnitAndRoundsAnExactHalfUp) {
    const ValueFormat format;
    const std::vector<SizeCase> cases = {
        {0, "0 b"},
        {1, "1 b"},
        {1023, "1023 b"},
        {1024, "1.0 kb"},
        {1075, "1.0 kb"},
        {1126, "1.1 kb"},
        {1280, "1.3 kb"},  // 1.25
        {1536, "1.5 kb"},
        {1048575, "1024.0 kb"},
        {1048576, "1.0 mb"},
        {1073741823, "1024.0 mb"},
        {1073741824, "1.0 gb"},
        {1342177280, "1.3 gb"},  // 1.25
        {1341128704, "1.2 gb"},  // 1.2490234375
        {kMax32, "2.0 gb"},
        {-1, "n/a"},
        {kMin64, "n/a"},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(format.FormatSize(c.size), c.text) << "size " << c.size;
    }
}

// There is no unit above gb, so the whole part just grows, and without thousands separators: 5 *
// 2^40 / 2^30 is 5120.
TEST(FormatSize, WritesTheTrueValueOfSizesPast32Bits) {
    const ValueFormat format;
    const std::vector<SizeCase> cases = {
        {kMax32 + 1, "2.0 gb"},
        {std::int64_t{1} << 32, "4.0 gb"},
        {5 * kTebi, "5120.0 gb"},
        {5 * kTebi + 512 * 1024 * 1024, "5120.5 gb"},
        {std::int64_t{1} << 50, "1048576.0 gb"},
        // 8589934591.999... gb: the rounding carries into the whole part without overflow.
        {kMax64, "8589934592.0 gb"},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(format.FormatSize(c.size), c.text) << "size " << c.size;
    }
}

TEST(FormatSize, UsesTheDecimalSeparatorOfTheRegionalSettings) {
    EXPECT_EQ(ValueFormat({.decimal = ",", .thousands = "."}).FormatSize(1536), "1,5 kb");
    // Plain bytes have no fraction, so neither separator appears.
    EXPECT_EQ(ValueFormat({.decimal = ",", .thousands = "."}).FormatSize(1023), "1023 b");
    // A separator of several bytes (a UTF-8 locale) is written whole.
    EXPECT_EQ(ValueFormat({.decimal = "\xd9\xab", .thousands = ","}).FormatSize(1536),
              "1\xd9\xab"
              "5 kb");
}

struct CountCase {
    std::int64_t number;
    const char* text;
};

// The sign takes no part in the grouping, so -999 gets no comma. kMin64 is the edge case, as its
// magnitude does not fit a signed 64-bit integer.
TEST(FormatCount, GroupsDigitsInThreesFromTheRight) {
    const ValueFormat format;
    const std::vector<CountCase> cases = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {-999, "-999"},
        {-1000, "-1,000"},
        {-1234, "-1,234"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {kMax32, "2,147,483,647"},
        {kMax32 + 1, "2,147,483,648"},
        {std::int64_t{1} << 32, "4,294,967,296"},
        {kMax64, "9,223,372,036,854,775,807"},
        {kMin64, "-9,223,372,036,854,775,808"},
    };
    for (const CountCase& c : cases) {
        EXPECT_EQ(format.FormatCount(c.number), c.text) << "number " << c.number;
    }
}

TEST(FormatCount, UsesTheThousandsSeparatorOfTheRegionalSettingsWhole) {
    EXPECT_EQ(ValueFormat({.decimal = ",", .thousands = "."}).FormatCount(1234567), "1.234.567");
    // U+202F NARROW NO-BREAK SPACE, as French settings give it.
    EXPECT_EQ(ValueFormat({.decimal = ",", .thousands = "\xe2\x80\xaf"}).FormatCount(-1234567),
              "-1\xe2\x80\xaf"
              "234\xe2\x80\xaf"
              "567");
}

// The width is a minimum: longer values are not cut, and a negative width pads nothing.
TEST(ZeroPad, PadsToTheWidthLikeThePrecisionOfIntegerFormatting) {
    struct Case {
        std::int64_t value;
        int width;
        const char* text;
    };
    const std::vector<Case> cases = {
        {5, 2, "05"},
        {0, 2, "00"},
        {123, 2, "123"},
        {59, 2, "59"},
        {7, 0, "7"},
        {0, 0, ""},  // a zero value with no digits asked for prints none
        {7, -3, "7"},
        {-5, 2, "-05"},  // the sign does not count toward the width
        {-123, 2, "-123"},
        {kMax32 + 1, 2, "2147483648"},
        {kMin64, 2, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZeroPad(c.value, c.width), c.text) << c.value << " width " << c.width;
    }
}

// The separators of other regional settings, points or the narrow space, stay in the text.
TEST(StripSeparators, RemovesEveryCommaAndNothingElse) {
    EXPECT_EQ(StripSeparators("1,234,567"), "1234567");
    EXPECT_EQ(StripSeparators(""), "");
    EXPECT_EQ(StripSeparators(",,1,,"), "1");
    EXPECT_EQ(StripSeparators("1.234.567"), "1.234.567");
    EXPECT_EQ(StripSeparators("-1\xe2\x80\xaf"
                              "234"),
              "-1\xe2\x80\xaf"
              "234");
}

// Hours have no upper limit and do not roll over into days: 100 * 3600 + 1 gives 100:00:01. A
// negative time counts as zero.
TEST(FormatElapsed, WritesHoursMinutesAndSecondsOfTwoDigitsAtLeast) {
    EXPECT_EQ(FormatElapsed(0), "00:00:00");
    EXPECT_EQ(FormatElapsed(59), "00:00:59");
    EXPECT_EQ(FormatElapsed(60), "00:01:00");
    EXPECT_EQ(FormatElapsed(2 * 3600 + 5 * 60 + 9), "02:05:09");
    EXPECT_EQ(FormatElapsed(86399), "23:59:59");
    EXPECT_EQ(FormatElapsed(100 * 3600 + 1), "100:00:01");
    EXPECT_EQ(FormatElapsed(-5), "00:00:00");
}

// Sets a locale for one test and puts the C locale back afterwards.
class RegionalSettings : public testing::Test {
protected:
    // GoogleTest also runs this after a failed or skipped test, so a German locale cannot leak
    // into the tests that follow.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(RegionalSettings, TheCLocaleHasNoThousandsSeparatorSoTheCommaStands) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    const Separators separators = Separators::fromLocale();
    EXPECT_EQ(separators.decimal, ".");
    EXPECT_EQ(separators.thousands, ",");
}

// Makes the German locale usable: the installed one, or one compiled into a folder of the
// test's own when the machine has the locale sources but not the compiled locale.
bool useGermanLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"}) {
        // A successful call leaves the locale in force, which the caller relies on; a failed one
        // changes nothing, so the next name can be tried.
        if (std::setlocale(LC_ALL, name) != nullptr)
            return true;
    }
    const std::string folder = testing::TempDir() + "vorlent-locales";
    // Compiling takes seconds: a locale compiled by an earlier run is used again.
    const std::string compile = "test -d '" + folder + "/de_DE.UTF-8' || { mkdir -p '" + folder +
                                "' && localedef -i de_DE -f UTF-8 '" + folder +
                                "/de_DE.UTF-8' >/dev/null 2>&1; }";
    // The status is zero when the folder is already there or when localedef succeeds.
    if (std::system(compile.c_str()) != 0)
        return false;
    // The C library looks in LOCPATH during setlocale, so it is needed for that one call; the
    // result is kept before the variable is removed again.
    setenv("LOCPATH", folder.c_str(), 1);
    const bool usable = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    return usable;
}

TEST_F(RegionalSettings, AGermanLocaleGivesCommaDecimalsAndPointGroups) {
    if (!useGermanLocale())
        GTEST_SKIP() << "no German locale and no locale sources to make one";
    // The separators are read here, so the German locale must already be set.
    const ValueFormat format(Separators::fromLocale());
    EXPECT_EQ(format.separators().decimal, ",");
    EXPECT_EQ(format.separators().thousands, ".");
    EXPECT_EQ(format.FormatSize(1536), "1,5 kb");
    EXPECT_EQ(format.FormatCount(1234567), "1.234.567");
}

}  // namespace
}  // namespace vorlent
