#pragma once
// What a scan would keep of an entry on a real volume, read the way the walk and the files list
// read it (a listing of the folder, linux_listing.h): for tests that make the items the
// clean-up acts on by hand, before they change the disk under them.

#include <optional>
#include <string>

#include "engine/fs/listed_entry.h"

namespace vorlent::testsupport {

// The entry at relativePath below volumeRoot, its identity as listed now (device, inode,
// mount, the inode's life); the names only, with no identity, when it cannot be listed.
ListedEntry listedNow(const std::string& volumeRoot, const std::string& relativePath,
                      bool isFolder);

// The identity a listing of the folder reads for its file of that name; none when the folder
// lists no file of that name.
std::optional<EntryIdentity> listedFileIdentity(const std::string& folder, const std::string& name);

}  // namespace vorlent::testsupport
