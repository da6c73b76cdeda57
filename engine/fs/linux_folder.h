#pragma once
// What every way into the machine's folders shares: the walk's listing, the duplicate search
// and the listed file's way back all open a folder the same way, admit the same entry names,
// read getdents' records the same way, take a file's size from its status by one rule, and
// check each step of a descent by names the same way.

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "engine/fs/folder_identity.h"

namespace vorlent {

// How a folder is opened: for reading its entries, never through a link.
inline constexpr int kFolderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A name of one folder entry: no "/", no NUL, not "." or "..", and short enough for the system.
bool isEntryName(std::string_view name);

// An entry name, NUL-terminated for the system; valid() is false for a name that is none.
class EntryName {
public:
    explicit EntryName(std::string_view name) : valid_(isEntryName(name)) {
        if (valid_) {
            std::memcpy(text_, name.data(), name.size());
            text_[name.size()] = '\0';
        }
    }
    bool valid() const { return valid_; }
    const char* c_str() const { return text_; }

private:
    bool valid_;
    char text_[NAME_MAX + 1];
};

// One record of a getdents64 buffer (the layout of struct dirent64).
struct DirentRecord {
    const char* name;
    unsigned char type;
    std::size_t length;
};

inline DirentRecord recordAt(const char* at) {
    unsigned short length = 0;
    std::memcpy(&length, at + offsetof(struct dirent64, d_reclen), sizeof length);
    return {at + offsetof(struct dirent64, d_name),
            static_cast<unsigned char>(at[offsetof(struct dirent64, d_type)]), length};
}

// The size a file of that mode and status size counts with: the apparent size of regular files
// and links, 0 for anything else (folders, devices, sockets, fifos).
inline std::int64_t apparentSize(mode_t mode, std::int64_t size) {
    return (S_ISREG(mode) || S_ISLNK(mode)) ? size : 0;
}

// A folder opened as one step of a descent: its descriptor (the caller closes it) and which
// folder it is. fd is -1 when it could not be opened (error tells why: the open's error, EIO
// when its identity cannot be read) and when it lies off the tree's mount (EXDEV): another file
// system, or the tree's own shown again by a bind mount.
struct FolderStep {
    int fd = -1;
    FolderIdentity identity;
    int error = 0;
};

// Opens the folder at that native path: the first step, which names the tree's mount.
FolderStep openFolderAt(const char* path);
// Opens the subfolder of that name of the folder open at parent, on the tree's mount.
FolderStep openFolderBelow(int parent, const char* name, const TreeMount& mount);

// Whether the folder open at that descriptor is the one expected (device and inode) and lies on
// the tree's mount: every folder reached again by names is checked so, so that a folder swapped
// or mounted over meanwhile is never taken for the one listed.
bool isExpectedFolder(int fd, std::uint64_t device, std::uint64_t inode, const TreeMount& mount);

}  // namespace vorlent
