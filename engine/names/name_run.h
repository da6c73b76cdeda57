#pragma once
// A run of distinct names in ascending byte order, each with a count: how the duplicate index
// keeps the names it has put aside. Sorted neighbours share their first bytes, so each name is
// stored as the length it shares with the one before it and the bytes after that.
//
// A record: one byte with the shared length in its high half and the length of the rest in
// its low half (a half of 15 says: 15 plus a varint that follows), the rest's bytes, then the
// count as a varint. Most names thus cost the bytes they do not share plus two.
//
// Records lie in blocks of at most kBlockBytes (a longer record gets a block of its own), and
// the first record of a block holds its whole name. So a reader that consumes a run frees
// the blocks it is past, and merging runs into a new one holds little more than the runs
// themselves; and a reader can begin anywhere in a run, found by the blocks' first names, so
// that parts of a run are read side by side.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlent {

class NameRun {
public:
    static constexpr std::size_t kBlockBytes = 16 * 1024;
    // A half of a record's leading byte holds lengths below this; this value says that a
    // varint with the rest follows.
    static constexpr std::size_t kHalfMark = 15;

    class Writer;
    class Reader;

    NameRun() = default;
    NameRun(NameRun&&) noexcept = default;
    NameRun& operator=(NameRun&&) noexcept = default;

    std::size_t names() const { return names_; }
    bool empty() const { return names_ == 0; }
    // The blocks, and the first of them still held: a reader that consumes the run frees the
    // blocks before the one it is in.
    std::size_t blocks() const { return blocks_.size(); }
    std::size_t firstHeldBlock() const { return freed_; }
    // The first name of a held block.
    std::string_view firstNameOf(std::size_t block) const;
    // Bytes the records take, and bytes held on the heap.
    std::size_t usedBytes() const;
    std::size_t memoryBytes() const;

private:
    // Every block has this many bytes more than its records may take, so that the rest of a
    // short name is copied out sixteen bytes at once.
    static constexpr std::size_t kSlack = 16;

    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;  // for records, without the slack
        std::size_t used = 0;
    };

    // The first held block whose first name is greater than name.
    std::size_t blockAfter(std::string_view name) const;

    std::vector<Block> blocks_;
    std::size_t freed_ = 0;
    std::size_t names_ = 0;
};

// The length of the longest beginning the two have in common, counted from a byte that the
// caller knows them to agree before.
inline std::size_t sharedLength(std::string_view a, std::string_view b, std::size_t from = 0) {
    static_assert(std::endian::native == std::endian::little);
    const std::size_t most = std::min(a.size(), b.size());
    std::size_t at = from;
    for (; at + 8 <= most; at += 8) {
        std::uint64_t left;
        std::uint64_t right;
        std::memcpy(&left, a.data() + at, sizeof left);
        std::memcpy(&right, b.data() + at, sizeof right);
        if (left != right)
            return at + static_cast<std::size_t>(std::countr_zero(left ^ right)) / 8;
    }
    while (at < most && a[at] == b[at])
        ++at;
    return at;
}

// Copies up to sixteen bytes without a call: two loads that may overlap, each within the
// bytes copied.
inline void copyFew(char* to, const char* from, std::size_t length) {
    if (length >= 8) {
        std::uint64_t first;
        std::uint64_t last;
        std::memcpy(&first, from, sizeof first);
        std::memcpy(&last, from + length - 8, sizeof last);
        std::memcpy(to, &first, sizeof first);
        std::memcpy(to + length - 8, &last, sizeof last);
    } else if (length >= 4) {
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, from, sizeof first);
        std::memcpy(&last, from + length - 4, sizeof last);
        std::memcpy(to, &first, sizeof first);
        std::memcpy(to + length - 4, &last, sizeof last);
    } else if (length > 0) {
        to[0] = from[0];
        to[length / 2] = from[length / 2];
        to[length - 1] = from[length - 1];
    }
}

// Writes a run name by name, in ascending byte order.
class NameRun::Writer {
public:
    // Blocks are cut to the bytes the run is expected to take at most (a run of a few names
    // takes a few bytes); more are taken when the expectation falls short.
    explicit Writer(std::size_t expectedBytes) : expectedLeft_(expectedBytes) {}

    // A name greater than the one before it, the length of what the two share at the
    // beginning (the callers know it without comparing them again), and its count (at least
    // 1).
    void add(std::string_view name, std::size_t shared, std::int64_t count) {
        const std::size_t rest = name.size() - shared;
        if (shared < kHalfMark && rest < kHalfMark && count < 0x80 &&
            static_cast<std::size_t>(limit_ - at_) >= rest + 2) {
            *at_++ = static_cast<char>((shared << 4) | rest);
            copyFew(at_, name.data() + shared, rest);
            at_ += rest;
            *at_++ = static_cast<char>(count);
            ++run_.names_;
        } else {
            addLong(name, shared, count);
        }
    }
    // Brings the run's figures up to the names written, so that they can be read while the
    // writing goes on.
    void settle();
    // The names written, as of the last settle().
    const NameRun& written() const { return run_; }
    NameRun finish();

private:
    void addLong(std::string_view name, std::size_t shared, std::int64_t count);
    void startBlock(std::size_t recordBytes);

    NameRun run_;
    std::size_t expectedLeft_;
    char* at_ = nullptr;  // in the last block
    char* limit_ = nullptr;
};

// Reads a run, or the part of it from one name up to another, name by name. A reader made
// with consume() frees the run's blocks as it goes, all but the one it is in and the one
// before, so that the run still holds the name the reader gave before the one in hand; once
// the reader is done, the run holds its last block only. Of a run partly consumed, only the
// part from that name on is to be read.
class NameRun::Reader {
public:
    explicit Reader(const NameRun& run);
    // The names from `from` on, and before `until` if given.
    Reader(const NameRun& run, std::string_view from, std::optional<std::string_view> until);
    static Reader consume(NameRun& run);
    Reader(Reader&&) noexcept = default;
    Reader& operator=(Reader&&) noexcept = default;

    bool done() const { return done_; }
    // The name in hand, valid until next(). Eight bytes past its end may be read too (they
    // are no part of it).
    std::string_view name() const { return {name_.get(), length_}; }
    // The length of what the name in hand shares at its beginning with the one this reader
    // gave before it (0 for its first).
    std::size_t shared() const { return shared_; }
    std::int64_t count() const { return count_; }

    void next() {
        if (at_ == end_) {
            enterNextBlock();
            return;
        }
        // Most records: both lengths in the leading byte, a count below 128.
        const auto lead = static_cast<std::uint8_t>(*at_);
        const std::size_t shared = lead >> 4;
        const std::size_t rest = lead & 0x0fu;
        if (shared == kHalfMark || rest == kHalfMark) {
            readLongRecord(false);
            return;
        }
        std::memcpy(name_.get() + shared, at_ + 1, kSlack);
        at_ += 1 + rest;
        length_ = shared + rest;
        shared_ = shared;
        const auto countByte = static_cast<std::uint8_t>(*at_);
        if (countByte < 0x80) {
            count_ = countByte;
            ++at_;
        } else {
            readLongCount();
        }
    }

private:
    // The buffer's first size takes, with sixteen bytes to spare, any name whose record has
    // both lengths in the leading byte.
    static constexpr std::size_t kFirstCapacity = 64;
    static_assert(kFirstCapacity >= kHalfMark + kSlack);

    Reader(const NameRun& run, NameRun* consumed);
    // Goes to the first name not less than that one; gives where its record begins.
    const char* seek(std::string_view name);
    void enterBlock(std::size_t block);
    void enterNextBlock();
    // A record whose name does not fit the leading byte, or the first of its block, which
    // holds the whole name: what it shares with the name before is found by comparing.
    void readLongRecord(bool firstOfBlock);
    void readLongCount();
    void finish();
    // Frees, for a consuming reader, the blocks before that one.
    void freeBefore(std::size_t block);

    const NameRun* run_;
    NameRun* consumed_;  // the same run when its blocks are freed on the way, else null
    std::size_t block_ = 0;
    const char* at_ = nullptr;
    const char* end_ = nullptr;  // of the block, or where the part read ends
    // The part read ends before the record at stopAt_ in block stopBlock_.
    std::size_t stopBlock_ = 0;
    const char* stopAt_ = nullptr;
    std::unique_ptr<char[]> name_;
    std::size_t capacity_ = 0;
    std::size_t length_ = 0;
    std::size_t shared_ = 0;
    std::int64_t count_ = 0;
    bool done_ = false;
};

}  // namespace vorlent
