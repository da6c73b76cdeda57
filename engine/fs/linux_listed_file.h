#pragma once
// A listed file on the machine's file system, reached again at the moment of the call: its
// volume's root is opened, then each folder on its way relative to the one before (openat,
// O_NOFOLLOW | O_DIRECTORY, on the root's device), then its name is looked at in the last
// folder without following a link (fstatat, AT_SYMLINK_NOFOLLOW). When a folder on the way is
// a link now, or gone, or on another volume, or the name names another file than the one
// listed (another device or inode), nothing is read, changed or removed.

#include <cstdint>

#include "engine/fs/dup_dialog_file_system.h"

namespace vorlent {

// The file's attributes as a listing gives them; -1 when it cannot be reached.
std::int64_t linuxListedFileAttributes(const ListedFile& file);
// Gives the owner write permission, to exactly that file (a link has none of its own and is
// left as it is); false when it cannot be reached or the permission cannot be changed.
bool linuxClearListedFileAttributes(const ListedFile& file);
// Removes exactly that name (unlinkat without AT_REMOVEDIR); 0 or an error number: ENOENT when
// it has gone, ELOOP or ENOTDIR when a link now lies on the way, EXDEV when the way leaves the
// volume, EISDIR for a folder, ESTALE when the name names another file now.
int linuxDeleteListedFile(const ListedFile& file);

}  // namespace vorlent
