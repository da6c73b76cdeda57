#include "engine/fs/linux_listed_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/fs/folder_entries.h"
#include "engine/fs/owned_descriptor.h"

namespace vorlent {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool isEntryName(std::string_view name) {
    return !name.empty() && name.size() <= NAME_MAX && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// The listed file, found again: a descriptor of the folder that holds it, its name there and
// what the name names now, checked to be the file listed.
struct ReachedFile {
    OwnedDescriptor folder;
    std::string name;
    struct stat status;
};

// Reaches the file or tells why it cannot (an error number).
int reach(const ListedFile& file, ReachedFile& reached) {
    const std::vector<std::string_view> names = file.names();
    if (names.empty() || file.volumeRoot.empty() ||
        file.volumeRoot.find('\0') != std::string::npos) {
        return ENOENT;
    }
    for (std::string_view name : names) {
        if (!isEntryName(name))
            return EINVAL;
    }
    OwnedDescriptor folder(open(file.volumeRoot.c_str(), kFolderFlags));
    if (folder.get() < 0)
        return errno;
    struct stat status;
    if (fstat(folder.get(), &status) != 0)
        return errno;
    const dev_t volume = status.st_dev;
    for (std::size_t step = 0; step + 1 < names.size(); ++step) {
        const std::string name(names[step]);
        OwnedDescriptor next(openat(folder.get(), name.c_str(), kFolderFlags));
        if (next.get() < 0)
            return errno;
        if (fstat(next.get(), &status) != 0)
            return errno;
        if (status.st_dev != volume)
            return EXDEV;
        folder = std::move(next);
    }
    reached.name.assign(names.back());
    if (fstatat(folder.get(), reached.name.c_str(), &reached.status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISDIR(reached.status.st_mode))
        return EISDIR;
    if (reached.status.st_dev != volume || reached.status.st_dev != file.device ||
        reached.status.st_ino != file.inode) {
        return ESTALE;
    }
    reached.folder = std::move(folder);
    return 0;
}

bool isSameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace

std::int64_t linuxListedFileAttributes(const ListedFile& file) {
    ReachedFile reached;
    if (reach(file, reached) != 0)
        return -1;
    return attributesOf(reached.name, reached.status);
}

bool linuxClearListedFileAttributes(const ListedFile& file) {
    ReachedFile reached;
    if (reach(file, reached) != 0)
        return false;
    if (S_ISLNK(reached.status.st_mode) || (reached.status.st_mode & S_IWUSR) != 0)
        return true;
    // The permission is changed through a descriptor of the file itself, so that the name
    // cannot be swapped for another file between the check and the change.
    OwnedDescriptor target(
        openat(reached.folder.get(), reached.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    if (target.get() < 0 || fstat(target.get(), &status) != 0 ||
        !isSameFile(status, reached.status) || S_ISLNK(status.st_mode)) {
        return false;
    }
    const mode_t mode = (status.st_mode & 07777) | S_IWUSR;
    char byDescriptor[64];
    std::snprintf(byDescriptor, sizeof byDescriptor, "/proc/self/fd/%d", target.get());
    if (chmod(byDescriptor, mode) == 0)
        return true;
    // Without /proc the name is changed instead; it was checked a moment ago.
    return fchmodat(reached.folder.get(), reached.name.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0;
}

int linuxDeleteListedFile(const ListedFile& file) {
    ReachedFile reached;
    // The name is looked at right before it is removed.
    if (const int error = reach(file, reached); error != 0)
        return error;
    // Without AT_REMOVEDIR a folder put in the file's place meanwhile is refused too.
    return unlinkat(reached.folder.get(), reached.name.c_str(), 0) == 0 ? 0 : errno;
}

}  // namespace vorlent
