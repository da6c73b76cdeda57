#pragma once
// An entry as a listing found it, kept to find the very same entry again later: its real
// names from its volume's root, and what it was then (device, inode, mount and which life of
// the inode). A file system gives a freed inode number to the next new file at once, so the
// number alone cannot tell the file listed from one made in its place since.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlent {

// Which life of an inode: the time its file was made where the file system records one,
// else the time its status last changed (which the program's own clearing of the write
// protection moves, and which it then reads again from the file it holds).
struct InodeLife {
    enum class Clock : std::uint8_t { Unknown, Birth, StatusChange };
    Clock clock = Clock::Unknown;
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;

    bool operator==(const InodeLife&) const = default;
};

// Which file a listing found: its device and inode and the life of the inode. Its mount is
// the mount of the folder it was listed in.
struct EntryIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    InodeLife life = {};

    bool operator==(const EntryIdentity&) const = default;
};

struct ListedEntry {
    std::string volumeRoot;    // native path of the volume's root: the drive's mount point
    std::string relativePath;  // its names from the root down, joined by "/", its own last
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // The mount it was reached through, where the system tells it.
    std::optional<std::uint64_t> mount = std::nullopt;
    InodeLife life = {};
    bool isFolder = false;

    // The names of relativePath, the root's child first (a name never holds "/").
    std::vector<std::string_view> names() const;
    // volumeRoot + "/" + relativePath: the entry's real path, as bytes, for the eye.
    std::string nativePath() const;
};

}  // namespace vorlent
