#pragma once
// The file system of the machine: listing by getdents on a descriptor, subfolders opened with
// openat relative to their parent's listing, links never followed, one volume per listing
// tree, figures from statvfs.

#include "engine/file_system.h"

namespace vorlent {

class LinuxFileSystem final : public FileSystem {
public:
    LinuxFileSystem();
    ~LinuxFileSystem() override;

    std::unique_ptr<DirectoryListing> openListing(const std::string& folder,
                                                  std::string_view pattern) override;
    std::optional<FreeSpaceFigures> freeSpace(const std::string& path) override;
    std::optional<VolumeInformation> volumeInformation(const std::string& path) override;
    std::string currentDirectory() override;
    bool setCurrentDirectory(const std::string& path) override;
    std::int64_t fileAttributes(const std::string& path) override;
    bool setFileAttributes(const std::string& path, std::uint32_t attributes) override;
    int deleteFile(const std::string& path) override;
};

}  // namespace vorlent
