/*
 * Adds names with amounts to a table and checks the sorted run it gives against a map of the sums.
 * Chosen cases try the byte order and the summing. Then one table is filled, read and cleared
 * repeatedly under different limits, and another is filled by the bytes of its names rather than
 * by their number.
 */
#include "engine/names/name_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/names/name_run.h"

namespace vorlent {
namespace {

using Names = std::map<std::string, std::int64_t>;

Names namesOf(const NameRun& run) {
    Names names;
    std::string previous;
    for (NameRun::Reader reader(run); !reader.done(); reader.next()) {
        // Asks whether a name was read, not whether "previous" is empty, because the empty name
        // may come first and would look the same.
        if (!names.empty()) {
            EXPECT_LT(previous, reader.name());
        }
        previous = reader.name();
        names.emplace(previous, reader.count());
    }
    return names;
}

TEST(NameTable, CountsEachNameAndGivesThemInByteOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::int64_t>> added;
        Names names;
    };
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes: "ab\0"s has three bytes, where the plain literal would
    // end at "ab" and make the two names one.
    const std::vector<Case> cases = {
        {"nothing", {}, {}},
        {"amounts summed", {{"a", 1}, {"b", 1}, {"a", 5}}, {{"a", 6}, {"b", 1}}},
        {"the empty name", {{"", 1}, {"", 1}}, {{"", 2}}},
        // Ordered by their first eight bytes as a number, then by the rest.
        {"alike in the first eight bytes",
         {{"abcdefgh2", 1}, {"abcdefgh", 1}, {"abcdefgh10", 1}, {"abcdefgh1", 1}},
         {{"abcdefgh", 1}, {"abcdefgh1", 1}, {"abcdefgh10", 1}, {"abcdefgh2", 1}}},
        {"zero bytes against the end of a short name",
         {{"ab\0"s, 1}, {"ab", 1}, {"ab\0\0"s, 1}, {"a", 1}},
         {{"a", 1}, {"ab", 1}, {"ab\0"s, 1}, {"ab\0\0"s, 1}}},
        {"bytes from 0x80 on",
         {{"\xff", 1}, {"\x80", 1}, {"~", 1}},
         {{"~", 1}, {"\x80", 1}, {"\xff", 1}}},
        {"a long name",
         {{std::string(70000, 'L'), 1}, {std::string(70000, 'L'), 2}},
         {{std::string(70000, 'L'), 3}}},
        {"large amounts", {{"m", INT64_C(1) << 40}, {"m", 1}}, {{"m", (INT64_C(1) << 40) + 1}}},
    };
    for (const Case& c : cases) {
        NameTable table(NameTable::kMostNames);
        for (const auto& [name, amount] : c.added)
            table.add(name, amount);
        EXPECT_EQ(table.names(), c.names.size()) << c.what;
        EXPECT_EQ(namesOf(table.sortedRun()), c.names) << c.what;
    }
}

// A table filled up to its limit with random names: many share a slot's hash bits with others,
// and each stays a name of its own.
TEST(NameTable, HoldsAsManyNamesAsItTakesThenIsFullAndCanBeClearedForMore) {
    std::mt19937 random(4242);
    NameTable table(NameTable::kMostNames);
    // The same table is used for each limit, so one name is also tried in a table that has held
    // the most.
    for (const std::size_t mostNames :
         {NameTable::kMostNames, NameTable::kMostNames, std::size_t{1000}, std::size_t{1}}) {
        table.clear(mostNames);
        // Measured after clear, which sets the limit; from here to the end of the filling it must
        // not change.
        const std::size_t memory = table.memoryBytes();
        Names expected;
        // A name drawn again adds to its amount without bringing the table nearer its limit, so
        // the loop may add more often than mostNames.
        while (!table.full()) {
            std::string name(1 + random() % 12, 'a');
            for (char& c : name)
                c = static_cast<char>(random());
            const std::int64_t amount = 1 + random() % 2;
            table.add(name, amount);
            expected[name] += amount;
        }
        EXPECT_EQ(table.names(), mostNames);
        EXPECT_EQ(namesOf(table.sortedRun()), expected);
        EXPECT_EQ(table.memoryBytes(), memory) << "no allocation while it fills";
        table.clear(mostNames);
        EXPECT_TRUE(table.empty());
        EXPECT_FALSE(table.full());
        EXPECT_TRUE(table.sortedRun().empty());
    }
}

TEST(NameTable, IsFullOnceItsNamesTakeTheBytesItHolds) {
    NameTable table(100);
    // A quarter of the bytes meant for 100 names. If those are N, each name takes N/4 + 1 with its
    // last letter: three take 3N/4 + 3 and fit, four take N + 4.
    const std::string longName(100 * NameTable::kBytesPerName / 4, 'x');
    for (char last : {'a', 'b', 'c'}) {
        table.add(longName + last, 1);
        EXPECT_FALSE(table.full());
    }
    table.add(longName + 'd', 1);
    EXPECT_TRUE(table.full());
    // The name that filled the table is kept, and the table is full at 4 names although its limit
    // is 100.
    EXPECT_EQ(table.names(), 4u);
}

}  // namespace
}  // namespace vorlent
