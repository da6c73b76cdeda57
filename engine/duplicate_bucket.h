#pragma once
// One bucket of the duplicate index: a count per distinct (already lower-cased) name, built
// for millions of names with no allocation per name.
//
// Names live in an arena of large chunks as records [count: 2 bytes][length: 1 byte, or 255
// and 4 more bytes][the name's bytes]. Most names occur a few times; the rare count that
// outgrows two bytes moves to a small map. A hash table of 32-bit record references finds
// the records.
// The table is made of groups of twelve slots that fill one cache line each: twelve control
// bytes (7 bits of the name's hash, or "empty") and the twelve references. A lookup thus
// touches one line of the table and compares names only where the hash bits agree. Nothing
// is ever removed, so no tombstones are needed.

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace vorlent {

class DuplicateBucket {
public:
    DuplicateBucket();
    ~DuplicateBucket();
    DuplicateBucket(const DuplicateBucket&) = delete;
    DuplicateBucket& operator=(const DuplicateBucket&) = delete;

    // The hash of a lower-cased name, as add() expects it.
    static std::uint64_t hashOf(std::string_view foldedName);

    // Adds amount (at least 1) to the count of that lower-cased name.
    void add(std::string_view foldedName, std::uint64_t hash, std::int64_t amount);

    // Visits every distinct name with its count, in the order the names first came.
    template <typename Visit>
    void forEach(Visit&& visit) const {
        for (std::uint32_t chunk = 0; chunk < chunks_.size(); ++chunk) {
            std::uint32_t offset = 0;
            while (offset < chunks_[chunk].used) {
                const std::uint32_t reference = referenceOf(chunk, offset);
                const std::string_view name = nameAt(reference);
                visit(name, countAt(reference));
                offset += static_cast<std::uint32_t>(recordSize(name.size()));
            }
        }
    }

    // The sum of the counts of the names that occur at least twice.
    std::int64_t duplicateFiles() const { return duplicateFiles_; }
    std::size_t distinctNames() const { return distinctNames_; }
    // Bytes this bucket holds on the heap (arena chunks and table).
    std::size_t memoryBytes() const;

private:
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        std::uint32_t capacity = 0;
        std::uint32_t used = 0;
    };

    static constexpr std::size_t kGroupSlots = 12;
    struct alignas(64) Group {
        std::uint8_t control[16];  // one per slot, then four that never match nor are empty
        std::uint32_t references[kGroupSlots];
    };
    static_assert(sizeof(Group) == 64);

    static constexpr int kOffsetBits = 16;
    static constexpr std::uint32_t kLargestChunk = 1u << kOffsetBits;
    static constexpr std::uint32_t kFirstChunk = 4096;
    using RecordCount = std::uint16_t;
    static constexpr std::size_t kCountBytes = sizeof(RecordCount);
    static constexpr std::size_t kLongNameMark = 255;

    static std::uint32_t referenceOf(std::uint32_t chunk, std::uint32_t offset) {
        return (chunk << kOffsetBits) | offset;
    }
    static std::size_t recordSize(std::size_t nameLength) {
        return kCountBytes + (nameLength < kLongNameMark ? 1 : 5) + nameLength;
    }

    const char* recordAt(std::uint32_t reference) const {
        return chunks_[reference >> kOffsetBits].bytes.get() + (reference & (kLargestChunk - 1));
    }
    char* recordAt(std::uint32_t reference) {
        return chunks_[reference >> kOffsetBits].bytes.get() + (reference & (kLargestChunk - 1));
    }
    std::string_view nameAt(std::uint32_t reference) const;
    std::int64_t countAt(std::uint32_t reference) const;
    void addToCount(std::uint32_t reference, std::int64_t amount);

    // Stores a new record with count 0 and returns its reference.
    std::uint32_t appendRecord(std::string_view foldedName);
    // Puts a reference into the first free slot of its probe sequence.
    void placeInTable(std::uint32_t reference, std::uint64_t hash);
    static void placeInSlot(Group& group, std::size_t slot, std::uint32_t reference,
                            std::uint64_t hash);
    std::size_t capacity() const { return groupCount_ * kGroupSlots; }
    void growTable();

    std::vector<Chunk> chunks_;
    std::unique_ptr<Group[]> groups_;
    std::size_t groupCount_ = 0;  // a power of two
    std::size_t distinctNames_ = 0;
    std::int64_t duplicateFiles_ = 0;
    // The counts that do not fit a record's two bytes, by record; rare enough for a map.
    std::map<std::uint32_t, std::int64_t> largeCounts_;
};

}  // namespace vorlent
