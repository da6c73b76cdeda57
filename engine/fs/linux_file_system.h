#pragma once
// The file system of the machine: listing by getdents on a descriptor, subfolders opened with
// openat relative to their parent's listing, links never followed, one volume per listing
// tree, figures from statvfs.

#include <string>
#include <string_view>

#include "engine/fs/file_system.h"

struct statvfs;

namespace vorlent {

class LinuxFileSystem final : public FileSystem {
public:
    // The mount table names the file system of a volume; tests give one of their own.
    explicit LinuxFileSystem(std::string mountsFile = "/proc/self/mounts");
    ~LinuxFileSystem() override;

    std::unique_ptr<DirectoryListing> openListing(const std::string& folder,
                                                  std::string_view pattern) override;
    std::optional<FreeSpaceFigures> freeSpace(const std::string& path) override;
    std::optional<VolumeInformation> volumeInformation(const std::string& path) override;
    std::string currentDirectory() override;
    bool canEnterDirectory(const std::string& path) override;
    std::int64_t fileAttributes(const std::string& path) override;

private:
    std::string mountsFile_;
};

// The free-space figures of a volume status: 512-byte sectors, as many to a cluster as fit a
// fragment, or one sector of a fragment's size when 512 does not divide it.
FreeSpaceFigures freeSpaceFigures(const struct statvfs& status);

// The name of a file system for a mount type: upper case, FAT, NTFS and HPFS by their
// customary names, at most 9 characters.
std::string fileSystemName(std::string_view mountType);

}  // namespace vorlent
