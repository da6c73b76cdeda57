#include "engine/fs/folder_entries.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "engine/fs/inode_life.h"

namespace vorlent {

namespace {

std::uint32_t hiddenBit(std::string_view name) {
    return !name.empty() && name.front() == '.' ? kHidden : 0u;
}

void fillFromStatus(std::string_view name, const struct stat& status, DirEntry& entry) {
    entry.attributes = attributesOf(name, status);
    if (S_ISDIR(status.st_mode))
        return;
    entry.size = apparentSize(status.st_mode, status.st_size);
    entry.allocated = static_cast<std::int64_t>(status.st_blocks) * 512;
    entry.modified = status.st_mtime;
    entry.device = status.st_dev;
    entry.inode = status.st_ino;
    entry.linkCount = static_cast<std::uint32_t>(status.st_nlink);
    entry.symbolicLink = S_ISLNK(status.st_mode);
    entry.life = lifeOf(status);
}

void fillFromStatus(std::string_view name, const struct statx& status, DirEntry& entry) {
    entry.attributes = attributesOf(name, static_cast<mode_t>(status.stx_mode));
    if (S_ISDIR(status.stx_mode))
        return;
    entry.size = apparentSize(status.stx_mode, static_cast<std::int64_t>(status.stx_size));
    entry.allocated = static_cast<std::int64_t>(status.stx_blocks) * 512;
    entry.modified = status.stx_mtime.tv_sec;
    entry.device = makedev(status.stx_dev_major, status.stx_dev_minor);
    entry.inode = status.stx_ino;
    entry.linkCount = status.stx_nlink;
    entry.symbolicLink = S_ISLNK(status.stx_mode);
    entry.life = lifeOf(status);
}

// One statx brings the life along with the basic status at no further cost; a system
// without statx gets the plain status read.
int readStatus(int folder, const char* name, std::string_view nameView, DirEntry& entry) {
    struct statx found;
    if (statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | kLifeMask,
              &found) == 0) {
        fillFromStatus(nameView, found, entry);
        return 0;
    }
    if (!hasNoStatx(errno))
        return errno;
    struct stat status;
    if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    fillFromStatus(nameView, status, entry);
    return 0;
}

}  // namespace

std::uint32_t attributesOf(std::string_view name, mode_t mode) {
    std::uint32_t attributes = hiddenBit(name);
    if (S_ISDIR(mode))
        return attributes | kDirectory;
    if ((mode & S_IWUSR) == 0)
        attributes |= kReadOnly;
    if (S_ISREG(mode) || S_ISLNK(mode))
        return attributes | kArchive;
    return attributes | kSystem;
}

bool describeEntry(int folder, const char* name, unsigned char type, DirEntry& entry) {
    std::string_view nameView(name);
    entry = DirEntry{};
    entry.name = nameView;
    if (type == DT_DIR) {
        entry.attributes = kDirectory | hiddenBit(nameView);
        return true;
    }
    if (const int error = readStatus(folder, name, nameView, entry); error != 0) {
        if (error == ENOENT)
            return false;
        // Its details cannot be read: the kind the folder names is all there is to tell.
        bool file = type == DT_REG || type == DT_LNK || type == DT_UNKNOWN;
        entry.attributes = (file ? kArchive : kSystem) | hiddenBit(nameView);
        entry.symbolicLink = type == DT_LNK;
    }
    return true;
}

}  // namespace vorlent
