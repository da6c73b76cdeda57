#pragma once
// Sets of files by their identity, for the files with several links that a walk has already
// counted. A file is one device and inode pair: the inode number alone is not unique, since
// the layers of an overlay are devices of their own and number their inodes each from 1.
//
// InodeSet holds the inode numbers of one device, by open addressing in one flat array, so
// adding an inode allocates nothing but the array's rare growth, and a lookup touches one
// cache line. FileSet keeps one InodeSet per device; a walk meets one device, or the few
// layers of an overlay.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vorlent {

// The identity of a file.
struct FileKey {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileKey&) const = default;
};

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

class FileSet {
public:
    // Adds the file; true when it was not in the set before.
    bool insert(const FileKey& key) { return inodesOf(key.device).insert(key.inode); }

    bool contains(const FileKey& key) const {
        for (const auto& [device, inodes] : devices_) {
            if (device == key.device)
                return inodes.contains(key.inode);
        }
        return false;
    }

    std::size_t size() const {
        std::size_t files = 0;
        for (const auto& device : devices_)
            files += device.second.size();
        return files;
    }

private:
    InodeSet& inodesOf(std::uint64_t device) {
        // The files of one folder mostly lie on one device: the last one is looked at first.
        if (last_ < devices_.size() && devices_[last_].first == device)
            return devices_[last_].second;
        for (last_ = 0; last_ < devices_.size(); ++last_) {
            if (devices_[last_].first == device)
                return devices_[last_].second;
        }
        devices_.emplace_back(device, InodeSet());
        return devices_.back().second;
    }

    std::vector<std::pair<std::uint64_t, InodeSet>> devices_;
    std::size_t last_ = 0;
};

}  // namespace vorlent
