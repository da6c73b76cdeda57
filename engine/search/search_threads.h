#pragma once
// How many threads search a drive for a file name unless told otherwise.
//
// A search lists folders and reads the details of the few files that match, so its threads
// open and close folders far more often than the walk's, which read the details of every
// file. Every open and every close takes the lock of the process's table of descriptors,
// which all threads share: past about eight threads they spend more time waiting for that
// lock than searching (on make_tree's million files, the search through every folder took
// 0.14 s on 8 threads, 0.17 s on 10 and 0.23 s on 15, on a warm cache of 15 cores).

#include <algorithm>
#include <string>

#include "engine/walk/walk_threads.h"

namespace vorlent {

inline constexpr unsigned kMostSearchThreads = 8;

// The walk's choice for that volume (one thread on a rotating disk), at most
// kMostSearchThreads.
inline unsigned defaultSearchThreads(const std::string& volumeRoot) {
    return std::min(defaultWalkThreads(volumeRoot), kMostSearchThreads);
}

}  // namespace vorlent
