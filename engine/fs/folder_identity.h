#pragma once
// Which folder a descriptor is open on, and whether it lies on the mount of a listing tree's
// root: a tree lists one volume, so a folder on another device, or one that another mount
// shows (a bind mount of the tree's own file system included), is not entered.

#include <sys/types.h>

#include <cstdint>
#include <optional>

#include "engine/fs/listed_entry.h"

namespace vorlent {

struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    // The mount the folder was reached through, where the system tells it (statx).
    std::optional<std::uint64_t> mount;
    // Which life of the inode (inode_life.h): a folder made anew in the place of one removed
    // may get its inode number at once.
    InodeLife life = {};
};

// The identity of the folder open at that descriptor; nothing when it cannot be read.
std::optional<FolderIdentity> identifyFolder(int fd);

// The mount of a tree's root, which every folder of the tree lies on.
class TreeMount {
public:
    explicit TreeMount(const FolderIdentity& root) : device_(root.device), mount_(root.mount) {}

    // Same device, and the same mount where both are known.
    bool holds(const FolderIdentity& folder) const {
        return folder.device == device_ && (!mount_ || !folder.mount || *folder.mount == *mount_);
    }

private:
    dev_t device_;
    std::optional<std::uint64_t> mount_;
};

}  // namespace vorlent
