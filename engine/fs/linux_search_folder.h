#pragma once
// The search's folders on the machine's file system: read with getdents on a descriptor, a
// folder told by the entry's type, a file's details read (fstatat, never following a link)
// only when asked for, subfolders opened with openat relative to their parent, never through
// a link and never into another mount than the search root's (another device, or a bind mount).

#include <memory>
#include <string>

#include "engine/fs/dup_dialog_file_system.h"

namespace vorlent {

// Opens the folder at that native path as the root of a search; nullptr when it cannot be
// read.
std::unique_ptr<SearchFolder> openLinuxSearchRoot(const std::string& folder);

}  // namespace vorlent
