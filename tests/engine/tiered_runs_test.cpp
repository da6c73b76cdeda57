#include "engine/names/tiered_runs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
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

Names namesOf(const TieredRuns& runs, std::size_t& sources) {
    std::vector<NameSource> where;
    runs.addSources(where);
    sources = where.size();
    std::vector<NameRun::Reader> readers;
    for (const NameSource& source : where)
        readers.emplace_back(*source.run, source.from, std::nullopt);
    Names names;
    for (MergedNames merged(std::move(readers)); !merged.done(); merged.next())
        names.emplace(merged.name(), merged.count());
    return names;
}

// Runs put aside one by one, with a name in each of them, others in some: whatever the slices
// merged in between, every name is there with its count, and few runs are left.
TEST(TieredRuns, MergesRunsOfATierIntoOneOfTheNextAndLosesNoName) {
    for (const std::size_t slice : {std::size_t{0}, std::size_t{5}, std::size_t{1} << 20}) {
        TieredRuns runs;
        EXPECT_TRUE(runs.empty());
        Names all;
        for (int run = 0; run < 70; ++run) {
            Names names{{"every", 1}};
            for (int n = 0; n < 30; ++n)
                names["name-" + std::to_string((run * 7 + n * 13) % 400)] = 1;
            for (const auto& [name, count] : names)
                all[name] += count;
            runs.add(runOf(names));
            runs.merge(slice);
        }
        runs.merge(std::size_t{1} << 30);
        std::size_t sources = 0;
        EXPECT_EQ(namesOf(runs, sources), all) << "slice " << slice;
        EXPECT_EQ(all.at("every"), 70);
        // 70 runs are 1 of the fourth tier (64 runs), 1 of the second (4) and 2 of the first.
        EXPECT_EQ(sources, 4u) << "slice " << slice;
        EXPECT_FALSE(runs.empty());
    }
}

}  // namespace
}  // namespace vorlent
