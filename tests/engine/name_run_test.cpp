/*
 * Writes maps of names to runs and reads them back whole, between two bounds, and with a reader
 * that frees what it has passed. The map is the model throughout: its byte order is the order a
 * run must give, and its lower_bound defines what a bounded reader returns. Chosen names try the
 * edges of the encoding, while generated ones fill enough blocks for bounds and freeing to matter.
 * A further test holds the memory a run uses to a limit per name and per block.
 */
#include "engine/names/name_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/engine/name_run_fixtures.h"

namespace vorlent {
namespace {

using nametest::Names;
using nametest::runOf;

// Reads the reader to its end, checking on the way that each name follows the one before it
// and shares with it what the reader says.
Names readAll(NameRun::Reader reader) {
    Names names;
    std::optional<std::string> previous;
    for (; !reader.done(); reader.next()) {
        const std::string name(reader.name());
        if (previous) {
            EXPECT_LT(*previous, name);
            EXPECT_EQ(reader.shared(), sharedLength(*previous, name)) << name;
        } else {
            // Holds for a reader that starts in the middle of a run too: its first name has none
            // before it to share with, whatever the run stored.
            EXPECT_EQ(reader.shared(), 0u) << name;
        }
        names.emplace(name, reader.count());
        previous = name;
    }
    return names;
}

// Names of a few letters with long common beginnings, some of them long, some counts large:
// enough of them for a run of many blocks.
Names manyNames(std::uint32_t seed, std::size_t howMany) {
    std::mt19937 random(seed);
    Names names;
    // Counts distinct names, so a name drawn again adds to its count and the map ends with exactly
    // howMany.
    while (names.size() < howMany) {
        // A quarter of the names have 100 to 499 bytes, the others 0 to 23, so the empty name can
        // occur.
        const std::size_t length = random() % 4 == 0 ? 100 + random() % 400 : random() % 24;
        std::string name(length, 'a');
        for (char& c : name)
            c = "ab\xc3\xff"[random() % 4];
        names[name] += random() % 40 == 0 ? std::int64_t{1} << (random() % 50) : 1;
    }
    return names;
}

TEST(NameRun, GivesBackEveryNameWithItsCount) {
    struct Case {
        const char* what;
        Names names;
    };
    const std::string longName(300, 'x');
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"the empty name", {{"", 3}}},
        {"names that are beginnings of the next", {{"", 1}, {"a", 2}, {"ab", 1}, {"abc", 1}}},
        {"long shared beginnings",
         {{"photo_2024_0001.jpg", 1}, {"photo_2024_0001.jpg.bak", 1}, {"photo_2024_0002.jpg", 1}}},
        {"lengths around a half of the leading byte",
         {{std::string(14, 'k'), 1},
          {std::string(15, 'k'), 1},
          {std::string(16, 'k') + "z", 1},
          {std::string(16, 'k') + std::string(14, 'z'), 1},
          {std::string(16, 'k') + std::string(15, 'z'), 1}}},
        {"names over 255 bytes and one over a block",
         {{longName, 1},
          {longName + "y", 1},
          {std::string(NameRun::kBlockBytes + 7, 'q'), 2},
          {std::string(NameRun::kBlockBytes + 7, 'q') + "r", 1}}},
        {"counts of every size",
         {{"a", 127},
          {"b", 128},
          {"c", 65535},
          {"d", 65536},
          {"e", std::int64_t{1} << 40},
          {"f", INT64_MAX}}},
        {"bytes from 0x80 on after the others",
         {{"z", 1}, {"\x7f", 1}, {"\x80", 1}, {"\xc3\xa4", 1}, {"\xff\xfe", 1}}},
    };
    for (const Case& c : cases) {
        const NameRun run = runOf(c.names);
        EXPECT_EQ(run.names(), c.names.size()) << c.what;
        EXPECT_EQ(run.empty(), c.names.empty()) << c.what;
        EXPECT_EQ(readAll(NameRun::Reader(run)), c.names) << c.what;
    }
}

TEST(NameRun, TakesTwoBytesPerNameBeyondWhatItDoesNotShare) {
    Names names;
    for (int n = 0; n < 10000; ++n)
        names["IMG_" + std::to_string(100000 + n * 3) + ".jpg"] = 1 + n % 100;
    std::size_t plainBytes = 0;
    std::size_t unsharedBytes = 0;
    std::string previous;
    // "IMG_100003.jpg" shares nine bytes with "IMG_100000.jpg" and leaves five, so it may take
    // seven bytes in the run instead of its fourteen.
    for (const auto& [name, count] : names) {
        plainBytes += name.size();
        unsharedBytes += name.size() - sharedLength(previous, name);
        previous = name;
    }
    const NameRun run = runOf(names);
    // And the whole names that begin the blocks.
    EXPECT_LE(run.usedBytes(), unsharedBytes + 2 * names.size() + 16 * run.blocks());
    EXPECT_LT(run.usedBytes(), plainBytes * 2 / 3);
    EXPECT_GE(run.memoryBytes(), run.usedBytes());
}

TEST(NameRun, ReadsAnyPartFromOneNameToAnother) {
    const Names names = manyNames(20240917, 3000);
    const NameRun run = runOf(names);
    // With only a few blocks the bounds below would hardly fall in different ones.
    ASSERT_GT(run.blocks(), 4u);
    // Bounds that are names of the run, first names of blocks, and names it lacks.
    std::vector<std::string> bounds = {"", "a", "ab", "b\xff", "\xc3", "\xff\xff\xff"};
    for (std::size_t block = 0; block < run.blocks(); block += 17)
        bounds.emplace_back(run.firstNameOf(block));
    std::size_t place = 0;
    for (const auto& [name, count] : names) {
        if (place++ % 331 == 0)
            bounds.push_back(name);
    }
    for (const std::string& from : bounds) {
        for (const std::string& until : bounds) {
            // "from" is included and "until" is not. Where "from" lies after "until" the reader
            // must give nothing, and the map's range is made empty by using one iterator twice, as
            // a range running backwards would be undefined.
            Names expected(names.lower_bound(from),
                           from <= until ? names.lower_bound(until) : names.lower_bound(from));
            ASSERT_EQ(readAll(NameRun::Reader(run, from, until)), expected)
                << "from " << from.size() << " bytes until " << until.size() << " bytes";
        }
        // Without an upper bound the last name is given as well, which no bound equal to a name of
        // the run could achieve.
        const Names toTheEnd(names.lower_bound(from), names.end());
        ASSERT_EQ(readAll(NameRun::Reader(run, from, std::nullopt)), toTheEnd);
    }
}

TEST(NameRun, AConsumingReaderFreesTheBlocksItLeaves) {
    const Names names = manyNames(7, 3000);
    NameRun run = runOf(names);
    // Taken before the reader starts, since the run's memory shrinks as it advances.
    const std::size_t whole = run.memoryBytes();
    NameRun::Reader reader = NameRun::Reader::consume(run);
    Names read;
    std::size_t halfway = 0;
    for (; !reader.done(); reader.next()) {
        read.emplace(reader.name(), reader.count());
        // At the 1,500th of 3,000 names, which has just been stored, so it is the last in "read"
        // and the name before it is two from the end.
        if (read.size() == names.size() / 2) {
            halfway = run.memoryBytes();
            EXPECT_GT(run.firstHeldBlock(), 0u);
            // What is left of a run partly consumed is read from the name given before the
            // one in hand.
            const std::string before = std::prev(read.end(), 2)->first;
            const Names rest(names.find(before), names.end());
            EXPECT_EQ(readAll(NameRun::Reader(run, before, std::nullopt)), rest);
            // If the name before already lies at or past "b", both sides are empty.
            EXPECT_EQ(readAll(NameRun::Reader(run, before, "b")),
                      Names(rest.begin(), rest.lower_bound("b")));
        }
    }
    EXPECT_EQ(read, names);
    // Half the names are passed, but names differ in length and blocks are freed whole, so the
    // limit is three quarters rather than a half.
    EXPECT_LT(halfway, whole * 3 / 4);
    // The last name given is still held, in the last block.
    EXPECT_EQ(run.firstHeldBlock(), run.blocks() - 1);
    EXPECT_EQ(NameRun::Reader(run, std::prev(names.end())->first, std::nullopt).name(),
              std::prev(names.end())->first);
}

}  // namespace
}  // namespace vorlent
