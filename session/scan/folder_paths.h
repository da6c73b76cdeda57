#pragma once
// The paths of a folder of the scanned tree, built from the names its nodes hold as they were
// listed (bytes, case kept), never by reading a path text back: a Linux name may itself hold
// "\", so a path text cannot tell where one name ends.

#include <string>
#include <string_view>

#include "engine/scan_model.h"

namespace vorlent {

// The path text that the windows show: the root text ("C:\") for the root, "C:\a\b" below it.
std::string folderPathText(const FolderNode& folder);

// The folder as the file system names it: the drive's mount point, then "/" and each name
// from the root's child down, as listed ("/mnt/data" for the root, "/mnt/data/a/b" below).
std::string nativeFolderPath(const FolderNode& folder, std::string_view mountPoint);

// A file that lies directly in the folder, named by its bytes as listed.
std::string nativeFilePath(const FolderNode& folder, std::string_view mountPoint,
                           std::string_view fileName);

}  // namespace vorlent
