#pragma once
// The file search on several threads. Each folder is read by one thread; its subfolders wait on
// one shared stack (the latest first, so the threads go down the tree rather than across it and
// the folders held open stay few) and are opened relative to it by whichever threads take them;
// it closes once the last of them is open. Every folder keeps its files and its subfolders in
// its own order, and the files are taken in the order of the search on one thread: the folder's
// own, then each subfolder's, depth first. With a stop count they are taken as soon as every
// folder before them in that order has been read, and the file that reaches the count ends the
// search: every thread leaves its folder after the entry in hand, and no folder is opened any
// more. A helper thread that cannot be started ends the starting: the threads started so far,
// down to the calling one alone, search and find the same files.

#include <functional>
#include <optional>

#include "engine/search/file_search.h"
#include "engine/threads/thread_starter.h"

namespace vorlent {

// The files as the search on one thread finds them; nothing when the process ran out of
// descriptors before the search was done. The calling thread is one of the threads.
std::optional<FileSearchResult> SearchFilesInParallel(DupDialogFileSystem& fileSystem,
                                                      const FileSearchRequest& request,
                                                      const std::function<bool()>& cut,
                                                      unsigned threads, ThreadStarter& starter);

}  // namespace vorlent
