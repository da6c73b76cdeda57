#pragma once
// Folder listings of the machine's file system, read with getdents on a descriptor.
//
// A walk keeps one listing open per level, so a deep tree can need more descriptors than the
// process may hold. When an open fails for want of descriptors, the listing nearest the root
// that still holds one gives it up: it first reads the rest of its folder (names and file
// details) into memory, so it can still be listed to the end, and it reopens its folder only
// when a subfolder of it is opened, by descending name by name from the nearest listing above
// it that holds a descriptor, checking device and inode at every step. The listings opened from
// one root listing form one tree. They may be used on several threads at once, each listing by
// one thread at a time, and handed from one thread to another; a listing gives up its
// descriptor only for the thread that reads it, or while no thread has read it yet.

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/fs/file_system.h"

namespace vorlent {

// Attribute bits of a file of that name and status: directory, read-only when the owner may
// not write, hidden for a name that starts with ".", system for anything that is neither a
// regular file, a directory nor a link, archive for regular files and links. A directory
// carries only its directory and hidden bits.
std::uint32_t attributesOf(std::string_view name, const struct stat& status);

// Opens the folder at that native path; nullptr when it cannot be read.
std::unique_ptr<DirectoryListing> openLinuxListing(const std::string& folder,
                                                   std::string_view pattern);

}  // namespace vorlent
