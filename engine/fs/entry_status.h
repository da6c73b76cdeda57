#pragma once
// What a name in an open folder names, read in one statx without following a link or
// triggering an automount: the kind and mode, the link count, the size and time a listing
// shows, and the identity a listed entry keeps (device, inode, mount, the inode's life). The
// search reads it when it lists a file, and the way back to the file reads it again, so both
// tell a file by one rule.

#include <sys/types.h>

#include <cstdint>
#include <optional>

#include "engine/fs/folder_identity.h"
#include "engine/fs/listed_entry.h"

namespace vorlent {

struct EntryStatus {
    mode_t mode = 0;
    std::uint32_t links = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // seconds since the epoch
    dev_t device = 0;
    ino_t inode = 0;
    std::optional<std::uint64_t> mount;
    InodeLife life;

    FolderIdentity identity() const { return {device, inode, mount}; }
    // Device, inode and life as listed (the mount is the way's business).
    bool isTheLifeOf(const ListedEntry& entry) const {
        return device == entry.device && inode == entry.inode &&
               life.clock != InodeLife::Clock::Unknown && life == entry.life;
    }
};

// The status of the entry of that name (an entry name) in the folder open at that
// descriptor; 0, or the error number of the failed read.
int readEntryStatus(int folder, const char* name, EntryStatus& status);
// The status of what that descriptor (an O_PATH one included) is open on.
int readOpenStatus(int fd, EntryStatus& status);

}  // namespace vorlent
