#pragma once
// The index of file names that the walk meets, for the names that occur more than once.
// Names are counted by their lower-cased form in 27 buckets: one per letter a to z for the
// names that start with it, one for all others. Folders never count.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlent {

// One name that at least two files bear.
struct DuplicateRow {
    std::string name;        // lower case
    std::int64_t count = 0;  // at least 2
};

class DuplicateBucket;

class DuplicateIndex {
public:
    static constexpr std::size_t kBuckets = 27;

    DuplicateIndex();
    ~DuplicateIndex();
    DuplicateIndex(DuplicateIndex&&) noexcept;
    DuplicateIndex& operator=(DuplicateIndex&&) noexcept;

    // Counts one file of that name (as listed; folded to lower case here).
    void add(std::string_view fileName);
    // Adds the counts of another index to this one (the parts of a walk split over threads).
    void merge(const DuplicateIndex& other);

    // The names that at least two files bear, in ascending byte order of the name.
    std::vector<DuplicateRow> rows() const;
    // The files that share their name with at least one other file: the sum of the rows'
    // counts.
    std::int64_t duplicateCount() const;

    // Releases every bucket; the index is empty afterwards.
    void release();
    bool empty() const;

    // Distinct names held, and the bytes the buckets hold on the heap (for measurements).
    std::size_t distinctNames() const;
    std::size_t memoryBytes() const;

private:
    void addFolded(std::string_view foldedName, std::int64_t amount);

    std::array<std::unique_ptr<DuplicateBucket>, kBuckets> buckets_;
};

}  // namespace vorlent
