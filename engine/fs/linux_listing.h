#pragma once
// Folder listings of the machine's file system, read with getdents on a descriptor.
//
// A walk keeps one listing open per level, so a deep tree can need more descriptors than the
// process may hold. When an open fails for want of descriptors, the listing nearest the root
// that still holds one gives it up: it first reads the rest of its folder (names and file
// details) into memory, so it can still be listed to the end, and it reopens its folder only
// when a subfolder of it is opened, by descending name by name from the nearest listing above
// it that holds a descriptor, checking device, inode and mount at every step. The listings
// opened from one root listing form one tree, which lists one mount: a mount point inside it is
// not entered. They may be used on several threads at once, each listing by one thread at a
// time, and handed from one thread to another; a listing gives up its descriptor for the thread
// that reads it, while no thread has read it yet, or while its reader waits for a descriptor
// itself (see descriptor_budget.h).
//
// The parts: the descriptor budget of a tree (descriptor_budget.h, held_descriptor.h,
// holder_heap.h, descriptor_queue.h), what it needs from a listing (descriptor_holder.h), the
// way back to a folder (folder_place.h), which folder a descriptor shows and on which mount
// (folder_identity.h), the rest of a folder kept in memory (folder_in_memory.h), the details
// of an entry (folder_entries.h) and the folder steps every opener of folders shares
// (linux_folder.h).

#include <memory>
#include <string>
#include <string_view>

#include "engine/fs/file_system.h"

namespace vorlent {

// Opens the folder at that native path; nullptr when it cannot be read.
std::unique_ptr<DirectoryListing> openLinuxListing(const std::string& folder,
                                                   std::string_view pattern);

}  // namespace vorlent
