#pragma once
// The runs of names the duplicate index has put aside, in tiers: a run put aside is of the
// first tier, and as many runs of one tier as are merged at once become one of the next. Each
// name is thus merged once for each time its run grows that many times over, and a few runs
// are left of each tier. The merges go on a slice at a time when asked, one merge at a time,
// the lowest tier first.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/names/name_run.h"
#include "engine/names/run_merge.h"

namespace vorlent {

class TieredRuns {
public:
    static constexpr std::size_t kRunsMerged = 4;

    TieredRuns();
    ~TieredRuns();
    TieredRuns(TieredRuns&&) noexcept;
    TieredRuns& operator=(TieredRuns&&) noexcept;

    void add(NameRun run);
    // Merges runs, that many names at most.
    void merge(std::size_t names);

    bool empty() const { return runs_.empty() && !merge_; }
    // Where their names are to be read.
    void addSources(std::vector<NameSource>& sources) const;
    std::size_t memoryBytes() const;

private:
    struct Run {
        NameRun names;
        unsigned tier;
    };

    // Begins to merge runs of the lowest tier that has enough of them; false when none has.
    bool startMerge();

    std::vector<Run> runs_;
    std::unique_ptr<RunMerge> merge_;  // runs under merge, if any
    unsigned mergedTier_ = 0;          // of the run being merged
};

}  // namespace vorlent
