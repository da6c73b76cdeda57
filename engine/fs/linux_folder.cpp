#include "engine/fs/linux_folder.h"

#include <unistd.h>

#include <cerrno>

namespace vorlent {

namespace {

FolderStep identified(int fd, const TreeMount* mount) {
    FolderStep step;
    if (fd < 0) {
        step.error = errno;
        return step;
    }
    const std::optional<FolderIdentity> identity = identifyFolder(fd);
    if (!identity) {
        step.error = EIO;
        close(fd);
        return step;
    }
    if (mount && !mount->holds(*identity)) {
        step.error = EXDEV;
        close(fd);
        return step;
    }
    step.fd = fd;
    step.identity = *identity;
    return step;
}

}  // namespace

bool isEntryName(std::string_view name) {
    return !name.empty() && name.size() <= NAME_MAX && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

FolderStep openFolderAt(const char* path) {
    return identified(open(path, kFolderOpenFlags), nullptr);
}

FolderStep openFolderBelow(int parent, const char* name, const TreeMount& mount) {
    return identified(openat(parent, name, kFolderOpenFlags), &mount);
}

bool isExpectedFolder(int fd, std::uint64_t device, std::uint64_t inode, const TreeMount& mount) {
    const std::optional<FolderIdentity> identity = identifyFolder(fd);
    return identity && identity->device == device && identity->inode == inode &&
           mount.holds(*identity);
}

}  // namespace vorlent
