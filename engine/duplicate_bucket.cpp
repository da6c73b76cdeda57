#include "engine/duplicate_bucket.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace vorlent {

namespace {

constexpr std::uint8_t kEmptySlot = 0x80;
constexpr std::size_t kGroupSlots = 8;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
// A count field of this value says that the count is held in the bucket's map of large
// counts.
constexpr std::uint32_t kLargeCount = std::numeric_limits<std::uint32_t>::max();

std::uint64_t loadWord(const char* bytes, std::size_t length) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, length);
    return word;
}

// Multiplies to 128 bits and folds the halves: a fast, well-mixing step.
std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// High bits set in the bytes of the group that may equal tag (never in an empty slot);
// every true match is among them, a false one is ruled out by comparing names.
std::uint64_t slotsMatching(std::uint64_t group, std::uint8_t tag) {
    const std::uint64_t difference = group ^ (kEveryByte * tag);
    return (difference - kEveryByte) & ~difference & kHighBits;
}

std::size_t slotInGroup(std::uint64_t highBits) {
    return static_cast<std::size_t>(std::countr_zero(highBits)) / 8;
}

}  // namespace

DuplicateBucket::DuplicateBucket() = default;
DuplicateBucket::~DuplicateBucket() = default;

std::uint64_t DuplicateBucket::hashOf(std::string_view foldedName) {
    const char* bytes = foldedName.data();
    std::size_t remaining = foldedName.size();
    std::uint64_t hash = mix(remaining ^ 0x9e3779b97f4a7c15ull, 0xa0761d6478bd642full);
    for (; remaining >= 8; bytes += 8, remaining -= 8) {
        hash = mix(hash ^ loadWord(bytes, 8), 0xe7037ed1a0b428dbull);
    }
    if (remaining > 0)
        hash = mix(hash ^ loadWord(bytes, remaining), 0x8ebc6af09c88c6e3ull);
    return mix(hash, 0x589965cc75374cc3ull);
}

void DuplicateBucket::add(std::string_view foldedName, std::uint64_t hash, std::int64_t amount) {
    if (!references_.empty()) {
        const std::uint8_t tag = static_cast<std::uint8_t>(hash >> 57);
        for (std::size_t group = hash & groupMask_;; group = (group + 1) & groupMask_) {
            std::uint64_t controls = 0;
            std::memcpy(&controls, control_.data() + group * kGroupSlots, kGroupSlots);
            for (std::uint64_t matches = slotsMatching(controls, tag); matches != 0;
                 matches &= matches - 1) {
                const std::uint32_t reference =
                    references_[group * kGroupSlots + slotInGroup(matches)];
                if (nameAt(reference) == foldedName) {
                    addToCount(reference, amount);
                    return;
                }
            }
            if ((controls & kHighBits) != 0)
                break;  // an empty slot ends the probe
        }
    }
    if ((distinctNames_ + 1) * 8 > references_.size() * 7)
        growTable();
    const std::uint32_t reference = appendRecord(foldedName);
    placeInTable(reference, hash);
    ++distinctNames_;
    addToCount(reference, amount);
}

std::size_t DuplicateBucket::memoryBytes() const {
    std::size_t bytes = control_.capacity() + references_.capacity() * sizeof(std::uint32_t) +
                        chunks_.capacity() * sizeof(Chunk);
    for (const Chunk& chunk : chunks_)
        bytes += chunk.capacity;
    return bytes;
}

std::string_view DuplicateBucket::nameAt(std::uint32_t reference) const {
    const char* record = recordAt(reference) + kCountBytes;
    std::size_t length = static_cast<std::uint8_t>(*record);
    ++record;
    if (length == kLongNameMark) {
        std::uint32_t longLength = 0;
        std::memcpy(&longLength, record, sizeof longLength);
        length = longLength;
        record += sizeof longLength;
    }
    return {record, length};
}

std::int64_t DuplicateBucket::countAt(std::uint32_t reference) const {
    std::uint32_t count = 0;
    std::memcpy(&count, recordAt(reference), kCountBytes);
    if (count == kLargeCount)
        return largeCounts_.at(reference);
    return count;
}

void DuplicateBucket::addToCount(std::uint32_t reference, std::int64_t amount) {
    const std::int64_t before = countAt(reference);
    const std::int64_t after = before + amount;
    if (after < kLargeCount) {
        const auto count = static_cast<std::uint32_t>(after);
        std::memcpy(recordAt(reference), &count, kCountBytes);
    } else {
        std::memcpy(recordAt(reference), &kLargeCount, kCountBytes);
        largeCounts_[reference] = after;
    }
    duplicateFiles_ += (after >= 2 ? after : 0) - (before >= 2 ? before : 0);
}

std::uint32_t DuplicateBucket::appendRecord(std::string_view foldedName) {
    if (foldedName.size() > std::numeric_limits<std::uint32_t>::max() - 16) {
        throw std::length_error("file name too long for the duplicate index");
    }
    const std::size_t size = recordSize(foldedName.size());
    if (chunks_.empty() || chunks_.back().capacity - chunks_.back().used < size) {
        if (chunks_.size() >= (std::size_t{1} << (32 - kOffsetBits))) {
            throw std::length_error("duplicate index bucket full");
        }
        const std::uint32_t grown =
            chunks_.empty() ? kFirstChunk : std::min(chunks_.back().capacity * 2, kLargestChunk);
        const auto capacity = static_cast<std::uint32_t>(std::max<std::size_t>(grown, size));
        chunks_.push_back({std::make_unique_for_overwrite<char[]>(capacity), capacity, 0});
    }
    Chunk& chunk = chunks_.back();
    const std::uint32_t reference =
        referenceOf(static_cast<std::uint32_t>(chunks_.size() - 1), chunk.used);
    char* record = chunk.bytes.get() + chunk.used;
    std::memset(record, 0, kCountBytes);
    record += kCountBytes;
    if (foldedName.size() < kLongNameMark) {
        *record++ = static_cast<char>(foldedName.size());
    } else {
        *record++ = static_cast<char>(kLongNameMark);
        const auto length = static_cast<std::uint32_t>(foldedName.size());
        std::memcpy(record, &length, sizeof length);
        record += sizeof length;
    }
    std::memcpy(record, foldedName.data(), foldedName.size());
    chunk.used += static_cast<std::uint32_t>(size);
    return reference;
}

void DuplicateBucket::placeInTable(std::uint32_t reference, std::uint64_t hash) {
    for (std::size_t group = hash & groupMask_;; group = (group + 1) & groupMask_) {
        std::uint64_t controls = 0;
        std::memcpy(&controls, control_.data() + group * kGroupSlots, kGroupSlots);
        const std::uint64_t empties = controls & kHighBits;
        if (empties != 0) {
            const std::size_t slot = group * kGroupSlots + slotInGroup(empties);
            control_[slot] = static_cast<std::uint8_t>(hash >> 57);
            references_[slot] = reference;
            return;
        }
    }
}

void DuplicateBucket::growTable() {
    const std::size_t groups = references_.empty() ? 2 : (groupMask_ + 1) * 2;
    // The old table is dropped first and the new one filled from the arena, so that the
    // two are never held at once.
    control_ = {};
    references_ = {};
    control_.assign(groups * kGroupSlots, kEmptySlot);
    references_.assign(groups * kGroupSlots, 0);
    groupMask_ = groups - 1;
    for (std::uint32_t chunk = 0; chunk < chunks_.size(); ++chunk) {
        std::uint32_t offset = 0;
        while (offset < chunks_[chunk].used) {
            const std::uint32_t reference = referenceOf(chunk, offset);
            const std::string_view name = nameAt(reference);
            placeInTable(reference, hashOf(name));
            offset += static_cast<std::uint32_t>(recordSize(name.size()));
        }
    }
}

}  // namespace vorlent
