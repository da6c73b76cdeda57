#pragma once
// A set of inode numbers: the files with several links that a walk has already counted. Open
// addressing in one flat array, so adding an inode allocates nothing but the array's rare
// growth, and a lookup touches one cache line.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlent {

class InodeSet {
public:
    // Adds the inode; true when it was not in the set before.
    bool insert(std::uint64_t inode) {
        if (inode == kEmpty) {
            const bool fresh = !holdsEmptyKey_;
            holdsEmptyKey_ = true;
            return fresh;
        }
        if ((size_ + 1) * 2 > slots_.size())
            grow();
        const bool fresh = place(inode);
        if (fresh)
            ++size_;
        return fresh;
    }

    bool contains(std::uint64_t inode) const {
        if (inode == kEmpty)
            return holdsEmptyKey_;
        if (slots_.empty())
            return false;
        for (std::size_t slot = slotOf(inode);; slot = (slot + 1) & mask()) {
            if (slots_[slot] == inode)
                return true;
            if (slots_[slot] == kEmpty)
                return false;
        }
    }

    std::size_t size() const { return size_ + (holdsEmptyKey_ ? 1 : 0); }

    void clear() {
        slots_.clear();
        slots_.shrink_to_fit();
        size_ = 0;
        holdsEmptyKey_ = false;
    }

private:
    static constexpr std::uint64_t kEmpty = 0;

    std::size_t mask() const { return slots_.size() - 1; }
    // Fibonacci hashing: inode numbers come in runs, the multiplication spreads them.
    std::size_t slotOf(std::uint64_t inode) const {
        return static_cast<std::size_t>((inode * 0x9E3779B97F4A7C15ULL) >> shift_);
    }

    bool place(std::uint64_t inode) {
        for (std::size_t slot = slotOf(inode);; slot = (slot + 1) & mask()) {
            if (slots_[slot] == inode)
                return false;
            if (slots_[slot] == kEmpty) {
                slots_[slot] = inode;
                return true;
            }
        }
    }

    void grow() {
        std::vector<std::uint64_t> old = std::move(slots_);
        const std::size_t capacity = old.empty() ? 64 : old.size() * 2;
        slots_.assign(capacity, kEmpty);
        shift_ = 64;
        for (std::size_t c = capacity; c > 1; c >>= 1)
            --shift_;
        for (std::uint64_t inode : old) {
            if (inode != kEmpty)
                place(inode);
        }
    }

    std::vector<std::uint64_t> slots_;
    std::size_t size_ = 0;  // inodes in slots_
    int shift_ = 64;
    bool holdsEmptyKey_ = false;
};

}  // namespace vorlent
