#pragma once
// Depth-first order for a walk that lists folders on several threads. The sequential walk
// meets the entries of a folder in listing order and walks each subfolder where it stands;
// a walk on several threads meets them in any order, so every folder remembers where it
// stands in its parent's listing, and any two entries can be put in the order in which the
// sequential walk meets them. The twenty largest files and the first of several hard links
// are chosen by that order, so the result does not depend on the threads' timing.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fs/file_system.h"
#include "engine/scan_model.h"

namespace vorlent {

// A folder of the walk: its node, its place in its parent's listing, and how many parts of its
// walk are still under way. Never moves while the walk runs.
struct WalkedFolder {
    FolderNode* node = nullptr;
    WalkedFolder* parent = nullptr;  // none for the walk's top folder
    std::uint32_t depth = 0;         // 0 for the walk's top folder
    std::uint32_t entryIndex = 0;    // its entry's place in the parent's listing, "." is 0
    // The subfolders not yet done, less those its listing has not yet counted in; 0 once
    // the listing and every subfolder are done (see WalkThread).
    std::atomic<std::int32_t> pending{0};
    bool reorderChildren = false;  // the hard links' late bytes changed a child's total
};
// One per folder of the walk, kept to its end: small.
static_assert(sizeof(WalkedFolder) <= 32);

// The place of an entry: its folder and its place in the folder's listing.
struct WalkPosition {
    WalkedFolder* folder = nullptr;
    std::uint32_t entryIndex = 0;
};

// True when the sequential walk meets a before b (two different entries of one walk).
bool comesBefore(const WalkPosition& a, const WalkPosition& b);

// The folders of one thread's part of a walk, in blocks, so that none ever moves.
class WalkedFolderStore {
public:
    WalkedFolder& make();
    template <typename Visit>
    void forEach(Visit&& visit) {
        for (std::size_t block = 0; block < blocks_.size(); ++block) {
            const std::size_t used = block + 1 == blocks_.size() ? usedInLast_ : kBlockSize;
            for (std::size_t at = 0; at < used; ++at)
                visit(blocks_[block][at]);
        }
    }

private:
    // Small, so that the last block of each of as many as 64 threads holds little unused room.
    static constexpr std::size_t kBlockSize = 256;
    std::vector<std::unique_ptr<WalkedFolder[]>> blocks_;
    std::size_t usedInLast_ = kBlockSize;
};

// A file that may stand in the Top 20 table.
struct RankedFile {
    std::int64_t size = -1;
    WalkPosition position;
    std::string name;
    // Which file it is (its mount is the drive's).
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    InodeLife life = {};
};

// True when a stands before b in the table: the larger first, of equal sizes the one the
// sequential walk meets later.
inline bool ranksBefore(std::int64_t sizeA, const WalkPosition& positionA, std::int64_t sizeB,
                        const WalkPosition& positionB) {
    if (sizeA != sizeB)
        return sizeA > sizeB;
    return comesBefore(positionB, positionA);
}

// The twenty largest files that one thread met, in table order. The table of the whole walk
// is formed from these: whatever stands in it stands in the part of the thread that met it.
class LargestFiles {
public:
    // Sizes below this cannot enter (the table is full of larger or equal files, or the walk's
    // table was, before it began).
    std::int64_t floor() const { return floor_; }
    void setFloor(std::int64_t floor) { floor_ = floor; }

    // Offers a file as listed; the name is copied only when it enters.
    void offer(const WalkPosition& position, const DirEntry& file);

    std::size_t size() const { return count_; }
    const RankedFile& operator[](std::size_t slot) const { return files_[slot]; }

private:
    std::array<RankedFile, kTopFileSlots> files_;
    std::size_t count_ = 0;
    RankedFile spare_;  // its buffers are reused by the next file that enters
    std::int64_t floor_ = -1;
};

}  // namespace vorlent
