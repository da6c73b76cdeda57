/*
 * Opens the listings again level by level from the mount point down to the folder, and answers
 * whether the last one opened.
 */
#include "ui/folder_readability.h"

#include <memory>
#include <vector>

namespace vorlent {

bool folderCanBeListed(FileSystem& fileSystem, const ScanDrive& drive, const FolderNode& node) {
    if (!drive.drive)
        return false;
    std::vector<const std::string*> names;
    // Stops at the root, whose name is not collected: for the root itself only the mount point is
    // listed.
    for (const FolderNode* step = &node; step->parent != nullptr; step = step->parent)
        names.push_back(&step->record.FolderName);
    std::unique_ptr<DirectoryListing> folder =
        fileSystem.openListing(drive.drive->mountPoint, kEveryEntry);
    for (auto name = names.rbegin(); folder && name != names.rend(); ++name)
        folder = folder->openSubfolder(**name, kEveryEntry);
    return folder != nullptr;
}

}  // namespace vorlent
