#pragma once
// Deleting a listed folder with everything in it, on the machine: the folder is reached again
// from its volume's root (listed_item_reach.h), then walked relative to open descriptors,
// depth first with an explicit stack. A link is removed as a name of its own and never
// followed; a folder on another mount (a mount point inside, a bind mount of the volume
// itself included) is never entered and stays, and so do the folders above it; each folder
// entered is checked to be the very one its name named a moment before (device and inode).
// What cannot be removed stays and is counted; the rest goes.

#include <cstdint>

#include "engine/fs/removal/listed_item_reach.h"

namespace vorlent {

struct FolderRemoval {
    // 0 when the folder was reached and walked; else why it was not, and nothing was removed.
    int error = 0;
    std::int64_t filesRemoved = 0;    // names other than folders: files, links, special files
    std::int64_t bytesRemoved = 0;    // their apparent sizes
    std::int64_t foldersRemoved = 0;  // the listed folder included when it went too
    std::int64_t filesLeft = 0;       // names that could not be removed
    std::int64_t foldersLeft = 0;     // folders that stay: not empty, not readable, mounts
    // The first error met on something that stayed.
    int firstLeftError = 0;

    bool removedAll() const { return error == 0 && filesLeft == 0 && foldersLeft == 0; }
};

// Deletes the folder reached (listed_item_reach.h, ItemKind::kFolder) and all in it.
FolderRemoval removeReachedFolder(ReachedItem& folder);

}  // namespace vorlent
