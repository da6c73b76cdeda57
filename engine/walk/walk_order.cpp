#include "engine/walk/walk_order.h"

#include <algorithm>
#include <utility>

namespace vorlent {

bool comesBefore(const WalkPosition& a, const WalkPosition& b) {
    const WalkedFolder* folderA = a.folder;
    const WalkedFolder* folderB = b.folder;
    std::uint32_t entryA = a.entryIndex;
    std::uint32_t entryB = b.entryIndex;
    // Climb to the folder that holds both; the entries through which each is reached there
    // decide, as the sequential walk meets a subfolder's whole walk at its entry.
    while (folderA->depth > folderB->depth) {
        entryA = folderA->entryIndex;
        folderA = folderA->parent;
    }
    while (folderB->depth > folderA->depth) {
        entryB = folderB->entryIndex;
        folderB = folderB->parent;
    }
    while (folderA != folderB) {
        entryA = folderA->entryIndex;
        folderA = folderA->parent;
        entryB = folderB->entryIndex;
        folderB = folderB->parent;
    }
    return entryA < entryB;
}

WalkedFolder& WalkedFolderStore::make() {
    if (usedInLast_ == kBlockSize) {
        blocks_.push_back(std::make_unique<WalkedFolder[]>(kBlockSize));
        usedInLast_ = 0;
    }
    return blocks_.back()[usedInLast_++];
}

void LargestFiles::offer(const WalkPosition& position, const DirEntry& file) {
    const std::int64_t size = file.size;
    if (size < floor_)
        return;
    if (count_ == files_.size()) {
        const RankedFile& last = files_.back();
        if (!ranksBefore(size, position, last.size, last.position))
            return;
    }
    std::size_t slot = 0;
    while (slot < count_ && ranksBefore(files_[slot].size, files_[slot].position, size, position)) {
        ++slot;
    }
    spare_.size = size;
    spare_.position = position;
    spare_.name.assign(file.name);
    spare_.device = file.device;
    spare_.inode = file.inode;
    spare_.life = file.life;
    // The file takes its slot and every later one moves down; the one that stood last, when
    // the table was full, ends in the spare entry.
    const std::size_t end = std::min(count_ + 1, files_.size());
    for (std::size_t at = slot; at < end; ++at)
        std::swap(files_[at], spare_);
    count_ = end;
    if (count_ == files_.size())
        floor_ = std::max(floor_, files_.back().size);
}

}  // namespace vorlent
