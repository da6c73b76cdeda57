#pragma once
// Drive letters. A letter names one mounted volume: "/" is c, every other file system that
// stores files gets the next free letter in the order of its mount point, up to z. Tests and
// benchmarks build a table of their own, naming any directory with a letter.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vorlent {

enum class DriveKind { Fixed, Removable, Network, Optical, Memory };

struct Drive {
    char letter = 'c';           // lower case
    std::string mountPoint;      // native path of the volume's root directory
    std::string fileSystemType;  // as the mount table gives it ("ext4", "vfat", "tmpfs")
    std::string label;           // volume label where known, else empty
    DriveKind kind = DriveKind::Fixed;
};

class DriveTable {
public:
    // Reads the mount table (/proc/self/mounts format) once; the labels come from the links
    // of the labels folder that point at a volume's device.
    static DriveTable fromMountTable(const std::string& mountsFile = "/proc/self/mounts",
                                     const std::string& labelsFolder = "/dev/disk/by-label");

    // Adds or replaces a letter naming that directory (tests, benchmarks).
    void add(Drive drive);

    const std::map<char, Drive>& drives() const { return drives_; }
    // The drive of a letter in either case; nothing when the letter names no volume.
    const Drive* find(char letter) const;

    // The letter of the volume whose mount point is the longest prefix of that native path;
    // nothing when no lettered volume holds it.
    std::optional<char> driveOf(const std::string& nativePath) const;

    // The native path of a path text such as "c:\a\b", "C:\" or "c:" (either letter case),
    // always on the letter's drive: each "\" separates two names, one "\" may end the text.
    // Nothing when the letter names no volume, or when a name is empty, "." or "..", or holds
    // a "/" or a zero byte. Only a root text is meant to come back here: a scanned file is
    // reached again by its listed names, opened below its parent, since a Linux name may
    // itself hold "\".
    std::optional<std::string> nativePath(std::string_view pathText) const;

private:
    std::map<char, Drive> drives_;
};

}  // namespace vorlent
