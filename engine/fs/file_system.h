#pragma once
// The file-system services the engine calls. Folders are listed in one pass, and a subfolder
// is opened relative to its parent's open listing, so no path limit applies, no path is
// resolved twice and a name that holds "\" can never land on another folder.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/fs/folder_identity.h"
#include "engine/fs/listed_entry.h"

namespace vorlent {

// Attribute bits of a listed entry.
enum Attribute : std::uint32_t {
    kReadOnly = 1,
    kHidden = 2,
    kSystem = 4,
    kVolumeLabel = 8,
    kDirectory = 16,
    kArchive = 32,
};

// The pattern that admits every entry.
inline constexpr std::string_view kEveryEntry = "*.*";

struct DirEntry {
    std::string_view name;  // valid until the next call of next() or the listing's end
    std::int64_t size = 0;  // apparent size; 0 for directories and special files
    // Bytes allocated to it on the disk (its 512-byte blocks): below the size for a sparse
    // file, above it for a file whose last block is partly filled. 0 for directories and for
    // a file whose status cannot be read.
    std::int64_t allocated = 0;
    std::uint32_t attributes = 0;
    std::int64_t modified = 0;  // seconds since the epoch; local time is the viewer's business
    // Identity of the file, its device and inode, for counting a file with several hard links
    // once (the inode alone is not unique: the layers of an overlay are devices of their own).
    // A directory entry carries only its directory and hidden bits: its size, time and
    // identity are not read, since no caller needs them.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t linkCount = 1;
    // A symbolic link (its size is the link's own); the walk counts it as a file all the same.
    bool symbolicLink = false;
    // Which life of the inode (inode_life.h), read in the same status read: with the device
    // and inode it tells this very file from one made in its place later.
    InodeLife life = {};

    bool isDirectory() const { return (attributes & kDirectory) != 0; }
};

// One open folder listing. Entries come in the file system's order, "." and ".." first.
// A listing is used by one thread at a time, but may be handed to another thread, and the
// listings opened from one another may be used on several threads at once.
class DirectoryListing {
public:
    virtual ~DirectoryListing() = default;
    // Fetches the next entry; false at the end.
    virtual bool next(DirEntry& entry) = 0;
    // Opens the subfolder of that name (an entry of this listing) for listing, relative to
    // this listing. Fails (nullptr) when it cannot be read or lies on another volume than
    // this listing.
    virtual std::unique_ptr<DirectoryListing> openSubfolder(std::string_view name,
                                                            std::string_view pattern) = 0;
    // True when the last subfolder that could not be opened is a mount point (another volume,
    // or this one shown there again), which is not entered, rather than a folder that could
    // not be read.
    virtual bool refusedMountPoint() const { return false; }
    // Which folder this listing reads (device, inode, mount, the inode's life), as read when it
    // was opened; nothing where the file system tells none.
    virtual std::optional<FolderIdentity> folderIdentity() const { return std::nullopt; }
};

// Free-space figures of a volume.
struct FreeSpaceFigures {
    std::int64_t sectorsPerCluster = 0;
    std::int64_t bytesPerSector = 0;
    std::int64_t freeClusters = 0;
    std::int64_t totalClusters = 0;
};

// Volume information.
struct VolumeInformation {
    std::uint32_t serialNumber = 0;
    std::int64_t maximumNameLength = 0;
    std::uint64_t flags = 0;
    std::string fileSystemName;  // at most 9 characters
};

class DuplicateIndex;

// Every native path here is a Linux path of bytes ("/mnt/data/photos").
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Lists the folder at that native path, admitting the entries whose names match the
    // pattern (case-insensitive, "*", "?", a trailing ".*" also matching a name without
    // extension). nullptr when the folder cannot be read.
    virtual std::unique_ptr<DirectoryListing> openListing(const std::string& folder,
                                                          std::string_view pattern) = 0;

    // Free-space figures and volume information of the volume that holds that native path;
    // nothing when it cannot be read.
    virtual std::optional<FreeSpaceFigures> freeSpace(const std::string& path) = 0;
    virtual std::optional<VolumeInformation> volumeInformation(const std::string& path) = 0;

    // The process's current directory, read once at start. Nothing in the program changes it
    // or depends on it later.
    virtual std::string currentDirectory() = 0;
    // Whether the directory at that native path could be made the current directory (it is a
    // directory the process may search), without making it so.
    virtual bool canEnterDirectory(const std::string& path) = 0;

    // File attributes as in DirEntry, or -1 on failure. Nothing here changes the disk: a file
    // is changed or removed only through the guarded way of dup_dialog_file_system.h.
    virtual std::int64_t fileAttributes(const std::string& path) = 0;

    // The duplicate index of the names of every file a walk of that whole folder meets, when
    // this file system counted them already (a scan read from a file, counted as it was read),
    // handed over once: the walk then takes it rather than count the names itself. None: the
    // walk counts.
    virtual std::unique_ptr<DuplicateIndex> takeCountedNames(const std::string& folder);
};

// True when the name matches the listing pattern.
bool matchesPattern(std::string_view name, std::string_view pattern);
// True for the patterns that every name matches ("*.*", "*").
inline bool admitsEveryName(std::string_view pattern) {
    return pattern == kEveryEntry || pattern == "*";
}

}  // namespace vorlent
