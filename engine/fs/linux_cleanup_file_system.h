#pragma once
// The machine's way to move listed items to the Trash and delete them (cleanup_file_system.h).

#include <ctime>
#include <functional>

#include "engine/fs/cleanup_file_system.h"

namespace vorlent {

class LinuxCleanUpFileSystem final : public CleanUpFileSystem {
public:
    // The trashes of this process's user, the clock of the info files' dates.
    LinuxCleanUpFileSystem();
    explicit LinuxCleanUpFileSystem(TrashPlaces places);

    TrashOutcome moveToTrash(const ListedItem& item) override;
    int deleteFile(const ListedItem& file) override;
    FolderRemoval deleteFolder(const ListedItem& folder) override;

private:
    TrashPlaces places_;
};

// Finds the item by its names (read only: no link followed, on the drive's mount, no mount
// point) and checks it against what the scan listed: device and inode, a file's size, the
// numbers of entries directly in a folder; 0 or an error number.
int reachAndCheck(const ListedItem& item, ReachedItem& reached);
// That, then the item reached again by the one guarded way to the disk (listed_entry_reach.h)
// with the identity the scan listed (device, inode, mount, the inode's life), whose folder and
// name the change acts on.
int reachGuarded(const ListedItem& item, ReachedItem& reached);

}  // namespace vorlent
