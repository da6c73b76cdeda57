/*
 * Checks that merging several runs step by step loses, repeats or miscounts no name, whatever the
 * step size. Random runs are summed into a plain map as the expected result. The merge is then
 * advanced slice by slice, and its sources are read back through MergedNames and compared with
 * that map, both under way and after finish().
 */
#include "engine/names/run_merge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/names/name_merge.h"
#include "engine/names/name_run.h"
#include "tests/engine/name_run_fixtures.h"

namespace vorlent {
namespace {

using nametest::Names;
using nametest::runOf;

Names namesOf(const std::vector<NameSource>& sources) {
    std::vector<NameRun::Reader> readers;
    for (const NameSource& source : sources)
        readers.emplace_back(*source.run, source.from, std::nullopt);
    Names names;
    // A name given twice fails here, so counts from several sources must arrive already summed.
    // The runs behind the sources must stay alive until this loop ends.
    for (MergedNames merged(std::move(readers)); !merged.done(); merged.next())
        EXPECT_TRUE(names.emplace(merged.name(), merged.count()).second);
    return names;
}

// Runs whose names overlap in part, long enough to span many blocks.
std::vector<Names> overlappingRuns(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Names> runs(3);
    for (int n = 0; n < 6000; ++n) {
        std::string name = "file-" + std::to_string(random() % 5000);
        if (random() % 8 == 0)
            name += std::string(200, 'p');
        // With 6000 draws over 5000 numbers, a name can come up again in the same run, raising its
        // count, or in another run, making an overlap.
        runs[random() % runs.size()][name] += 1;
    }
    return runs;
}

TEST(RunMerge, MergedInSlicesOfAnySizeGivesTheNamesOfAllItsRuns) {
    const std::vector<Names> parts = overlappingRuns(99);
    Names all;
    for (const Names& names : parts) {
        for (const auto& [name, count] : names)
            all[name] += count;
    }
    for (const std::size_t slice :
         {std::size_t{1}, std::size_t{7}, std::size_t{1000}, std::size_t{1} << 30}) {
        std::vector<NameRun> runs;
        std::size_t memoryBefore = 0;
        for (const Names& names : parts) {
            runs.push_back(runOf(names));
            memoryBefore += runs.back().memoryBytes();
        }
        RunMerge merge(std::move(runs));
        std::size_t steps = 0;
        while (!merge.done()) {
            const std::size_t merged = merge.advance(slice);
            // Progress on each call is what lets this loop end; a zero before done() would spin
            // forever.
            ASSERT_GT(merged, 0u);
            ASSERT_LE(merged, slice);
            // Under way, its names are read where they lie: the merged ones and the rest of
            // the runs. The runs are freed as fast as the merged run grows.
            if (++steps % 97 == 1 || merge.done()) {
                // Gathered anew at steps 1, 98, 195 and so on and at the end, since advance()
                // changes what the sources refer to.
                std::vector<NameSource> sources;
                merge.addSources(sources);
                ASSERT_EQ(namesOf(sources), all) << "slice " << slice << " step " << steps;
                // A merge that kept its input runs until the end would break this bound once the
                // merged run outgrew the allowance.
                EXPECT_LT(merge.memoryBytes(), memoryBefore + NameRun::kBlockBytes + 4096)
                    << "slice " << slice;
            }
        }
        EXPECT_EQ(merge.advance(slice), 0u);
        const NameRun merged = merge.finish();
        EXPECT_EQ(namesOf({{&merged, {}}}), all) << "slice " << slice;
        // Counts distinct names, not their occurrences.
        EXPECT_EQ(merged.names(), all.size());
    }
}

}  // namespace
}  // namespace vorlent
