#pragma once
// The mount table in the format of /proc/self/mounts: one mounted file system a line, its
// device, mount point and type, with spaces and other awkward bytes written as octal escapes.

#include <string>
#include <string_view>
#include <vector>

namespace vorlent {

struct MountEntry {
    std::string device;
    std::string mountPoint;
    std::string type;
};

// Every entry of the table in its order, escapes decoded; empty when it cannot be read.
std::vector<MountEntry> readMountTable(const std::string& mountsFile);

// "\040" and its like become the byte they stand for; anything else stays as written.
std::string decodeOctalEscapes(std::string_view field);

// True when the path is the mount point or lies below it (whole names only: /mnt/a does not
// hold /mnt/ab).
bool pathIsWithin(std::string_view path, std::string_view mountPoint);

// The entry whose mount point is the longest that holds the path; of several mounts on one
// point, the last one, which hides the others. nullptr when none holds it.
const MountEntry* mountHolding(const std::vector<MountEntry>& table, std::string_view path);

}  // namespace vorlent
