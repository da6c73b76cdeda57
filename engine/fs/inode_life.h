#pragma once
// The life of an inode as a status read tells it, by one rule for every reader (the walk, the
// listing of a folder's files, the way back to a listed entry), so that the life kept when an
// entry was listed and the life read again before a change compare equal exactly when they are
// the same life: the birth time where the file system records one, else the status change time.

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "engine/fs/listed_entry.h"

namespace vorlent {

// The statx mask that brings the life along with what the caller wants.
inline constexpr unsigned kLifeMask = STATX_BTIME | STATX_CTIME;

inline InodeLife lifeOf(const struct statx& found) {
    if (found.stx_mask & STATX_BTIME)
        return {InodeLife::Clock::Birth, found.stx_btime.tv_sec, found.stx_btime.tv_nsec};
    if (found.stx_mask & STATX_CTIME)
        return {InodeLife::Clock::StatusChange, found.stx_ctime.tv_sec, found.stx_ctime.tv_nsec};
    return {};
}

// A system without statx tells no birth time.
inline InodeLife lifeOf(const struct stat& found) {
    return {InodeLife::Clock::StatusChange, found.st_ctim.tv_sec,
            static_cast<std::uint32_t>(found.st_ctim.tv_nsec)};
}

// A system without statx, or one whose sandbox forbids it, still has fstatat.
inline bool hasNoStatx(int error) {
    return error == ENOSYS || error == EPERM;
}

}  // namespace vorlent
