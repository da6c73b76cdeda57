#include "engine/names/duplicate_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/text.h"

namespace vorlent {
namespace {

using Rows = std::vector<std::pair<std::string, std::int64_t>>;

// Keeps the order in which the index gives its rows, so a comparison with a list also fails when
// names and counts are right but the order is not.
Rows rowsOf(const DuplicateIndex& index) {
    Rows rows;
    for (const DuplicateRow& row : index.rows())
        rows.emplace_back(row.name, row.count);
    return rows;
}

// A name is added as often as it stands in the list, which is how the cases set a count.
DuplicateIndex indexOf(const std::vector<std::string>& fileNames) {
    DuplicateIndex index;
    for (const std::string& name : fileNames)
        index.add(name);
    return index;
}

TEST(DuplicateIndex, GivesARowForEveryNameThatTwoFilesOrMoreBear) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        Rows rows;
    };
    // Ä and ä are the bytes C3 84 and C3 A4; none lies in A-Z, so they stay two names of one file
    // each and give no row. In the long case the rows must follow unsigned bytes, 5B, 5F, 7A, 7B,
    // 7E and then E6, which a signed comparison would put first.
    const std::vector<Case> cases = {
        {"nothing", {}, {}},
        {"one file", {"notes.txt"}, {}},
        {"two files", {"notes.txt", "notes.txt"}, {{"notes.txt", 2}}},
        {"letter case folded", {"Readme.TXT", "readme.txt"}, {{"readme.txt", 2}}},
        {"only A-Z folded", {"\xc3\x84pfel", "\xc3\xa4pfel"}, {}},  // Ä and ä stay apart
        {"invalid UTF-8 kept as bytes",
         {"\xff\xfe.DAT", "\xff\xfe.dat"},
         {{std::string("\xff\xfe.dat"), 2}}},
        {"names that differ only past the eighth byte",
         {"abcdefghX", "ABCDEFGHY", "abcdefghx"},
         {{"abcdefghx", 2}}},
        {"first bytes outside a-z, ascending byte order across all buckets",
         {"zeta", "_x", "~y", "9", ".profile", "Zeta", "\xe6\x97\xa5", "9", "~Y", "_X", ".profile",
          "\xe6\x97\xa5", "@", "@", "{", "{", "[", "["},
         {{".profile", 2},
          {"9", 2},
          {"@", 2},
          {"[", 2},
          {"_x", 2},
          {"zeta", 2},
          {"{", 2},
          {"~y", 2},
          {"\xe6\x97\xa5", 2}}},
        {"unequal counts", {"b", "a", "b", "c", "B", "a"}, {{"a", 2}, {"b", 3}}},
    };
    for (const Case& c : cases) {
        const DuplicateIndex index = indexOf(c.files);
        EXPECT_EQ(rowsOf(index), c.rows) << c.what;
    }
}

TEST(DuplicateIndex, DuplicateCountIsTheSumOfTheRowsCounts) {
    // a and A make 2, the three b make 3, e and E make 2, together 7. The single c and d add
    // nothing to that sum but count among the five distinct names.
    const DuplicateIndex index = indexOf({"a", "b", "A", "c", "b", "B", "d", "e", "E"});
    EXPECT_EQ(rowsOf(index), (Rows{{"a", 2}, {"b", 3}, {"e", 2}}));
    EXPECT_EQ(index.duplicateCount(), 7);
    EXPECT_EQ(index.distinctNames(), 5u);
    EXPECT_EQ(indexOf({"x", "y", "z"}).duplicateCount(), 0);
}

TEST(DuplicateIndex, CountsFifteenHundredCopiesOfOneName) {
    DuplicateIndex index;
    // Each spelling comes 750 times, so a count of 1500 shows that both went to one entry.
    for (int i = 0; i < 1500; ++i)
        index.add(i % 2 == 0 ? "Setup.exe" : "SETUP.EXE");
    EXPECT_EQ(rowsOf(index), (Rows{{"setup.exe", 1500}}));
    EXPECT_EQ(index.duplicateCount(), 1500);
}

TEST(DuplicateIndex, KeepsLongNamesWhole) {
    // 254 bytes fit the short length form, 255 and more take the long one, and a name far
    // larger than a storage chunk gets a chunk of its own.
    DuplicateIndex index;
    Rows expected;
    // The first and third name of each round fold to the same bytes and make a row of 2. The one
    // ending in "!" stays single and must not be mixed up with its neighbours: 254 letters and "!"
    // are as long as the 255 letters of the next round.
    for (std::size_t length : {254u, 255u, 256u, 300u, 70000u, 300000u}) {
        const std::string name(length, 'N');
        index.add(name);
        index.add(name + "!");
        index.add(toLowerAscii(name));
        expected.emplace_back(toLowerAscii(name), 2);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rowsOf(index), expected);
}

// Random names of random bytes in random letter case, far more than one storage chunk and
// one table size hold, checked against a plain map.
TEST(DuplicateIndex, AgreesWithAPlainMapOnManyRandomNames) {
    std::mt19937 random(20240611);
    // Lengths and bytes both start at 1, so neither an empty name nor a zero byte comes up here.
    std::uniform_int_distribution<int> lengthOf(1, 40);
    std::uniform_int_distribution<int> byteOf(1, 255);
    std::vector<std::string> distinct;
    // Short names can be drawn twice, so this list may hold repeats. Nothing below relies on its
    // size being the number of different names; the map's size serves for that.
    for (int i = 0; i < 20000; ++i) {
        std::string name(static_cast<std::size_t>(lengthOf(random)), '\0');
        for (char& c : name)
            c = static_cast<char>(byteOf(random));
        distinct.push_back(name);
    }
    DuplicateIndex index;
    std::map<std::string, std::int64_t> reference;
    std::uniform_int_distribution<std::size_t> pick(0, distinct.size() - 1);
    for (int i = 0; i < 50000; ++i) {
        std::string name = distinct[pick(random)];
        for (char& c : name) {
            // The random case changes what the index is given but not the map's key, which is
            // folded again below.
            if (random() % 2 == 0)
                c = upperAscii(c);
        }
        index.add(name);
        ++reference[toLowerAscii(name)];
    }
    Rows expected;
    std::int64_t duplicateFiles = 0;
    for (const auto& [name, count] : reference) {
        if (count < 2)
            continue;
        expected.emplace_back(name, count);
        duplicateFiles += count;
    }
    // Guards against a comparison of nearly empty lists: 50000 picks among 20000 names must leave
    // plenty with two files or more.
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_EQ(rowsOf(index), expected);
    EXPECT_EQ(index.duplicateCount(), duplicateFiles);
    EXPECT_EQ(index.distinctNames(), reference.size());
}

TEST(DuplicateIndex, ManyRowsComeInByteOrderAsOneSortWouldGiveThem) {
    // Enough rows that they are sorted in parts side by side and merged.
    std::mt19937 random(20261225);
    std::uniform_int_distribution<int> lengthOf(1, 24);
    std::uniform_int_distribution<int> byteOf(1, 255);
    DuplicateIndex index;
    std::map<std::string, std::int64_t> reference;
    for (int i = 0; i < 150000; ++i) {
        std::string name(static_cast<std::size_t>(lengthOf(random)), '\0');
        for (char& c : name)
            c = static_cast<char>(byteOf(random));
        // Two or three copies of each name mean that no name stays single, so the whole map,
        // unfiltered, is the expected list.
        const int copies = 2 + static_cast<int>(random() % 2);
        for (int copy = 0; copy < copies; ++copy)
            index.add(name);
        reference[toLowerAscii(name)] += copies;
    }
    Rows expected(reference.begin(), reference.end());
    // Some draws coincide: about 6250 of them are one byte long, and only 229 such names differ
    // after folding. The bound leaves room for that and still demands a large sort.
    ASSERT_GT(expected.size(), 140000u);
    EXPECT_EQ(rowsOf(index), expected);
}

TEST(DuplicateIndex, TakingTheRowsGivesTheSameRowsAndLeavesTheIndexEmpty) {
    // Rows packed in many blocks, one name longer than a block among them.
    DuplicateIndex index;
    const std::string longName(70'000, 'n');
    for (int copy = 0; copy < 2; ++copy) {
        for (int i = 0; i < 60'000; ++i)
            index.add("name-" + std::to_string(i % 40'000));
        index.add(longName);
    }
    const Rows expected = rowsOf(index);
    ASSERT_EQ(expected.size(), 40'001u);
    const std::int64_t duplicates = index.duplicateCount();

    Rows taken;
    for (const DuplicateRow& row : index.takeRows())
        taken.emplace_back(row.name, row.count);
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(duplicates, 120'002);
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.memoryBytes(), 0u);
    index.add("again");
    index.add("AGAIN");
    EXPECT_EQ(rowsOf(index), (Rows{{"again", 2}}));
}

TEST(DuplicateIndex, ReleaseEmptiesEveryBucketAndTheIndexCanBeFilledAgain) {
    DuplicateIndex index = indexOf({"a", "a", "_b", "_b", "z"});
    EXPECT_FALSE(index.empty());
    index.release();
    EXPECT_TRUE(index.empty());
    EXPECT_TRUE(index.rows().empty());
    EXPECT_EQ(index.duplicateCount(), 0);
    EXPECT_EQ(index.memoryBytes(), 0u);
    // One file after the release gives no row. Had the earlier count of 2 survived, this add would
    // make it 3.
    index.add("a");
    EXPECT_TRUE(index.rows().empty());
    index.add("A");
    EXPECT_EQ(rowsOf(index), (Rows{{"a", 2}}));
    EXPECT_TRUE(DuplicateIndex().empty());
}

TEST(DuplicateIndex, MergeAddsTheCountsOfAnotherIndex) {
    DuplicateIndex left = indexOf({"One.txt", "shared", "both", "both"});
    const DuplicateIndex right = indexOf({"one.TXT", "Shared", "only-right", "_x", "_x"});
    // one.txt and shared have one file on each side and become rows only through the merge. both
    // and _x bring their 2 from one side, and only-right stays single. Four rows of 2 give the sum
    // 8.
    left.merge(right);
    EXPECT_EQ(rowsOf(left), (Rows{{"_x", 2}, {"both", 2}, {"one.txt", 2}, {"shared", 2}}));
    EXPECT_EQ(left.duplicateCount(), 8);
    EXPECT_EQ(rowsOf(right), (Rows{{"_x", 2}}));

    DuplicateIndex empty;
    // The two merges with an empty side, first as the target and then as the source, must both
    // leave the counts of right.
    empty.merge(right);
    EXPECT_EQ(rowsOf(empty), rowsOf(right));
    empty.merge(DuplicateIndex());
    EXPECT_EQ(rowsOf(empty), rowsOf(right));
}

TEST(DuplicateIndex, CountsOfAnySizeStayTrue) {
    DuplicateIndex index;
    for (std::int64_t count = 1; count <= 70000; ++count) {
        index.add(count % 3 == 0 ? "Thumbs.db" : "thumbs.db");
        // 65535 is the largest count that two bytes hold, so the rows are read just before, at and
        // just after it.
        if (count == 65534 || count == 65535 || count == 65536 || count == 70000) {
            EXPECT_EQ(rowsOf(index), (Rows{{"thumbs.db", count}}));
            EXPECT_EQ(index.duplicateCount(), count);
        }
    }

    // Merging two indexes into each other in turn grows the counts like Fibonacci numbers,
    // far past what four bytes hold, in a few steps.
    DuplicateIndex a = indexOf({"big", "big", "small"});
    DuplicateIndex b;
    // The plain integers repeat the merges. small runs 1, then b 1 and a 2, then b 3 and a 5, then
    // b 8 and a 13; big is twice that at each step. After 30 rounds smallA is about 2.5 million
    // million, well past the bound of 2 to the 36th.
    std::int64_t bigA = 2, bigB = 0, smallA = 1, smallB = 0;
    for (int step = 0; step < 30; ++step) {
        b.merge(a);
        bigB += bigA;
        smallB += smallA;
        a.merge(b);
        bigA += bigB;
        smallA += smallB;
    }
    ASSERT_GT(smallA, std::int64_t{1} << 36);
    EXPECT_EQ(rowsOf(a), (Rows{{"big", bigA}, {"small", smallA}}));
    EXPECT_EQ(rowsOf(b), (Rows{{"big", bigB}, {"small", smallB}}));
    EXPECT_EQ(a.duplicateCount(), bigA + smallA);
}

using Counts = std::map<std::string, std::int64_t>;

// Applies the index's rule to the map: a name with fewer than two files has no row.
Rows duplicateRowsOf(const Counts& counts) {
    Rows rows;
    for (const auto& [name, count] : counts) {
        if (count >= 2)
            rows.emplace_back(name, count);
    }
    return rows;
}

std::int64_t duplicateFilesOf(const Counts& counts) {
    std::int64_t files = 0;
    for (const auto& [name, count] : counts)
        files += count >= 2 ? count : 0;
    return files;
}

// File names as a drive has them: numbered names that share their beginnings, in any letter
// case, many of them once, some many times.
std::string driveName(std::mt19937& random) {
    static const char* const kStems[] = {"IMG_", "photo_", "Frame", "page", "track", "x"};
    static const char* const kEndings[] = {".jpg", ".PNG", ".css", ".js", "", ".tar.gz"};
    // One draw settles stem, ending and the rare cases, and a second one the number. A pick of 8
    // gives stem 8 % 6 = 2, "Frame", and ending 8 / 6 % 6 = 1, ".PNG".
    const std::uint32_t pick = random();
    std::string name =
        kStems[pick % 6] + std::to_string(random() % 200000) + kEndings[pick / 6 % 6];
    if (pick % 97 == 0)
        name = "Thumbs.db";
    // Comes after the Thumbs.db choice, so a pick that meets both conditions gives "Thumbs.db"
    // followed by 300 z, a name apart from the plain one. The tail takes these names past 255
    // bytes.
    if (pick % 501 == 0)
        name += std::string(300, 'z');
    return name;
}

// Enough names for the index to put many runs aside and merge them, and to read its rows in
// parts; its answers are checked against a map now and then on the way, as a merge may be
// under way at any of those times.
TEST(DuplicateIndex, AgreesWithAMapWhileItsNamesArePutAsideAndMerged) {
    std::mt19937 random(20260101);
    DuplicateIndex index;
    Counts counts;
    for (const int upTo : {1000, 40000, 123457, 200000, 250000, 300000}) {
        // The limit is on distinct names in the map, not on adds, so repeated names make the loop
        // run longer.
        while (static_cast<int>(counts.size()) < upTo) {
            const std::string name = driveName(random);
            index.add(name);
            ++counts[toLowerAscii(name)];
        }
        ASSERT_EQ(rowsOf(index), duplicateRowsOf(counts)) << upTo;
        EXPECT_EQ(index.duplicateCount(), duplicateFilesOf(counts)) << upTo;
        EXPECT_EQ(index.distinctNames(), counts.size()) << upTo;
    }
    // At least 300000 names were added and about one in 97 is Thumbs.db, so some 3000 are
    // expected.
    EXPECT_GT(counts.at("thumbs.db"), 2500);
}

TEST(DuplicateIndex, MergesIndexesOfManyNames) {
    std::mt19937 random(77);
    DuplicateIndex left;
    DuplicateIndex right;
    Counts counts;
    for (int n = 0; n < 150000; ++n) {
        const std::string name = driveName(random);
        (n % 3 == 0 ? right : left).add(name);
        ++counts[toLowerAscii(name)];
    }
    // A name met once on each side has no row in either index and must get one here, so the map
    // counts both sides together.
    left.merge(right);
    EXPECT_EQ(rowsOf(left), duplicateRowsOf(counts));
    EXPECT_EQ(left.duplicateCount(), duplicateFilesOf(counts));
    EXPECT_EQ(left.distinctNames(), counts.size());
}

TEST(DuplicateIndex, HoldsManyNamesInLessMemoryThanTheirBytes) {
    DuplicateIndex index;
    std::size_t nameBytes = 0;
    for (int n = 0; n < 400000; ++n) {
        // The number keeps seven digits up to the last name, so each name has 17 bytes and all of
        // them 6.8 million. The bound below is then 5.1 million.
        const std::string name = "photo_" + std::to_string(1000000 + n * 7) + ".jpg";
        index.add(name);
        nameBytes += name.size();
    }
    // Neighbours in byte order share all but their last few digits and the ending: the names
    // aside take about half their bytes, the table of the latest names a little more.
    EXPECT_LT(index.memoryBytes(), nameBytes * 3 / 4);
    index.release();
    EXPECT_EQ(index.memoryBytes(), 0u);
    EXPECT_TRUE(index.empty());
    index.add("again");
    index.add("AGAIN");
    EXPECT_EQ(rowsOf(index), (Rows{{"again", 2}}));
}

}  // namespace
}  // namespace vorlent
