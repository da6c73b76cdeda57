#include "engine/duplicate_index.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

#include "engine/duplicate_bucket.h"
#include "engine/text.h"
#include "engine/walk/thread_starter.h"

namespace vorlent {

namespace {

constexpr std::size_t kOthersBucket = 26;
// Names up to this length (every name a Linux file system gives) are folded on the stack.
constexpr std::size_t kStackName = 256;

std::size_t bucketOf(std::string_view foldedName) {
    if (foldedName.empty())
        return kOthersBucket;
    const char first = foldedName.front();
    return (first >= 'a' && first <= 'z') ? static_cast<std::size_t>(first - 'a') : kOthersBucket;
}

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

// A name borne by two files or more, as the bucket holds it.
struct FoundRow {
    std::string_view name;
    std::int64_t count;
    bool operator<(const FoundRow& other) const { return name < other.name; }
};

// Below this many rows one thread sorts them: starting threads would cost more than it saves.
constexpr std::size_t kRowsPerSortThread = 16384;
constexpr unsigned kMostSortThreads = 8;

// Sorts the rows in byte order of name: a drive that repeats a hundred thousand names gets its
// rows in a few milliseconds, on the threads that can be had (the calling thread sorts the
// parts whose thread could not be started), by sorting parts side by side and merging them.
void sortRows(std::vector<FoundRow>& rows) {
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    const std::size_t parts =
        std::min<std::size_t>({rows.size() / kRowsPerSortThread + 1, cores, kMostSortThreads});
    if (parts <= 1) {
        std::sort(rows.begin(), rows.end());
        return;
    }
    std::vector<std::size_t> bounds(parts + 1);
    for (std::size_t part = 0; part <= parts; ++part)
        bounds[part] = rows.size() * part / parts;
    const auto sortPart = [&rows, &bounds](std::size_t part) {
        std::sort(rows.begin() + static_cast<std::ptrdiff_t>(bounds[part]),
                  rows.begin() + static_cast<std::ptrdiff_t>(bounds[part + 1]));
    };
    {
        std::vector<StartedThread> threads;
        for (std::size_t part = 1; part < parts; ++part) {
            StartedThread thread = systemThreads().start([&sortPart, part] { sortPart(part); });
            if (!thread)
                sortPart(part);
            threads.push_back(std::move(thread));
        }
        sortPart(0);
    }  // the threads are joined here
    // Neighbouring parts merged pairwise until one is left.
    for (std::size_t width = 1; width < parts; width *= 2) {
        for (std::size_t first = 0; first + width < parts; first += 2 * width) {
            const std::size_t last = std::min(first + 2 * width, parts);
            std::inplace_merge(rows.begin() + static_cast<std::ptrdiff_t>(bounds[first]),
                               rows.begin() + static_cast<std::ptrdiff_t>(bounds[first + width]),
                               rows.begin() + static_cast<std::ptrdiff_t>(bounds[last]));
        }
    }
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
    std::unique_ptr<DuplicateBucket>& bucket = buckets_[bucketOf(foldedName)];
    if (!bucket)
        bucket = std::make_unique<DuplicateBucket>();
    bucket->add(foldedName, DuplicateBucket::hashOf(foldedName), amount);
}

void DuplicateIndex::merge(const DuplicateIndex& other) {
    for (const auto& bucket : other.buckets_) {
        if (!bucket)
            continue;
        bucket->forEach(
            [this](std::string_view name, std::int64_t count) { addFolded(name, count); });
    }
}

std::vector<DuplicateRow> DuplicateIndex::rows() const {
    // Sorted as views into the buckets, so that each name is copied once, in its place.
    std::vector<FoundRow> found;
    for (const auto& bucket : buckets_) {
        if (!bucket)
            continue;
        bucket->forEach([&found](std::string_view name, std::int64_t count) {
            if (count >= 2)
                found.push_back({name, count});
        });
    }
    sortRows(found);
    std::vector<DuplicateRow> rows;
    rows.reserve(found.size());
    for (const FoundRow& row : found)
        rows.push_back({std::string(row.name), row.count});
    return rows;
}

std::int64_t DuplicateIndex::duplicateCount() const {
    std::int64_t count = 0;
    for (const auto& bucket : buckets_) {
        if (bucket)
            count += bucket->duplicateFiles();
    }
    return count;
}

std::size_t DuplicateIndex::distinctNames() const {
    std::size_t names = 0;
    for (const auto& bucket : buckets_) {
        if (bucket)
            names += bucket->distinctNames();
    }
    return names;
}

std::size_t DuplicateIndex::memoryBytes() const {
    std::size_t bytes = 0;
    for (const auto& bucket : buckets_) {
        if (bucket)
            bytes += sizeof(DuplicateBucket) + bucket->memoryBytes();
    }
    return bytes;
}

void DuplicateIndex::release() {
    for (auto& bucket : buckets_)
        bucket.reset();
}

bool DuplicateIndex::empty() const {
    return std::none_of(buckets_.begin(), buckets_.end(),
                        [](const auto& bucket) { return bucket != nullptr; });
}

}  // namespace vorlent
