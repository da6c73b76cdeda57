#pragma once
// The machine's way to move listed items to the Trash and delete them (space_file_system.h).

#include <ctime>
#include <functional>

#include "engine/fs/space_file_system.h"

namespace vorlent {

class LinuxSpaceFileSystem final : public SpaceFileSystem {
public:
    // The trashes of this process's user, the clock of the info files' dates.
    LinuxSpaceFileSystem();
    explicit LinuxSpaceFileSystem(TrashPlaces places);

    TrashOutcome moveToTrash(const ListedItem& item) override;
    int deleteFile(const ListedItem& file) override;
    FolderRemoval deleteFolder(const ListedItem& folder) override;

private:
    TrashPlaces places_;
};

// Reaches the item and checks it against what was listed; 0 or an error number.
int reachAndCheck(const ListedItem& item, ReachedItem& reached);

}  // namespace vorlent
