#pragma once
// What the windows' "Move to Trash" and "Delete..." need of the file system: an item that
// the scan listed, moved to the Trash or deleted, reached again at the moment of the call by
// its names from the volume's root (never a path text made for display), one folder at a
// time, no link followed, never off the volume, and acted on only while it still is what the
// scan listed. Otherwise nothing is touched and the outcome tells why.

#include <cstdint>
#include <string>

#include "engine/fs/dup_dialog_file_system.h"
#include "engine/fs/removal/linux_folder_removal.h"
#include "engine/fs/removal/listed_item_reach.h"
#include "engine/fs/trash/linux_trash.h"

namespace vorlent {

// A file or folder as the scan (or the listing of a folder's files) listed it.
struct ListedItem {
    // Its names from the volume's root and what it was when listed: device, inode, mount
    // and the life of the inode.
    ListedEntry way;
    ItemKind kind = ItemKind::kFile;
    // A file: its apparent size as listed; -1 when not known.
    std::int64_t size = -1;
    // A folder: the entries directly in it as the scan counted them (files of every kind,
    // subfolders); -1 when not known.
    std::int64_t files = -1;
    std::int64_t folders = -1;
};

// ESTALE when the item reached is not what was listed: another file or folder in its place
// (another inode, or another life of the same inode), a file of another size, a folder holding
// other numbers of files or subfolders directly.
inline constexpr int kChangedSinceScan = ESTALE;

class CleanUpFileSystem {
public:
    virtual ~CleanUpFileSystem() = default;

    virtual TrashOutcome moveToTrash(const ListedItem& item) = 0;
    // Removes the name of a file (a link itself, never its target); 0 or an error number.
    virtual int deleteFile(const ListedItem& file) = 0;
    virtual FolderRemoval deleteFolder(const ListedItem& folder) = 0;
    // False for a volume whose files are not on this machine (the tree of a scan read from an
    // export file): nothing there is offered to be moved or deleted.
    virtual bool changesIn(const std::string& /*volumeRoot*/) const { return true; }
};

}  // namespace vorlent
