#pragma once
// The names the duplicate index has counted since it last put its names aside in a run: an
// exact count per distinct lower-cased name in a hash table of a size fixed when it is emptied,
// small enough to stay in the processor's caches, so that counting a name costs a probe or
// two and no allocation. When it is full, its names leave it sorted, as a run.
//
// Names lie one after the other in one byte array, an entry per name holds where and its
// count. The table's slots are 32-bit: 16 bits of the name's hash, so that a name is compared
// only where they agree, and the entry's number.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/names/name_run.h"

namespace vorlent {

class NameTable {
public:
    // The most names a table takes, and the name bytes it takes per name it may hold.
    static constexpr std::size_t kMostNames = 16384;
    static constexpr std::size_t kBytesPerName = 32;

    // A table that takes that many names (at most kMostNames), or their bytes.
    explicit NameTable(std::size_t mostNames);

    static std::uint64_t hashOf(std::string_view name);

    // Adds amount (at least 1) to the count of that name; the table must not be full.
    void add(std::string_view name, std::int64_t amount);
    // True when the table takes no more names: its names are to be put aside first.
    bool full() const {
        return entries_.size() >= mostNames_ || bytesUsed_ >= mostNames_ * kBytesPerName;
    }
    bool empty() const { return entries_.empty(); }
    std::size_t names() const { return entries_.size(); }

    // The table's names in ascending byte order.
    NameRun sortedRun() const;
    // Forgets every name; the table then takes that many (its memory is kept when it is as
    // many as before).
    void clear(std::size_t mostNames);

    std::size_t memoryBytes() const;

    // A name's place in the table with eight of its bytes as a number, by which the names are
    // sorted: most are in order by the first eight bytes, without reading them again.
    struct SortKey {
        std::uint64_t eightBytes;
        std::uint32_t number;
    };

private:
    struct Entry {
        std::uint32_t offset;
        std::uint32_t length;
        std::int64_t count;
    };

    std::string_view nameOf(const Entry& entry) const {
        return {bytes_.get() + entry.offset, entry.length};
    }
    void appendBytes(std::string_view name);
    // Orders each group of keys alike in their eight bytes from that offset by the bytes after.
    void sortAlikeGroups(std::span<SortKey> keys, std::size_t offset) const;
    // Orders keys of names alike in the bytes before that offset.
    void sortAlike(std::span<SortKey> keys, std::size_t offset) const;

    std::size_t mostNames_ = 0;
    std::vector<Entry> entries_;  // as many held as the table takes
    std::unique_ptr<char[]> bytes_;
    std::size_t bytesUsed_ = 0;
    std::size_t bytesHeld_ = 0;
    // Twice as many as the names the table takes, at least, and a power of two, so that
    // probes stay short; 0 is a free slot.
    std::vector<std::uint32_t> slots_;
};

}  // namespace vorlent
