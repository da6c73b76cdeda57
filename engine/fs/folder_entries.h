#pragma once
// The entries of a folder as getdents gives them, and the details of each as a listing tells
// them: what the folder names, and what a stat of the name adds.

#include <dirent.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/fs/file_system.h"

namespace vorlent {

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

// The names a listing admits.
class NamePattern {
public:
    explicit NamePattern(std::string_view pattern)
        : pattern_(pattern), admitsEverything_(admitsEveryName(pattern)) {}

    bool admits(const char* name) const {
        return admitsEverything_ || matchesPattern(name, pattern_);
    }

private:
    std::string pattern_;
    // The walk lists with "*.*": no name needs matching then.
    bool admitsEverything_;
};

// A name of one folder entry: no "/", not "." or "..", and short enough for the system.
bool isEntryName(std::string_view name);

// Attribute bits of a file of that name and status: directory, read-only when the owner may
// not write, hidden for a name that starts with ".", system for anything that is neither a
// regular file, a directory nor a link, archive for regular files and links. A directory
// carries only its directory and hidden bits.
std::uint32_t attributesOf(std::string_view name, mode_t mode);
inline std::uint32_t attributesOf(std::string_view name, const struct stat& status) {
    return attributesOf(name, status.st_mode);
}

// Fills the entry for a name of the folder open at that descriptor; false when the file has
// gone since the folder was read, which leaves nothing to list.
bool describeEntry(int folder, const char* name, unsigned char type, DirEntry& entry);

}  // namespace vorlent
