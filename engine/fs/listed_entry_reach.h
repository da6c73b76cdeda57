#pragma once
// The one guarded way back to a listed entry, for everything that changes the disk: the
// entry's volume root is opened, then each folder on its way relative to the one before
// (openat, O_NOFOLLOW | O_DIRECTORY), and every folder, the root's included, must lie on the
// device and mount the entry was listed on (the walk's rule of folder_identity.h: a bind
// mount of the same file system counts as another mount). Its last name is then looked at in
// the last folder without following a link, and must name the very entry listed: a folder
// or not as listed, on the same mount, the same device and inode, and the same life of the
// inode. Nothing is followed, nothing is left open but the folder handed back.
//
// The caller acts at once on the name in the folder handed back (unlinkat, renameat, an
// O_PATH open): the folder cannot change under it, and the name was checked a moment ago.

#include <string>

#include "engine/fs/entry_status.h"
#include "engine/fs/listed_entry.h"
#include "engine/fs/owned_descriptor.h"

namespace vorlent {

struct ReachedEntry {
    OwnedDescriptor folder;  // the folder that holds the entry, open O_RDONLY | O_DIRECTORY
    std::string name;        // the entry's name in it, a checked entry name
    EntryStatus status;      // what the name names: the entry listed
};

// 0 with the entry reached; else an error number and nothing reached: EINVAL for names that
// are no entry names, ENOENT when something on the way or the entry has gone, ELOOP or
// ENOTDIR when a link or a file now lies on the way, EXDEV when the way or the entry is on
// another device or mount than listed, EISDIR for a folder where a file was listed (ENOTDIR
// the other way round), ESTALE when the name names another file or another life of its inode.
int reachListedEntry(const ListedEntry& entry, ReachedEntry& reached);

}  // namespace vorlent
