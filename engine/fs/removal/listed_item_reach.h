#pragma once
// A listed file or folder reached again at the moment of a change: its volume's root is
// opened, then each folder on its way relative to the one before (openat, O_NOFOLLOW |
// O_DIRECTORY), every one on the root's mount; then its name is looked at in the last folder
// without following a link. Whoever changes the disk acts on the name only through the
// descriptors held here, so that no path is resolved again.

#include <sys/stat.h>

#include <string>

#include "engine/fs/dup_dialog_file_system.h"
#include "engine/fs/folder_identity.h"
#include "engine/fs/owned_descriptor.h"

namespace vorlent {

struct ReachedItem {
    OwnedDescriptor root;    // the volume's root, as the item's way starts
    OwnedDescriptor folder;  // the folder that holds the item
    std::string name;        // the item's name in that folder
    struct stat status {};   // what the name names now, not followed
    FolderIdentity rootIdentity;
};

enum class ItemKind { kFile, kFolder };

// Reaches the item or tells why it cannot, as an error number: ENOENT when it or a folder on
// the way has gone, ELOOP or ENOTDIR when a link lies on the way, EXDEV when the way leaves the
// root's mount, EINVAL for a name that no folder can hold, EISDIR for a folder where a file was
// listed and ENOTDIR the other way round, ESTALE when the name names another file or folder
// than the one listed (device and inode; an inode of 0 in the listing checks the kind only),
// EBUSY for a folder that is a mount point.
int reachListedItem(const ListedFile& item, ItemKind kind, ReachedItem& reached);

// The same item, device and inode, as two status reads tell it.
inline bool isSameItem(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace vorlent
