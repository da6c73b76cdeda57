#include "engine/names/duplicate_index.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/freed_memory.h"
#include "engine/names/name_merge.h"
#include "engine/names/name_parts.h"
#include "engine/names/name_table.h"
#include "engine/names/run_merge.h"
#include "engine/names/tiered_runs.h"
#include "engine/text.h"

namespace vorlent {

namespace {

// Names up to this length (every name a Linux file system gives) are folded on the stack.
constexpr std::size_t kStackName = 256;

// Turns A-Z into a-z in eight bytes at once; every other byte, multi-byte characters
// included, stays as it is.
std::uint64_t lowerWord(std::uint64_t word) {
    constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    const std::uint64_t low7 = word & ~kHighBits;
    const std::uint64_t atLeastA = low7 + kEveryByte * (0x80 - 'A');
    const std::uint64_t beyondZ = low7 + kEveryByte * (0x80 - 'Z' - 1);
    const std::uint64_t upper = (atLeastA ^ beyondZ) & ~word & kHighBits;
    return word ^ (upper >> 2);
}

std::uint64_t load64(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

void store64(char* bytes, std::uint64_t word) {
    std::memcpy(bytes, &word, sizeof word);
}

void foldInto(std::string_view name, char* folded) {
    const std::size_t length = name.size();
    if (length < 8) {
        for (std::size_t at = 0; at < length; ++at)
            folded[at] = lowerAscii(name[at]);
        return;
    }
    std::size_t at = 0;
    for (; at + 8 <= length; at += 8)
        store64(folded + at, lowerWord(load64(name.data() + at)));
    // The last eight bytes once more, overlapping: folding twice changes nothing.
    if (at < length)
        store64(folded + length - 8, lowerWord(load64(name.data() + length - 8)));
}

// Runs are merged a slice at a time, after every so many names counted, so that merging never
// holds up the counting for long: this many names merged for each name counted keep up with
// drives of many millions of names.
constexpr std::uint32_t kCountedPerSlice = 1024;
constexpr std::size_t kMergedPerCounted = 4;
// A table of the latest names takes at least this many before they are put aside.
constexpr std::size_t kFewestInTable = 1024;

}  // namespace

// Rows one after the other in blocks: each name's length, its bytes, its count, the two
// numbers seven bits a byte (most names are shorter than 128 bytes and most counts smaller
// than 128, so a row takes two bytes more than its name). Blocks rather than one growing
// array, so that a million rows leave no unused half of a doubled array; the rows are packed
// while every name of the index is still held, the moment a scan holds the most.
class PackedDuplicateRows {
public:
    void add(std::string_view name, std::int64_t count) {
        const std::size_t most = kMostNumberBytes + name.size() + kMostNumberBytes;
        if (blocks_.empty() || blocks_.back().size + most > blocks_.back().room) {
            const std::size_t room = std::max(kBlockBytes, most);
            blocks_.push_back({std::make_unique_for_overwrite<char[]>(room), room, 0});
        }
        Block& block = blocks_.back();
        char* at = block.bytes.get() + block.size;
        at = putNumber(at, name.size());
        std::memcpy(at, name.data(), name.size());
        at = putNumber(at + name.size(), static_cast<std::uint64_t>(count));
        block.size = static_cast<std::size_t>(at - block.bytes.get());
        ++rows_;
    }
    std::size_t rows() const { return rows_; }
    template <typename Visit>
    void forEach(Visit&& visit) const {
        for (const Block& block : blocks_) {
            const char* at = block.bytes.get();
            const char* const end = at + block.size;
            while (at < end) {
                std::uint64_t length = 0;
                std::uint64_t count = 0;
                at = takeNumber(at, length);
                const char* name = at;
                at = takeNumber(at + length, count);
                visit(std::string_view(name, static_cast<std::size_t>(length)),
                      static_cast<std::int64_t>(count));
            }
        }
    }

private:
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    // A 64-bit number seven bits a byte.
    static constexpr std::size_t kMostNumberBytes = 10;

    static char* putNumber(char* at, std::uint64_t number) {
        while (number >= 0x80) {
            *at++ = static_cast<char>((number & 0x7f) | 0x80);
            number >>= 7;
        }
        *at++ = static_cast<char>(number);
        return at;
    }
    static const char* takeNumber(const char* at, std::uint64_t& number) {
        number = 0;
        for (unsigned shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(*at++);
            number |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if (byte < 0x80)
                return at;
        }
    }

    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t room = 0;
        std::size_t size = 0;
    };
    std::vector<Block> blocks_;
    std::size_t rows_ = 0;
};

namespace {

std::vector<DuplicateRow> rowsOf(std::vector<PackedDuplicateRows>& parts) {
    std::size_t total = 0;
    for (const PackedDuplicateRows& part : parts)
        total += part.rows();
    std::vector<DuplicateRow> rows;
    rows.reserve(total);
    for (PackedDuplicateRows& part : parts) {
        part.forEach([&rows](std::string_view name, std::int64_t count) {
            rows.push_back({std::string(name), count});
        });
        part = PackedDuplicateRows();
    }
    return rows;
}

}  // namespace

DuplicateIndex::DuplicateIndex() = default;
DuplicateIndex::~DuplicateIndex() = default;
DuplicateIndex::DuplicateIndex(DuplicateIndex&&) noexcept = default;
DuplicateIndex& DuplicateIndex::operator=(DuplicateIndex&&) noexcept = default;

void DuplicateIndex::add(std::string_view fileName) {
    char onStack[kStackName];
    std::unique_ptr<char[]> onHeap;
    char* folded = onStack;
    if (fileName.size() > kStackName) {
        onHeap = std::make_unique_for_overwrite<char[]>(fileName.size());
        folded = onHeap.get();
    }
    foldInto(fileName, folded);
    addFolded({folded, fileName.size()}, 1);
}

void DuplicateIndex::addFolded(std::string_view foldedName, std::int64_t amount) {
    if (!table_)
        table_ = std::make_unique<NameTable>(tableSize());
    table_->add(foldedName, amount);
    if (table_->full())
        putAside();
    if (++countedSinceSlice_ == kCountedPerSlice) {
        countedSinceSlice_ = 0;
        runs_.merge(kCountedPerSlice * kMergedPerCounted);
    }
}

void DuplicateIndex::putAside() {
    namesPutAside_ += table_->names();
    runs_.add(table_->sortedRun());
    table_->clear(tableSize());
}

std::size_t DuplicateIndex::tableSize() const {
    // A quarter of the names put aside, so that a small index (a walking thread's own) is
    // small too.
    return std::clamp(namesPutAside_ / 4, kFewestInTable, NameTable::kMostNames);
}

std::vector<NameSource> DuplicateIndex::sources(const NameRun& latest) const {
    std::vector<NameSource> sources;
    runs_.addSources(sources);
    sources.push_back({&latest, std::string_view()});
    return sources;
}

NameRun DuplicateIndex::latestRun() const {
    // The table's names are read as a run of their own, made for the purpose: it is small.
    return table_ ? table_->sortedRun() : NameRun();
}

void DuplicateIndex::merge(const DuplicateIndex& other) {
    const NameRun latest = other.latestRun();
    for (MergedNames names = mergedNamesOf(other.sources(latest), {}, std::nullopt); !names.done();
         names.next()) {
        addFolded(names.name(), names.count());
    }
}

void DuplicateIndex::absorb(DuplicateIndex&& other) {
    if (empty())
        *this = std::move(other);
    else
        merge(other);
}

std::vector<PackedDuplicateRows> DuplicateIndex::packedRows() const {
    // Each part packs its rows, so that the threads hold little, and the caller makes the
    // rows' names, each once, in its place.
    const NameRun latest = latestRun();
    return foldNamesInParts<PackedDuplicateRows>(
        sources(latest), [](PackedDuplicateRows& rows, std::string_view name, std::int64_t count) {
            if (count >= 2)
                rows.add(name, count);
        });
}

std::vector<DuplicateRow> DuplicateIndex::rows() const {
    std::vector<PackedDuplicateRows> parts = packedRows();
    return rowsOf(parts);
}

std::vector<DuplicateRow> DuplicateIndex::takeRows() {
    // The rows come at the end of a scan, the moment it holds the most.
    std::vector<PackedDuplicateRows> parts = packedRows();
    release();
    returnFreedMemory();
    return rowsOf(parts);
}

std::int64_t DuplicateIndex::duplicateCount() const {
    const NameRun latest = latestRun();
    std::int64_t files = 0;
    for (const std::int64_t part : foldNamesInParts<std::int64_t>(
             sources(latest), [](std::int64_t&files, std::string_view, std::int64_t count) {
                 if (count >= 2)
                     files += count;
             })) {
        files += part;
    }
    return files;
}

std::size_t DuplicateIndex::distinctNames() const {
    const NameRun latest = latestRun();
    std::size_t names = 0;
    for (const std::size_t part : foldNamesInParts<std::size_t>(
             sources(latest), [](std::size_t&names, std::string_view, std::int64_t) { ++names; })) {
        names += part;
    }
    return names;
}

std::size_t DuplicateIndex::memoryBytes() const {
    return runs_.memoryBytes() + (table_ ? sizeof(NameTable) + table_->memoryBytes() : 0);
}

void DuplicateIndex::release() {
    table_.reset();
    runs_ = TieredRuns();
    namesPutAside_ = 0;
}

bool DuplicateIndex::empty() const {
    return !table_ && runs_.empty();
}

}  // namespace vorlent
