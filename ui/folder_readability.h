#pragma once
// Whether a folder of the scanned tree can be listed, found the way the walk finds it: the
// drive's root first, then one subfolder at a time down to the folder. A folder that the walk
// could not list counts as an empty one; this tells the two apart when the user asks.

#include "engine/fs/file_system.h"
#include "engine/scan_model.h"
#include "engine/walk/scan_drive.h"

namespace vorlent {

// False when the drive names no volume or some folder on the way cannot be listed (unreadable,
// gone, or on another volume, which the walk does not enter either).
bool folderCanBeListed(FileSystem& fileSystem, const ScanDrive& drive, const FolderNode& node);

}  // namespace vorlent
