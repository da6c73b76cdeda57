#pragma once
// A listed file on the machine's file system, reached again at the moment of the call by the
// guarded way of listed_entry_reach.h. When a folder on the way is a link now, or gone, or on
// another device or mount, or the name names another file than the one listed (another
// device, inode or life of the inode), nothing is read, changed or removed.

#include <cstdint>

#include "engine/fs/dup_dialog_file_system.h"

namespace vorlent {

// The file's attributes as a listing gives them; -1 when it cannot be reached.
std::int64_t linuxListedFileAttributes(const ListedFile& file);
// Gives the owner write permission, to exactly that file and only when it has no other name
// (a link has no permission of its own and is left as it is, and so is a file with other
// names); false when it cannot be reached or the permission cannot be changed. A life told by
// the status-change time is read again from the file after the change.
bool linuxClearListedFileAttributes(ListedFile& file);
// Removes exactly that name (unlinkat without AT_REMOVEDIR); 0 or an error number as
// reachListedEntry gives it (EISDIR for a folder, ESTALE when the name names another file).
int linuxDeleteListedFile(const ListedFile& file);

}  // namespace vorlent
