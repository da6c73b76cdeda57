#pragma once
// The entries of a folder as getdents gives them, and the details of each as a listing tells
// them: what the folder names, and what a stat of the name adds.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/fs/file_system.h"
#include "engine/fs/linux_folder.h"

namespace vorlent {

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
