#pragma once
// The index of file names that the walk meets, for the names that occur more than once.
// Names are counted by their lower-cased form. Folders never count.
//
// Most names on a drive occur once, so the index is built to hold many names in little
// memory: the latest names are counted in a small hash table; when it is full, its names are
// put aside as a sorted, front-coded run, and runs of like size are merged into one a slice at
// a time, so that there are few and a name that recurs is held about once. The rows and counts
// come from the runs and the table read side by side in byte order, in parts on several
// threads.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/names/name_run.h"
#include "engine/names/run_merge.h"
#include "engine/names/tiered_runs.h"

namespace vorlent {

// One name that at least two files bear.
struct DuplicateRow {
    std::string name;        // lower case
    std::int64_t count = 0;  // at least 2
};

class NameTable;
class PackedDuplicateRows;

class DuplicateIndex {
public:
    DuplicateIndex();
    ~DuplicateIndex();
    DuplicateIndex(DuplicateIndex&&) noexcept;
    DuplicateIndex& operator=(DuplicateIndex&&) noexcept;

    // Counts one file of that name (as listed; folded to lower case here).
    void add(std::string_view fileName);
    // Adds the counts of another index to this one (the parts of a walk split over threads).
    void merge(const DuplicateIndex& other);
    // The same, taking the other's names over at once when this index is empty.
    void absorb(DuplicateIndex&& other);

    // The names that at least two files bear, in ascending byte order of the name.
    std::vector<DuplicateRow> rows() const;
    // The same rows, with every name of the index released as soon as the rows have been read
    // out (before they are made), so that a drive's names are never held in the runs, the
    // rows' parts and the rows at once; the memory the names held goes back to the system.
    // The index is empty afterwards.
    std::vector<DuplicateRow> takeRows();
    // The files that share their name with at least one other file: the sum of the rows'
    // counts.
    std::int64_t duplicateCount() const;

    // Releases every name; the index is empty afterwards.
    void release();
    bool empty() const;

    // Distinct names held, and the bytes the index holds on the heap (for measurements).
    std::size_t distinctNames() const;
    std::size_t memoryBytes() const;

private:
    // The rows, read out of the names in parts.
    std::vector<PackedDuplicateRows> packedRows() const;
    void addFolded(std::string_view foldedName, std::int64_t amount);
    // Puts the table's names aside as a run.
    void putAside();
    // The names the table takes.
    std::size_t tableSize() const;
    // The table's names as a run.
    NameRun latestRun() const;
    // Where the index's names are to be read, with the table's given as a run.
    std::vector<NameSource> sources(const NameRun& latest) const;

    std::unique_ptr<NameTable> table_;  // none before the first name
    TieredRuns runs_;
    std::size_t namesPutAside_ = 0;
    std::uint32_t countedSinceSlice_ = 0;
};

}  // namespace vorlent
