/*
 * Packs sorted names into records and rebuilds them one at a time. The writer appends at a raw
 * position in the last block, whose used count catches up only when another block starts or the
 * run is settled or finished; readers and size figures depend on that count. A reader builds each
 * name in its own buffer on top of the previous one, so it can begin decoding only at a block's
 * start: seeking picks a block by binary search, then steps through records. A consuming reader
 * also moves the run's freed mark, where later searches and readers begin.
 */
#include "engine/names/name_run.h"

#include <bit>
#include <cstring>
#include <utility>

namespace vorlent {

namespace {

// The smallest block taken when a writer's expectation has fallen short.
constexpr std::size_t kSmallestBlock = 1024;

// Seven bits fit a byte, rounded up, and the | 1 makes 0 take one byte. 127 has 7 bits and gives
// 13 / 7 = 1; 128 has 8 and gives 14 / 7 = 2.
std::size_t varintBytes(std::uint64_t value) {
    return static_cast<std::size_t>(std::bit_width(value | 1) + 6) / 7;
}

// The bytes of the varint that follows the leading byte for a length, if any.
std::size_t lengthBytes(std::size_t length) {
    // A length of exactly 15 still costs one byte, a varint of 0, because a half of 15 always
    // announces one.
    return length < NameRun::kHalfMark ? 0 : varintBytes(length - NameRun::kHalfMark);
}

// Low seven bits go first, with the top bit set on all bytes but the last: 300 becomes 0xAC, 0x02.
char* writeVarint(char* at, std::uint64_t value) {
    while (value >= 0x80) {
        *at++ = static_cast<char>(value | 0x80);
        value >>= 7;
    }
    *at++ = static_cast<char>(value);
    return at;
}

std::uint64_t readVarint(const char*& at) {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<std::uint8_t>(*at++);
        value |= std::uint64_t{byte & 0x7fu} << shift;
        if (byte < 0x80)
            return value;
    }
}

}  // namespace

std::string_view NameRun::firstNameOf(std::size_t block) const {
    // A block's first record shares nothing: its leading byte's high half is 0.
    const char* at = blocks_[block].bytes.get();
    std::size_t length = static_cast<std::uint8_t>(*at++) & 0x0fu;
    if (length == kHalfMark)
        length += readVarint(at);
    return {at, length};
}

std::size_t NameRun::blockAfter(std::string_view name) const {
    // Blocks below freed_ have no bytes left to read a first name from.
    std::size_t low = freed_;
    std::size_t high = blocks_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (firstNameOf(middle) <= name)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::size_t NameRun::usedBytes() const {
    std::size_t bytes = 0;
    for (const Block& block : blocks_)
        bytes += block.used;
    return bytes;
}

std::size_t NameRun::memoryBytes() const {
    std::size_t bytes = blocks_.capacity() * sizeof(Block);
    for (const Block& block : blocks_)
        bytes += block.bytes ? block.capacity + kSlack : 0;
    return bytes;
}

void NameRun::Writer::addLong(std::string_view name, std::size_t shared, std::int64_t count) {
    const auto countValue = static_cast<std::uint64_t>(count);
    std::size_t rest = name.size() - shared;
    std::size_t bytes =
        1 + lengthBytes(shared) + lengthBytes(rest) + rest + varintBytes(countValue);
    // Before the first block both pointers are null, so no room is left and the first record opens
    // a block here too.
    if (static_cast<std::size_t>(limit_ - at_) < bytes) {
        // A block begins with a whole name.
        shared = 0;
        rest = name.size();
        bytes = 1 + lengthBytes(rest) + rest + varintBytes(countValue);
        startBlock(bytes);
    }
    *at_++ = static_cast<char>((std::min(shared, kHalfMark) << 4) | std::min(rest, kHalfMark));
    if (shared >= kHalfMark)
        at_ = writeVarint(at_, shared - kHalfMark);
    if (rest >= kHalfMark)
        at_ = writeVarint(at_, rest - kHalfMark);
    std::memcpy(at_, name.data() + shared, rest);
    at_ = writeVarint(at_ + rest, countValue);
    ++run_.names_;
}

void NameRun::Writer::startBlock(std::size_t recordBytes) {
    std::vector<Block>& blocks = run_.blocks_;
    if (!blocks.empty()) {
        blocks.back().used = static_cast<std::size_t>(at_ - blocks.back().bytes.get());
        // The min keeps the unsigned subtraction from wrapping once more was written than
        // expected.
        expectedLeft_ -= std::min(expectedLeft_, blocks.back().used);
    }
    const std::size_t capacity =
        std::max(std::clamp(expectedLeft_, kSmallestBlock, kBlockBytes), recordBytes);
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity + kSlack);
    // A reader's sixteen-byte copy near the block's end may reach into the slack, which no record
    // fills.
    std::memset(bytes.get() + capacity, 0, kSlack);
    at_ = bytes.get();
    limit_ = at_ + capacity;
    blocks.push_back({std::move(bytes), capacity, 0});
}

void NameRun::Writer::settle() {
    if (!run_.blocks_.empty())
        run_.blocks_.back().used = static_cast<std::size_t>(at_ - run_.blocks_.back().bytes.get());
}

NameRun NameRun::Writer::finish() {
    settle();
    at_ = limit_ = nullptr;
    return std::move(run_);
}

NameRun::Reader::Reader(const NameRun& run) : Reader(run, nullptr) {}

NameRun::Reader NameRun::Reader::consume(NameRun& run) {
    return Reader(run, &run);
}

NameRun::Reader::Reader(const NameRun& run, NameRun* consumed)
    : run_(&run),
      consumed_(consumed),
      name_(std::make_unique_for_overwrite<char[]>(kFirstCapacity)),
      capacity_(kFirstCapacity) {
    if (run.blocks_.empty()) {
        finish();
        return;
    }
    // The stop must be set before enterBlock, which checks against it.
    stopBlock_ = run.blocks_.size() - 1;
    stopAt_ = run.blocks_.back().bytes.get() + run.blocks_.back().used;
    enterBlock(run.freed_);
}

NameRun::Reader::Reader(const NameRun& run, std::string_view from,
                        std::optional<std::string_view> until)
    : Reader(run, nullptr) {
    if (done_)
        return;
    if (until) {
        Reader probe(run);
        // When no name reaches until, seek gives null and the stop stays at the run's end.
        if (const char* stop = probe.seek(*until)) {
            stopBlock_ = probe.block_;
            stopAt_ = stop;
        }
    }
    seek(from);
    // Seeking compared this name with one that was skipped, which the caller never saw.
    shared_ = 0;
}

const char* NameRun::Reader::seek(std::string_view name) {
    const std::size_t after = run_->blockAfter(name);
    // The block before the first greater one is the last that can begin at or before name. If all
    // held blocks begin after it, the first held name is the answer.
    enterBlock(after == run_->freed_ ? after : after - 1);
    const char* start = done_ ? nullptr : run_->blocks_[block_].bytes.get();
    while (!done_ && this->name() < name) {
        const std::size_t block = block_;
        // at_ is already past the record in hand, so it marks the next one, unless next() crosses
        // into another block.
        start = at_;
        next();
        if (block_ != block)
            start = run_->blocks_[block_].bytes.get();
    }
    return done_ ? nullptr : start;
}

void NameRun::Reader::enterBlock(std::size_t block) {
    if (block > stopBlock_ || block >= run_->blocks_.size()) {
        finish();
        return;
    }
    block_ = block;
    const Block& entered = run_->blocks_[block];
    at_ = entered.bytes.get();
    end_ = block == stopBlock_ ? stopAt_ : at_ + entered.used;
    // Happens when the stop is the block's very first record: nothing of this block is to be read.
    if (at_ == end_) {
        finish();
        return;
    }
    readLongRecord(true);
}

void NameRun::Reader::enterNextBlock() {
    // block_ is still the block just read, so that one stays: going from block 3 to 4 frees up to
    // block 2.
    freeBefore(block_);
    enterBlock(block_ + 1);
}

void NameRun::Reader::freeBefore(std::size_t block) {
    if (consumed_ == nullptr)
        return;
    for (; consumed_->freed_ < block; ++consumed_->freed_)
        consumed_->blocks_[consumed_->freed_].bytes.reset();
}

void NameRun::Reader::readLongRecord(bool firstOfBlock) {
    const auto lead = static_cast<std::uint8_t>(*at_++);
    std::size_t shared = lead >> 4;
    if (shared == kHalfMark)
        shared += readVarint(at_);
    std::size_t rest = lead & 0x0fu;
    if (rest == kHalfMark)
        rest += readVarint(at_);
    if (shared + rest + kSlack > capacity_) {
        // The name before stays, for its shared bytes or to be compared.
        const std::size_t capacity = std::max(shared + rest + kSlack, 2 * capacity_);
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        std::memcpy(grown.get(), name_.get(), length_);
        name_ = std::move(grown);
        capacity_ = capacity;
    }
    // Must come before the copy below, which overwrites the previous name that a block's first
    // name is compared with.
    shared_ = firstOfBlock ? sharedLength(name(), {at_, rest}) : shared;
    std::memcpy(name_.get() + shared, at_, rest);
    at_ += rest;
    length_ = shared + rest;
    readLongCount();
}

void NameRun::Reader::readLongCount() {
    count_ = static_cast<std::int64_t>(readVarint(at_));
}

void NameRun::Reader::finish() {
    done_ = true;
    freeBefore(block_);
}

}  // namespace vorlent
