#pragma once
// A file or folder of the scanned tree found again by its names, read only, before a change:
// its volume's root is opened, then each folder on its way relative to the one before
// (openat, O_NOFOLLOW | O_DIRECTORY), every one on the root's mount; then its name is looked
// at in the last folder without following a link, and checked against the device and inode
// the scan listed. This read-only look tells a mount point and the scan's figures; the change
// itself acts on what the one guarded way to the disk (listed_entry_reach.h) then reaches
// again with the whole identity listed, the inode's life included.

#include <sys/stat.h>

#include <string>

#include "engine/fs/dup_dialog_file_system.h"
#include "engine/fs/folder_identity.h"
#include "engine/fs/owned_descriptor.h"

namespace vorlent {

struct ReachedItem {
    OwnedDescriptor folder;       // the folder that holds the item
    std::string name;             // the item's name in that folder
    struct stat status {};        // what the name names now, not followed
    FolderIdentity rootIdentity;  // the volume's root, where the way starts
};

enum class ItemKind { kFile, kFolder };

// Reaches the item or tells why it cannot, as an error number: ENOENT when it or a folder on
// the way has gone, ELOOP or ENOTDIR when a link lies on the way, EXDEV when the way leaves the
// root's mount, EINVAL for a name that no folder can hold, EISDIR for a folder where a file was
// listed and ENOTDIR the other way round, ESTALE when the name names another file or folder
// than the one listed (device and inode; an inode of 0 in the listing checks the kind only),
// EBUSY for a folder that is a mount point.
int reachListedItem(const ListedEntry& item, ItemKind kind, ReachedItem& reached);

// The same item, device and inode, as two status reads tell it.
inline bool isSameItem(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace vorlent
