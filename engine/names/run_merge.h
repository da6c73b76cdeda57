#pragma once
// A merge of runs of names into one, done a slice at a time between the duplicate index's
// other work, so that even the merge of the largest runs holds up the counting of names for
// no more than a slice. The runs are consumed as the merge goes on: a block is freed once the
// merge is past it, so that the runs and the merged run together hold about the names once.
//
// While under way, its names are the merged ones so far, all less than the name in hand, and
// those of the runs from the name in hand on: the runs still hold the name in hand, which their
// readers have given last.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/names/name_merge.h"
#include "engine/names/name_run.h"

namespace vorlent {

// A run to read, from a name on.
struct NameSource {
    const NameRun* run;
    std::string_view from;
};

class RunMerge {
public:
    explicit RunMerge(std::vector<NameRun> runs);
    RunMerge(const RunMerge&) = delete;
    RunMerge& operator=(const RunMerge&) = delete;

    // Merges that many names more, or fewer when the runs end first, and tells how many.
    std::size_t advance(std::size_t names);
    bool done() const { return merged_.done(); }
    // The merged run, once every name is merged.
    NameRun finish();

    // Where the merge's names are to be read while it is under way.
    void addSources(std::vector<NameSource>& sources) const;
    std::size_t memoryBytes() const;

private:
    static MergedNames consumeAll(std::vector<NameRun>& runs);

    std::vector<NameRun> runs_;  // never resized: the readers point into it
    NameRun::Writer writer_;
    MergedNames merged_;
};

}  // namespace vorlent
