#pragma once
// The search of a whole drive on several threads. Each folder is read by one thread; its
// subfolders wait on one shared stack (the latest first, so the threads go down the tree
// rather than across it and the folders held open stay few) and are opened relative to it by
// whichever threads take them; it closes once the last of them is open. Every folder keeps
// its rows and its subfolders in its own order, so once all are read the rows are taken in the
// order of the search on one thread: the folder's own, then each subfolder's, depth first.
// A helper thread that cannot be started ends the starting: the threads started so far, down
// to the calling one alone, search the whole drive and find the same rows.

#include <functional>
#include <optional>

#include "engine/threads/thread_starter.h"
#include "session/duplicates/dup_search.h"

namespace vorlent {

// The whole drive's rows, as the search on one thread finds them; nothing when the process
// ran out of descriptors on the way. The calling thread is one of the threads; starter starts
// the others.
std::optional<DupSearchResult> SearchWholeDriveInParallel(const DupSearchParts& parts,
                                                          const DupSearchRequest& request,
                                                          const std::function<bool()>& cut,
                                                          unsigned threads,
                                                          ThreadStarter& starter = systemThreads());

}  // namespace vorlent
