#include "engine/fs/linux_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "engine/fs/budget/descriptor_budget.h"
#include "engine/fs/folder_entries.h"
#include "engine/fs/linux_listing.h"
#include "engine/fs/mount_table.h"
#include "engine/text.h"

namespace vorlent {

namespace {

constexpr std::size_t kFileSystemNameLength = 9;

// A path the system can be given: a string with a NUL inside would name another file.
bool isUsablePath(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos;
}

std::optional<struct statvfs> volumeStatus(const std::string& path) {
    struct statvfs status;
    if (!isUsablePath(path) || statvfs(path.c_str(), &status) != 0)
        return std::nullopt;
    return status;
}

std::string absolutePath(const std::string& path, const std::string& currentDirectory) {
    // Mounts are looked up by absolute path, so "data" with the current directory "/home" becomes
    // "/home/data".
    if (path.starts_with('/'))
        return path;
    return currentDirectory + "/" + path;
}

}  // namespace

std::string fileSystemName(std::string_view mountType) {
    std::string name;
    if (mountType == "vfat" || mountType == "msdos") {
        name = "FAT";
    } else if (mountType == "ntfs" || mountType == "ntfs3" || mountType == "fuseblk") {
        name = "NTFS";
    } else if (mountType == "hpfs") {
        name = "HPFS";
    } else {
        name = toUpperAscii(mountType);
    }
    // The cut comes after the upper-casing: "fuse.sshfs" has ten characters and ends as
    // "FUSE.SSHF".
    if (name.size() > kFileSystemNameLength)
        name.resize(kFileSystemNameLength);
    return name;
}

FreeSpaceFigures freeSpaceFigures(const struct statvfs& status) {
    FreeSpaceFigures figures;
    auto fragment = static_cast<std::int64_t>(status.f_frsize);
    // A fragment of 4096 bytes gives 8 sectors of 512, one of 1000 gives a single sector of 1000.
    // Either way the two figures multiply to the fragment size, the unit in which statvfs counts
    // its blocks.
    if (fragment > 0 && fragment % 512 == 0) {
        figures.bytesPerSector = 512;
        figures.sectorsPerCluster = fragment / 512;
    } else {
        figures.bytesPerSector = fragment;
        figures.sectorsPerCluster = 1;
    }
    figures.totalClusters = static_cast<std::int64_t>(status.f_blocks);
    // f_bavail leaves out the blocks reserved for privileged processes, so this can be lower than
    // the count of all free blocks.
    figures.freeClusters = static_cast<std::int64_t>(status.f_bavail);
    return figures;
}

LinuxFileSystem::LinuxFileSystem(std::string mountsFile) : mountsFile_(std::move(mountsFile)) {
    raiseDescriptorLimit();
}

LinuxFileSystem::~LinuxFileSystem() = default;

std::unique_ptr<DirectoryListing> LinuxFileSystem::openListing(const std::string& folder,
                                                               std::string_view pattern) {
    return openLinuxListing(folder, pattern);
}

std::optional<FreeSpaceFigures> LinuxFileSystem::freeSpace(const std::string& path) {
    auto status = volumeStatus(path);
    if (!status)
        return std::nullopt;
    return freeSpaceFigures(*status);
}

std::optional<VolumeInformation> LinuxFileSystem::volumeInformation(const std::string& path) {
    auto status = volumeStatus(path);
    if (!status)
        return std::nullopt;
    VolumeInformation information;
    information.serialNumber = static_cast<std::uint32_t>(status->f_fsid & 0xffffffffu);
    information.maximumNameLength = static_cast<std::int64_t>(status->f_namemax);
    information.flags = status->f_flag;
    auto table = readMountTable(mountsFile_);
    // When no mount holds the path, the name keeps its default and the other figures are still
    // returned.
    if (const MountEntry* mount = mountHolding(table, absolutePath(path, currentDirectory()))) {
        information.fileSystemName = fileSystemName(mount->type);
    }
    return information;
}

std::string LinuxFileSystem::currentDirectory() {
    // With a null buffer and size 0, glibc allocates as much as the path needs, so the result must
    // be released with free.
    char* path = getcwd(nullptr, 0);
    if (!path)
        return {};
    std::string result(path);
    std::free(path);
    return result;
}

bool LinuxFileSystem::canEnterDirectory(const std::string& path) {
    // What chdir would ask: a directory, reached by that path, that the process may search.
    // Asking with the effective identity, as chdir does, and never changing directory: the
    // way back to the starting folder could fail, and other threads resolve names meanwhile.
    struct stat status;
    return isUsablePath(path) && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

std::int64_t LinuxFileSystem::fileAttributes(const std::string& path) {
    struct stat status;
    if (!isUsablePath(path) || lstat(path.c_str(), &status) != 0)
        return -1;
    std::string_view name(path);
    // Reduces the path to its last name for attributesOf: "/a/b//" becomes "/a/b" and then "b".
    // The root "/" stays whole, as the size checks keep it from becoming empty.
    while (name.size() > 1 && name.ends_with('/'))
        name.remove_suffix(1);
    std::size_t slash = name.rfind('/');
    if (slash != std::string_view::npos && name.size() > 1)
        name.remove_prefix(slash + 1);
    return attributesOf(name, status);
}

}  // namespace vorlent
