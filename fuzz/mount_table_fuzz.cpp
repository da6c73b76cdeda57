// The mount table as /proc/self/mounts gives it, and the drive table read from it.
//
// Input: the text of a mount table.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fs/drive_table.h"
#include "engine/fs/mount_table.h"
#include "fuzz/fuzz_check.h"

namespace {

using vorlent::fuzz::require;

// The table is handed over as a file, as the program reads it; it lives in memory only.
class MemoryFile {
public:
    explicit MemoryFile(std::string_view text) : fd_(memfd_create("mounts", 0)) {
        require(fd_ >= 0, "a memory file can be made");
        for (std::size_t written = 0; written < text.size();) {
            const ssize_t step = write(fd_, text.data() + written, text.size() - written);
            require(step > 0, "the memory file takes the table");
            written += static_cast<std::size_t>(step);
        }
    }
    ~MemoryFile() { close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

// A field as the kernel writes it: blanks, line ends and "\" as octal escapes; a "#" that
// would start a line too, as a line that starts with "#" is a comment.
std::string escaped(std::string_view field, bool startsLine) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\' || (c == '#' && i == 0 && startsLine)) {
            text += '\\';
            text += static_cast<char>('0' + (c >> 6));
            text += static_cast<char>('0' + ((c >> 3) & 7));
            text += static_cast<char>('0' + (c & 7));
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

void checkEntries(const std::vector<vorlent::MountEntry>& entries, std::string_view text) {
    std::size_t lines = 1;
    for (char c : text)
        lines += c == '\n';
    require(entries.size() <= lines, "at most one entry a line");
    for (const auto& entry : entries) {
        require(!entry.device.empty() && !entry.mountPoint.empty() && !entry.type.empty(),
                "every field of an entry holds something");
        require(vorlent::pathIsWithin(entry.mountPoint, entry.mountPoint),
                "a mount point holds itself");
        require(vorlent::pathIsWithin(entry.mountPoint + "/x", entry.mountPoint),
                "a mount point holds the names below it");
    }
}

// The table written again in the kernel's format reads back as it was.
void checkRewritten(const std::vector<vorlent::MountEntry>& entries) {
    std::string text;
    for (const auto& entry : entries) {
        text += escaped(entry.device, true) + ' ' + escaped(entry.mountPoint, false) + ' ' +
                escaped(entry.type, false) + " rw 0 0\n";
    }
    const MemoryFile file(text);
    const std::vector<vorlent::MountEntry> again = vorlent::readMountTable(file.path());
    require(again.size() == entries.size(), "the rewritten table has as many entries");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        require(again[i].device == entries[i].device &&
                    again[i].mountPoint == entries[i].mountPoint &&
                    again[i].type == entries[i].type,
                "each rewritten entry reads back as it was");
    }
}

// The holder of a path is the longest mount point that holds it, the last of equals.
void checkHolders(const std::vector<vorlent::MountEntry>& entries) {
    constexpr std::size_t kChecked = 32;  // the check costs entries x entries
    for (std::size_t i = 0; i < entries.size() && i < kChecked; ++i) {
        const std::string path = entries[i].mountPoint + "/below";
        const vorlent::MountEntry* holder = vorlent::mountHolding(entries, path);
        require(holder != nullptr, "a path below a mount point has a holder");
        require(vorlent::pathIsWithin(path, holder->mountPoint), "the holder holds the path");
        for (const auto& entry : entries) {
            if (&entry <= holder || !vorlent::pathIsWithin(path, entry.mountPoint))
                continue;
            require(entry.mountPoint.size() < holder->mountPoint.size(),
                    "no later mount point that holds the path is as long");
        }
        for (const auto& entry : entries) {
            if (vorlent::pathIsWithin(path, entry.mountPoint))
                require(entry.mountPoint.size() <= holder->mountPoint.size(),
                        "no mount point that holds the path is longer");
        }
    }
}

// Letters: "/" is c, the others d, e, ... in the order of their mount points, up to z; no
// mount point twice, every one absolute.
void checkDrives(const vorlent::DriveTable& drives) {
    char expectedLetter = 'd';
    std::string previous;
    std::set<std::string> mountPoints;
    for (const auto& [letter, drive] : drives.drives()) {
        require(letter >= 'c' && letter <= 'z' && drive.letter == letter, "letters c to z");
        require(drive.mountPoint.starts_with('/'), "every mount point is absolute");
        require(mountPoints.insert(drive.mountPoint).second, "no mount point twice");
        require((letter == 'c') == (drive.mountPoint == "/"), "the root and only the root is c");
        if (letter == 'c')
            continue;
        require(letter == expectedLetter++, "the letters from d on have no gaps");
        require(previous < drive.mountPoint, "the letters follow the mount points' order");
        previous = drive.mountPoint;
        const std::optional<std::string> root = drives.nativePath(std::string{letter, ':'});
        require(root == drive.mountPoint, "a letter's root text is its mount point");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    require(vorlent::decodeOctalEscapes(text).size() <= text.size(),
            "decoding never makes a text longer");
    if (text.find('\\') == std::string_view::npos)
        require(vorlent::decodeOctalEscapes(text) == text, "a text without escapes stays as it is");

    const MemoryFile file(text);
    const std::vector<vorlent::MountEntry> entries = vorlent::readMountTable(file.path());
    checkEntries(entries, text);
    checkRewritten(entries);
    checkHolders(entries);
    checkDrives(vorlent::DriveTable::fromMountTable(file.path(), "/nonexistent-labels-folder"));
    return 0;
}
