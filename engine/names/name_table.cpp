#include "engine/names/name_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace vorlent {

namespace {

static_assert(NameTable::kMostNames < (1u << 16), "an entry's number fits a slot's low half");
static_assert(NameTable::kMostNames * NameTable::kBytesPerName < (std::size_t{1} << 31));

constexpr std::uint32_t kEntryBits = 0xffffu;

std::uint64_t load64(const char* bytes) {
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

// The name's eight bytes from that offset as a number, big-endian, zero after the name's end:
// names in the order of these numbers are in byte order as far as the numbers go.
std::uint64_t eightBytesOf(std::string_view name, std::size_t offset) {
    static_assert(std::endian::native == std::endian::little);
    if (offset + 8 <= name.size())
        return __builtin_bswap64(load64(name.data() + offset));
    char bytes[8] = {};
    if (offset < name.size())
        copyFew(bytes, name.data() + offset, name.size() - offset);
    return __builtin_bswap64(load64(bytes));
}

// Groups this small are ordered by comparing whole names.
constexpr std::size_t kFewToCompare = 16;
// Names alike this far are compared whole.
constexpr std::size_t kLongestNumbered = 256;

// Sorts the keys by their numbers, eleven bits at a time from the lowest to the highest, each
// a stable distribution by those bits; the digits are counted in one pass, and a digit that
// all keys have alike is passed over.
void sortByNumber(std::vector<NameTable::SortKey>& keys) {
    constexpr int kDigitBits = 11;
    constexpr int kDigits = (64 + kDigitBits - 1) / kDigitBits;
    constexpr std::uint64_t kDigitMask = (std::uint64_t{1} << kDigitBits) - 1;
    std::vector<std::array<std::uint32_t, kDigitMask + 1>> counts(kDigits);
    static_assert(kDigits == 6);
    for (const NameTable::SortKey& key : keys) {
        const std::uint64_t number = key.eightBytes;
        ++counts[0][number & kDigitMask];
        ++counts[1][(number >> kDigitBits) & kDigitMask];
        ++counts[2][(number >> (2 * kDigitBits)) & kDigitMask];
        ++counts[3][(number >> (3 * kDigitBits)) & kDigitMask];
        ++counts[4][(number >> (4 * kDigitBits)) & kDigitMask];
        ++counts[5][number >> (5 * kDigitBits)];
    }
    std::vector<NameTable::SortKey> distributed(keys.size());
    for (int digit = 0; digit < kDigits; ++digit) {
        const int shift = kDigitBits * digit;
        std::array<std::uint32_t, kDigitMask + 1>& starts = counts[digit];
        if (keys.empty() || starts[(keys.front().eightBytes >> shift) & kDigitMask] == keys.size())
            continue;
        std::uint32_t start = 0;
        for (std::uint32_t& count : starts)
            start += std::exchange(count, start);
        for (const NameTable::SortKey& key : keys)
            distributed[starts[(key.eightBytes >> shift) & kDigitMask]++] = key;
        keys.swap(distributed);
    }
}

std::uint32_t tagOf(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 48) << 16;
}

}  // namespace

std::uint64_t NameTable::hashOf(std::string_view name) {
    const char* bytes = name.data();
    const std::size_t length = name.size();
    std::uint64_t hash = 0x9e3779b97f4a7c15ull ^ length;
    if (length <= 8) {
        // Short names in two overlapping loads (or three bytes), so no loop and no copy of
        // variable length.
        std::uint64_t word = 0;
        if (length >= 4) {
            word = (load32(bytes) << 32) | load32(bytes + length - 4);
        } else if (length > 0) {
            word = (std::uint64_t{static_cast<std::uint8_t>(bytes[0])} << 16) |
                   (std::uint64_t{static_cast<std::uint8_t>(bytes[length / 2])} << 8) |
                   static_cast<std::uint8_t>(bytes[length - 1]);
        }
        return mix(mix(hash ^ word, 0xa0761d6478bd642full), 0x589965cc75374cc3ull);
    }
    std::size_t at = 0;
    for (; length - at > 8; at += 8)
        hash = mix(hash ^ load64(bytes + at), 0xe7037ed1a0b428dbull);
    // The last eight bytes, overlapping the previous word where the length is not a multiple.
    hash = mix(hash ^ load64(bytes + length - 8), 0x8ebc6af09c88c6e3ull);
    return mix(hash, 0x589965cc75374cc3ull);
}

NameTable::NameTable(std::size_t mostNames) {
    clear(mostNames);
}

void NameTable::add(std::string_view name, std::int64_t amount) {
    const std::uint64_t hash = hashOf(name);
    const std::uint32_t tag = tagOf(hash);
    const std::size_t mask = slots_.size() - 1;
    std::size_t index = hash & mask;
    for (;; index = (index + 1) & mask) {
        const std::uint32_t slot = slots_[index];
        if (slot == 0)
            break;
        if ((slot & ~kEntryBits) != tag)
            continue;
        Entry& entry = entries_[(slot & kEntryBits) - 1];
        if (nameOf(entry) == name) {
            entry.count += amount;
            return;
        }
    }
    if (name.size() > std::numeric_limits<std::uint32_t>::max() - bytesUsed_)
        throw std::length_error("file name too long for the duplicate index");
    entries_.push_back(
        {static_cast<std::uint32_t>(bytesUsed_), static_cast<std::uint32_t>(name.size()), amount});
    appendBytes(name);
    slots_[index] = tag | static_cast<std::uint32_t>(entries_.size());
}

void NameTable::appendBytes(std::string_view name) {
    if (bytesHeld_ - bytesUsed_ < name.size()) {
        const std::size_t held = std::max(bytesUsed_ + name.size(), 2 * bytesHeld_);
        auto grown = std::make_unique_for_overwrite<char[]>(held);
        std::memcpy(grown.get(), bytes_.get(), bytesUsed_);
        bytes_ = std::move(grown);
        bytesHeld_ = held;
    }
    if (name.size() <= 16)
        copyFew(bytes_.get() + bytesUsed_, name.data(), name.size());
    else
        std::memcpy(bytes_.get() + bytesUsed_, name.data(), name.size());
    bytesUsed_ += name.size();
}

NameRun NameTable::sortedRun() const {
    std::vector<SortKey> keys(entries_.size());
    for (std::uint32_t number = 0; number < keys.size(); ++number)
        keys[number] = {eightBytesOf(nameOf(entries_[number]), 0), number};
    sortByNumber(keys);
    sortAlikeGroups(keys, 0);
    // Most records take the bytes of their names and three more, often less: what the names
    // share pays for the few that take more.
    NameRun::Writer writer(bytesUsed_ + 3 * entries_.size());
    std::string_view previous;
    for (const SortKey& key : keys) {
        const Entry& entry = entries_[key.number];
        const std::string_view name = nameOf(entry);
        writer.add(name, sharedLength(previous, name), entry.count);
        previous = name;
    }
    return writer.finish();
}

void NameTable::sortAlikeGroups(std::span<SortKey> keys, std::size_t offset) const {
    for (auto first = keys.begin(); first != keys.end();) {
        const auto last = std::find_if(first + 1, keys.end(), [first](const SortKey& key) {
            return key.eightBytes != first->eightBytes;
        });
        if (last - first > 1)
            sortAlike({first, last}, offset + 8);
        first = last;
    }
}

void NameTable::sortAlike(std::span<SortKey> keys, std::size_t offset) const {
    // Few names, or names alike far beyond any a file system gives, are compared whole.
    if (keys.size() <= kFewToCompare || offset >= kLongestNumbered) {
        std::sort(keys.begin(), keys.end(), [this](const SortKey& left, const SortKey& right) {
            return nameOf(entries_[left.number]) < nameOf(entries_[right.number]);
        });
        return;
    }
    bool goOn = false;
    for (SortKey& key : keys) {
        const std::string_view name = nameOf(entries_[key.number]);
        key.eightBytes = eightBytesOf(name, offset);
        goOn = goOn || name.size() > offset + 8;
    }
    if (!goOn) {
        // Alike but for zero bytes where the shorter ones end.
        std::sort(keys.begin(), keys.end(), [this](const SortKey& left, const SortKey& right) {
            if (left.eightBytes != right.eightBytes)
                return left.eightBytes < right.eightBytes;
            return entries_[left.number].length < entries_[right.number].length;
        });
        return;
    }
    std::sort(keys.begin(), keys.end(), [](const SortKey& left, const SortKey& right) {
        return left.eightBytes < right.eightBytes;
    });
    sortAlikeGroups(keys, offset);
}

void NameTable::clear(std::size_t mostNames) {
    entries_.clear();
    bytesUsed_ = 0;
    const std::size_t most = std::clamp<std::size_t>(mostNames, 1, kMostNames);
    if (most == mostNames_) {
        std::fill(slots_.begin(), slots_.end(), 0);
        return;
    }
    mostNames_ = most;
    entries_ = std::vector<Entry>();
    entries_.reserve(mostNames_);
    slots_ = std::vector<std::uint32_t>(std::bit_ceil(2 * mostNames_), 0);
    // Most names are short: the bytes grow, when they must, up to what the table takes.
    bytesHeld_ = mostNames_ * kBytesPerName / 2;
    bytes_ = std::make_unique_for_overwrite<char[]>(bytesHeld_);
}

std::size_t NameTable::memoryBytes() const {
    return entries_.capacity() * sizeof(Entry) + bytesHeld_ +
           slots_.capacity() * sizeof(std::uint32_t);
}

}  // namespace vorlent
