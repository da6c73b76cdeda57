#include "engine/fs/entry_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "engine/fs/inode_life.h"

namespace vorlent {

namespace {

constexpr unsigned kWanted = STATX_BASIC_STATS | kLifeMask | STATX_MNT_ID;

void fill(const struct statx& found, EntryStatus& status) {
    status.mode = found.stx_mode;
    status.links = found.stx_nlink;
    status.size = static_cast<std::int64_t>(found.stx_size);
    status.modified = found.stx_mtime.tv_sec;
    status.device = makedev(found.stx_dev_major, found.stx_dev_minor);
    status.inode = found.stx_ino;
    status.mount.reset();
    if (found.stx_mask & STATX_MNT_ID)
        status.mount = found.stx_mnt_id;
    status.life = lifeOf(found);
}

void fill(const struct stat& found, EntryStatus& status) {
    status.mode = found.st_mode;
    status.links = static_cast<std::uint32_t>(found.st_nlink);
    status.size = found.st_size;
    status.modified = found.st_mtime;
    status.device = found.st_dev;
    status.inode = found.st_ino;
    status.mount.reset();
    status.life = lifeOf(found);
}

int read(int at, const char* name, int flags, EntryStatus& status) {
    struct statx found;
    if (statx(at, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kWanted, &found) == 0) {
        fill(found, status);
        return 0;
    }
    if (!hasNoStatx(errno))
        return errno;
    struct stat plain;
    if (fstatat(at, name, &plain, flags | AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    fill(plain, status);
    return 0;
}

}  // namespace

int readEntryStatus(int folder, const char* name, EntryStatus& status) {
    if (name == nullptr || name[0] == '\0')
        return ENOENT;
    return read(folder, name, 0, status);
}

int readOpenStatus(int fd, EntryStatus& status) {
    return read(fd, "", AT_EMPTY_PATH, status);
}

}  // namespace vorlent
