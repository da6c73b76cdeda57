/*
 * Counts how often each name is added, keeping the names in an arena and finding them through a
 * hash table. add() probes the table; a known name has its count raised in place, and a new one is
 * appended to the arena and entered in the table first. The arena is the primary store: the table
 * holds only references and hash bits, and growTable rebuilds it from the records alone. Chunks
 * are neither moved nor freed while the bucket lives, so references and name views stay good.
 * Nothing here takes a lock, so callers must keep threads apart.
 */
#include "engine/duplicate_bucket.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace vorlent {

namespace {

static_assert(std::endian::native == std::endian::little,
              "control bytes are read as little-endian words");

// Both marks have the high bit set, which a 7-bit tag never has, so neither can match a tag. The
// padding would pass for empty slots by its high bits; the narrower mask for slots 8 to 11 keeps
// it out.
constexpr std::uint8_t kEmptySlot = 0x80;
constexpr std::uint8_t kPadding = 0xff;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
// The second control word holds slots 8 to 11 in its low four bytes, padding above.
constexpr std::uint64_t kHighBitsOfSlots8To11 = 0x0000000080808080ull;
// A count field of this value says that the count is held in the bucket's map of large
// counts.
constexpr std::uint16_t kLargeCount = std::numeric_limits<std::uint16_t>::max();

std::uint64_t load64(const char* bytes) {
    // Copied with memcpy because the bytes of a name may start at any address.
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint64_t load32(const char* bytes) {
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Multiplies to 128 bits and folds the halves: a fast, well-mixing step.
std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// High bits set in the bytes of the word that may equal tag (never in an empty or padding
// byte); every true match is among them, a false one is ruled out by comparing names.
std::uint64_t bytesMatching(std::uint64_t controls, std::uint8_t tag) {
    // A byte equal to tag becomes zero, and subtracting one from it sets its high bit. The borrow
    // can spill into the next byte: with tag 5 and the bytes 5 and 4, the differences are 0 and 1,
    // and both get flagged.
    const std::uint64_t difference = controls ^ (kEveryByte * tag);
    return (difference - kEveryByte) & ~difference & kHighBits;
}

std::size_t byteIndex(std::uint64_t highBits) {
    // The lowest set bit belongs to the lowest slot: a flag in the third byte is bit 23, and 23 /
    // 8 gives 2. The word must not be zero, or the result would be 8, past its last byte.
    return static_cast<std::size_t>(std::countr_zero(highBits)) / 8;
}

std::uint8_t tagOf(std::uint64_t hash) {
    // The tag takes the top seven bits while the group index takes the low ones, so names that
    // share a group still tend to differ in their tags.
    return static_cast<std::uint8_t>(hash >> 57);
}

struct ControlWords {
    std::uint64_t slots0To7;
    std::uint64_t slots8To15;
};

}  // namespace

DuplicateBucket::DuplicateBucket() = default;
DuplicateBucket::~DuplicateBucket() = default;

std::uint64_t DuplicateBucket::hashOf(std::string_view foldedName) {
    const char* bytes = foldedName.data();
    const std::size_t length = foldedName.size();
    // The length goes into the hash because the loads alone can agree: "aa" and "aaa" both give
    // the word 0x616161 below.
    std::uint64_t hash = 0x9e3779b97f4a7c15ull ^ length;
    if (length <= 8) {
        // Short names in two overlapping loads (or three bytes), so no loop and no copy of
        // variable length.
        std::uint64_t word = 0;
        if (length >= 4) {
            // For "abcde" the two loads are "abcd" and "bcde"; from 4 to 8 bytes they cover the
            // whole name and never read outside it.
            word = (load32(bytes) << 32) | load32(bytes + length - 4);
        } else if (length > 0) {
            word = (std::uint64_t{static_cast<std::uint8_t>(bytes[0])} << 16) |
                   (std::uint64_t{static_cast<std::uint8_t>(bytes[length / 2])} << 8) |
                   static_cast<std::uint8_t>(bytes[length - 1]);
        }
        return mix(mix(hash ^ word, 0xa0761d6478bd642full), 0x589965cc75374cc3ull);
    }
    std::size_t at = 0;
    // The loop stops with 1 to 8 bytes left, which the final load covers. A name of 20 bytes is
    // read at 0, 8 and 12, one of 16 bytes at 0 and 8.
    for (; length - at > 8; at += 8)
        hash = mix(hash ^ load64(bytes + at), 0xe7037ed1a0b428dbull);
    // The last eight bytes, overlapping the previous word where the length is not a multiple.
    hash = mix(hash ^ load64(bytes + length - 8), 0x8ebc6af09c88c6e3ull);
    return mix(hash, 0x589965cc75374cc3ull);
}

// The hash must be hashOf(foldedName): growTable computes it afresh from the stored name, and a
// different value here would miss the record after that and count the name twice.
void DuplicateBucket::add(std::string_view foldedName, std::uint64_t hash, std::int64_t amount) {
    Group* insertGroup = nullptr;
    std::size_t insertSlot = 0;
    if (groupCount_ > 0) {
        const std::uint8_t tag = tagOf(hash);
        // The mask works as a remainder because groupCount_ is a power of two, and the probe wraps
        // round at the end. It terminates because the load limit below always leaves an empty
        // slot.
        for (std::size_t index = hash & (groupCount_ - 1);;
             index = (index + 1) & (groupCount_ - 1)) {
            Group& group = groups_[index];
            ControlWords words;
            std::memcpy(&words, group.control, sizeof words);
            for (std::uint64_t matches = bytesMatching(words.slots0To7, tag); matches != 0;
                 matches &= matches - 1) {
                const std::uint32_t reference = group.references[byteIndex(matches)];
                if (nameAt(reference) == foldedName) {
                    addToCount(reference, amount);
                    return;
                }
            }
            for (std::uint64_t matches = bytesMatching(words.slots8To15, tag); matches != 0;
                 matches &= matches - 1) {
                const std::uint32_t reference = group.references[8 + byteIndex(matches)];
                if (nameAt(reference) == foldedName) {
                    addToCount(reference, amount);
                    return;
                }
            }
            // An empty slot ends the probe: the name is new and goes there.
            const std::uint64_t empties0To7 = words.slots0To7 & kHighBits;
            const std::uint64_t empties8To11 = words.slots8To15 & kHighBitsOfSlots8To11;
            if (empties0To7 != 0 || empties8To11 != 0) {
                insertGroup = &group;
                insertSlot =
                    empties0To7 != 0 ? byteIndex(empties0To7) : 8 + byteIndex(empties8To11);
                break;
            }
        }
    }
    const std::uint32_t reference = appendRecord(foldedName);
    // The table is kept at most seven eighths full. Two groups have 24 slots and hold 21 names (21
    // * 8 = 168 = 24 * 7); the 22nd doubles them. With no table yet the test is 8 > 0, so the
    // first name always grows it and the null insertGroup is never used.
    if ((distinctNames_ + 1) * 8 > capacity() * 7) {
        growTable();  // places every record of the arena, the new one included
    } else {
        placeInSlot(*insertGroup, insertSlot, reference, hash);
    }
    ++distinctNames_;
    addToCount(reference, amount);
}

std::size_t DuplicateBucket::memoryBytes() const {
    std::size_t bytes = groupCount_ * sizeof(Group) + chunks_.capacity() * sizeof(Chunk);
    // Chunks count with their full capacity, used or not; the map of large counts is left out.
    for (const Chunk& chunk : chunks_)
        bytes += chunk.capacity;
    return bytes;
}

std::string_view DuplicateBucket::nameAt(std::uint32_t reference) const {
    const char* record = recordAt(reference) + kCountBytes;
    // Read as unsigned, because a length from 128 to 254 would turn negative in a signed char.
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
    RecordCount count = 0;
    std::memcpy(&count, recordAt(reference), kCountBytes);
    if (count == kLargeCount)
        return largeCounts_.at(reference);
    return count;
}

void DuplicateBucket::addToCount(std::uint32_t reference, std::int64_t amount) {
    const std::int64_t before = countAt(reference);
    const std::int64_t after = before + amount;
    // A count of 65534 still fits the record; 65535 is the mark itself, so from there on the map
    // holds the count. Counts only grow, so none has to move back.
    if (after < kLargeCount) {
        const auto count = static_cast<RecordCount>(after);
        std::memcpy(recordAt(reference), &count, kCountBytes);
    } else {
        std::memcpy(recordAt(reference), &kLargeCount, kCountBytes);
        largeCounts_[reference] = after;
    }
    // A name adds to the total only from its second file on, and then with all its files: going
    // from 1 to 2 adds 2, from 2 to 3 adds 1.
    duplicateFiles_ += (after >= 2 ? after : 0) - (before >= 2 ? before : 0);
}

std::uint32_t DuplicateBucket::appendRecord(std::string_view foldedName) {
    // The margin of 16 leaves room for the count and length fields, so that the size of the whole
    // record still fits 32 bits.
    if (foldedName.size() > std::numeric_limits<std::uint32_t>::max() - 16) {
        throw std::length_error("file name too long for the duplicate index");
    }
    const std::size_t size = recordSize(foldedName.size());
    // A record never spans two chunks. The tail left in the old chunk stays beyond its used mark,
    // where the walks over the arena stop.
    if (chunks_.empty() || chunks_.back().capacity - chunks_.back().used < size) {
        // A reference has 16 bits for the chunk number, which allows 65536 chunks.
        if (chunks_.size() >= (std::size_t{1} << (32 - kOffsetBits))) {
            throw std::length_error("duplicate index bucket full");
        }
        const std::uint32_t grown =
            chunks_.empty() ? kFirstChunk : std::min(chunks_.back().capacity * 2, kLargestChunk);
        // A record larger than the largest chunk gets one of exactly its size: a name of 70000
        // bytes takes 70007, at offset 0, and leaves no room behind it. Offsets therefore always
        // fit their 16 bits.
        const auto capacity = static_cast<std::uint32_t>(std::max<std::size_t>(grown, size));
        chunks_.push_back({std::make_unique_for_overwrite<char[]>(capacity), capacity, 0});
    }
    Chunk& chunk = chunks_.back();
    const std::uint32_t reference =
        referenceOf(static_cast<std::uint32_t>(chunks_.size() - 1), chunk.used);
    char* record = chunk.bytes.get() + chunk.used;
    // The chunk's memory is not initialised, and addToCount reads the old count before it adds.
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

void DuplicateBucket::placeInSlot(Group& group, std::size_t slot, std::uint32_t reference,
                                  std::uint64_t hash) {
    group.control[slot] = tagOf(hash);
    group.references[slot] = reference;
}

void DuplicateBucket::placeInTable(std::uint32_t reference, std::uint64_t hash) {
    // No names are compared, because each record in the arena is a distinct name. The caller must
    // have made sure that a slot is free, or the loop would not end.
    for (std::size_t index = hash & (groupCount_ - 1);; index = (index + 1) & (groupCount_ - 1)) {
        Group& group = groups_[index];
        ControlWords words;
        std::memcpy(&words, group.control, sizeof words);
        const std::uint64_t empties0To7 = words.slots0To7 & kHighBits;
        const std::uint64_t empties8To11 = words.slots8To15 & kHighBitsOfSlots8To11;
        if (empties0To7 != 0)
            return placeInSlot(group, byteIndex(empties0To7), reference, hash);
        if (empties8To11 != 0) {
            return placeInSlot(group, 8 + byteIndex(empties8To11), reference, hash);
        }
    }
}

void DuplicateBucket::growTable() {
    const std::size_t groupCount = groupCount_ == 0 ? 2 : groupCount_ * 2;
    // The old table is dropped first and the new one filled from the arena, so that the
    // two are never held at once.
    groups_.reset();
    groupCount_ = 0;
    groups_ = std::make_unique_for_overwrite<Group[]>(groupCount);
    groupCount_ = groupCount;
    for (std::size_t index = 0; index < groupCount; ++index) {
        // Only the control bytes are set. The references stay uninitialised, which does no harm
        // because a slot's reference is read only after its control byte has matched a tag.
        std::memset(groups_[index].control, kEmptySlot, kGroupSlots);
        std::memset(groups_[index].control + kGroupSlots, kPadding,
                    sizeof groups_[index].control - kGroupSlots);
    }
    for (std::uint32_t chunk = 0; chunk < chunks_.size(); ++chunk) {
        std::uint32_t offset = 0;
        // Records lie end to end, so the length of one gives the start of the next: "a.txt" takes
        // 2 + 1 + 5 = 8 bytes. The step has to agree with what appendRecord wrote, or the walk
        // would read names from the middle of records.
        while (offset < chunks_[chunk].used) {
            const std::uint32_t reference = referenceOf(chunk, offset);
            const std::string_view name = nameAt(reference);
            placeInTable(reference, hashOf(name));
            offset += static_cast<std::uint32_t>(recordSize(name.size()));
        }
    }
}

}  // namespace vorlent
