/*
 * Keeps the runs in one list, each with its tier, and at most one merge beside it. Starting a
 * merge moves its runs out of the list; the result comes back one tier up, where it may complete
 * the next group. Readers therefore need both the list and the merge.
 */
#include "engine/names/tiered_runs.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vorlent {

namespace {

// Tiers beyond this many are never reached: a run of the last would hold the names of more
// runs than a computer has bytes.
constexpr std::size_t kMostTiers = 64;

}  // namespace

TieredRuns::TieredRuns() = default;
TieredRuns::~TieredRuns() = default;
TieredRuns::TieredRuns(TieredRuns&&) noexcept = default;
TieredRuns& TieredRuns::operator=(TieredRuns&&) noexcept = default;

void TieredRuns::add(NameRun run) {
    runs_.push_back({std::move(run), 0});
}

void TieredRuns::merge(std::size_t names) {
    while (names > 0) {
        if (!merge_ && !startMerge())
            return;
        // A merge may end short of the budget, and the rest goes to the next: with 300 names left
        // to merge, merge(1000) has 700 for it.
        names -= merge_->advance(names);
        if (merge_->done()) {
            runs_.push_back({merge_->finish(), mergedTier_});
            merge_.reset();
        }
    }
}

bool TieredRuns::startMerge() {
    std::array<std::size_t, kMostTiers> runsOfTier{};
    for (const Run& run : runs_)
        ++runsOfTier[run.tier];
    const auto tier = std::find_if(runsOfTier.begin(), runsOfTier.end(),
                                   [](std::size_t runs) { return runs >= kRunsMerged; });
    if (tier == runsOfTier.end())
        return false;
    const auto merged = static_cast<unsigned>(tier - runsOfTier.begin());
    std::vector<NameRun> runs;
    for (auto run = runs_.begin(); run != runs_.end() && runs.size() < kRunsMerged;) {
        if (run->tier == merged) {
            runs.push_back(std::move(run->names));
            // Erasing shifts the later runs down, so the loop goes on from the returned iterator.
            run = runs_.erase(run);
        } else {
            ++run;
        }
    }
    // Kept until the merge ends: four runs of tier 0 return as one of tier 1.
    mergedTier_ = merged + 1;
    merge_ = std::make_unique<RunMerge>(std::move(runs));
    return true;
}

void TieredRuns::addSources(std::vector<NameSource>& sources) const {
    // These pointers lead into runs_, so a later add or merge can leave them dangling.
    for (const Run& run : runs_)
        sources.push_back({&run.names, std::string_view()});
    if (merge_)
        merge_->addSources(sources);
}

std::size_t TieredRuns::memoryBytes() const {
    std::size_t bytes = runs_.capacity() * sizeof(Run);
    for (const Run& run : runs_)
        bytes += run.names.memoryBytes();
    if (merge_)
        bytes += sizeof(RunMerge) + merge_->memoryBytes();
    return bytes;
}

}  // namespace vorlent
