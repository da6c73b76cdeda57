#pragma once
// The file search on one thread, depth first, with its stop test. When the process runs out of
// descriptors, the folders nearest the root (the root itself excepted) give theirs up; such a
// folder is opened again, by its name from the nearest folder above that still holds one, when
// its next subfolder is due, and only if it is still the folder listed (device and inode).

#include <functional>

#include "engine/search/file_search.h"

namespace vorlent {

FileSearchResult SearchFilesOnOneThread(DupDialogFileSystem& fileSystem,
                                        const FileSearchRequest& request,
                                        const std::function<bool()>& cut);

}  // namespace vorlent
