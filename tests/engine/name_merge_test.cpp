/*
 * Merges several runs of names into one ascending sequence and compares it with a map of the
 * summed counts. Chosen cases cover empty runs, equal names, names that begin one another and
 * large counts; random runs then cover mixtures of these. Both go through one helper, which also
 * checks the order of the names and the shared length reported at each step.
 */
#include "engine/names/name_merge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/names/name_run.h"
#include "tests/engine/name_run_fixtures.h"

namespace vorlent {
namespace {

using nametest::Names;
using nametest::runOf;

// Merges the runs, checking that the names ascend and share with the one before what the
// merge says.
Names mergedOf(const std::vector<NameRun>& runs) {
    // The readers are made from the caller's runs, which outlive the merge, and are then moved
    // into it.
    std::vector<NameRun::Reader> readers;
    for (const NameRun& run : runs)
        readers.emplace_back(run);
    Names merged;
    // Optional rather than an empty string, since the empty name may itself come first and must
    // still count as a name before the second.
    std::optional<std::string> previous;
    for (MergedNames names(std::move(readers)); !names.done(); names.next()) {
        const std::string name(names.name());
        if (previous) {
            // Strictly less, so a name given twice fails here; the emplace below would silently
            // keep only its first count.
            EXPECT_LT(*previous, name);
        }
        EXPECT_EQ(names.shared(), previous ? sharedLength(*previous, name) : 0u) << name;
        merged.emplace(name, names.count());
        previous = name;
    }
    return merged;
}

TEST(MergedNames, GivesEachNameOnceWithTheSumOfItsCounts) {
    struct Case {
        const char* what;
        std::vector<Names> runs;
        Names merged;
    };
    // In the case of beginnings, "abcd" lies in the first and third runs and comes out once with
    // 2, between "abc" and "abcde" from the second.
    const std::vector<Case> cases = {
        {"no run", {}, {}},
        {"empty runs", {{}, {}}, {}},
        {"one run", {{{"a", 1}, {"b", 2}}}, {{"a", 1}, {"b", 2}}},
        {"the same names", {{{"x", 1}, {"y", 1}}, {{"x", 2}, {"y", 5}}}, {{"x", 3}, {"y", 6}}},
        {"the empty name in several",
         {{{"", 1}}, {{"", 2}, {"a", 1}}, {{"", 1}}},
         {{"", 4}, {"a", 1}}},
        {"beginnings of each other across runs",
         {{{"ab", 1}, {"abcd", 1}}, {{"a", 1}, {"abc", 1}, {"abcde", 1}}, {{"abcd", 1}}},
         {{"a", 1}, {"ab", 1}, {"abc", 1}, {"abcd", 2}, {"abcde", 1}}},
        {"a name found in some runs and not in the one between",
         {{{"m1", 1}, {"m3", 1}}, {{"m2", 1}}, {{"m1", 1}, {"m3", 1}}},
         {{"m1", 2}, {"m2", 1}, {"m3", 2}}},
        {"bytes from 0x80 on",
         {{{"\xc3\xa4", 1}, {"z", 1}}, {{"\xc3\xa4", 1}, {"\xc3", 1}, {"a", 1}}},
         {{"a", 1}, {"z", 1}, {"\xc3", 1}, {"\xc3\xa4", 2}}},
        {"counts past 32 bits",
         {{{"big", INT64_C(1) << 40}}, {{"big", 3}}},
         {{"big", (INT64_C(1) << 40) + 3}}},
    };
    for (const Case& c : cases) {
        std::vector<NameRun> runs;
        for (const Names& names : c.runs)
            runs.push_back(runOf(names));
        EXPECT_EQ(mergedOf(runs), c.merged) << c.what;
    }
}

// Many runs of short names over a few letters, so that the names in hand often share as much
// with the last one given and must be compared, and often are equal.
TEST(MergedNames, AgreesWithAMapOnManyRandomRuns) {
    // A fixed seed, so a failing trial fails again on the next run.
    std::mt19937 random(20251031);
    for (int trial = 0; trial < 300; ++trial) {
        const std::size_t runCount = 1 + random() % 7;
        std::vector<Names> parts(runCount);
        Names all;
        const std::size_t letters = 2 + random() % 3;
        for (int n = static_cast<int>(random() % 400); n > 0; --n) {
            std::string name(random() % 8, 'a');
            // The literal is split after \xff because a "c" directly behind it would be read as
            // another hex digit of the escape.
            for (char& c : name)
                c = "ab\xff"
                    "c"[random() % letters];
            const std::int64_t count = 1 + random() % 3;
            // A run that is drawn for no name stays empty and is merged like the others.
            parts[random() % runCount][name] += count;
            all[name] += count;
        }
        std::vector<NameRun> runs;
        for (const Names& names : parts)
            runs.push_back(runOf(names));
        ASSERT_EQ(mergedOf(runs), all) << "trial " << trial;
    }
}

}  // namespace
}  // namespace vorlent
