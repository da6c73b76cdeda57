#pragma once
// A file system held in memory, for tests: a fixture whose listing order, sizes, attributes,
// failing folders, volumes and volume figures a test sets exactly. Paths are native paths
// ("/c/s/t"); "/" separates names, so a name may hold "\".

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/fs/file_system.h"

namespace vorlent {

struct MemoryFileOptions {
    std::uint32_t attributes = kArchive;  // kDirectory is never set on a file
    std::int64_t modified = 0;
    std::uint64_t inode = 0;   // 0: a fresh inode of its own
    std::uint64_t device = 0;  // 0: its folder's device (an overlay's layers have their own)
    std::uint32_t linkCount = 1;
    // Bytes allocated on the disk; -1: the size rounded up to whole 512-byte blocks.
    std::int64_t allocated = -1;
};

class MemoryFileSystem final : public FileSystem {
public:
    MemoryFileSystem();
    ~MemoryFileSystem() override;

    // Adds a folder or a file after the existing entries of its parent, so entries are listed
    // in the order they were added; missing parent folders are added first. Returns *this.
    MemoryFileSystem& addFolder(const std::string& path);
    MemoryFileSystem& addFile(const std::string& path, std::int64_t size,
                              MemoryFileOptions options = {});
    // Removes a file or a folder with everything below it.
    MemoryFileSystem& remove(const std::string& path);

    // The folder's listing fails from now on (unreadable, vanished).
    MemoryFileSystem& setUnreadable(const std::string& path, bool unreadable = true);
    // The folder and everything below it lie on that device (another volume mounted there):
    // it is a mount point, which a listing of its parent does not enter.
    // The root lies on device 1.
    MemoryFileSystem& setDevice(const std::string& path, std::uint64_t device);
    // Volume figures reported for every path on that folder's volume; none set: the figures
    // cannot be read.
    MemoryFileSystem& setVolume(const std::string& path, std::optional<FreeSpaceFigures> figures,
                                std::optional<VolumeInformation> information = std::nullopt);
    // Paths that cannot be entered (made the current directory).
    MemoryFileSystem& setNotEnterable(const std::string& path, bool notEnterable = true);
    // Deleting that file fails with that error number (EACCES, EBUSY, ...); 0 lets it go.
    MemoryFileSystem& setDeleteError(const std::string& path, int error);

    // How many listings are open now (every listing must be closed).
    int openListings() const;

    std::unique_ptr<DirectoryListing> openListing(const std::string& folder,
                                                  std::string_view pattern) override;
    std::optional<FreeSpaceFigures> freeSpace(const std::string& path) override;
    std::optional<VolumeInformation> volumeInformation(const std::string& path) override;
    std::string currentDirectory() override;
    bool canEnterDirectory(const std::string& path) override;
    // The folder the process started in (false when it cannot be entered); the program
    // itself never changes it.
    bool setCurrentDirectory(const std::string& path);
    std::int64_t fileAttributes(const std::string& path) override;

    // Changes made by a test, or by the duplicate dialog's double that lists through this file
    // system (listing_dup_dialog_file_system.h): setting 0 clears the read-only bit, kReadOnly
    // sets it; deleting removes a file (never a folder) or gives an error number.
    bool setFileAttributes(const std::string& path, std::uint32_t attributes);
    int deleteFile(const std::string& path);

    struct Node;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace vorlent
