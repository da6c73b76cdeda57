#pragma once
// How many threads start the walk of a drive unless told otherwise.
//
// Listing folders and reading file details is waiting, mostly: for the kernel's caches when
// they are warm, for the disk when they are cold. Solid-state and network volumes answer many
// requests at once, so one thread per core (up to a limit past which the kernel's own locks
// gain nothing more) keeps them busy. A rotating disk answers one request at a time and pays
// for every move of its heads: one thread reads the folders in the order the file system laid
// them out, where several would send the heads back and forth between far parts of the disk.

#include <algorithm>
#include <string>

namespace vorlent {

// More threads than this gain nothing on a warm cache, where the kernel's own locks set the
// pace; on a cold one the walk adds threads as it runs (walk_growth.h).
inline constexpr unsigned kMostWalkThreads = 16;

// More threads than this gain nothing even on a cold cache of a fast disk, and each costs
// memory of its own.
inline constexpr unsigned kMostGrownWalkThreads = 64;

// The most threads a walk that starts on that many may grow to: none past the one of a
// rotating disk, whose heads one orderly walk moves least.
inline unsigned mostWalkThreads(unsigned first) {
    return first <= 1 ? first : std::max(first, kMostGrownWalkThreads);
}

// One thread for a volume on a rotating disk, else one per usable core, at most
// kMostWalkThreads.
unsigned defaultWalkThreads(const std::string& mountPoint);

// True when the system tells that the block device holding that path rotates. A device the
// system does not describe (a memory or network volume) does not; nor does a virtual disk of a
// kind whose driver tells nothing of the disk behind it and always reports rotation.
bool onRotatingDisk(const std::string& path);

// The cores this process may run on.
unsigned usableCores();

}  // namespace vorlent
