/*
 * Turns mount table text into entries and finds the one that holds a path. readMountTable splits
 * each line into fields and decodes them afterwards, so an escaped blank cannot split a field.
 * mountHolding then compares the decoded mount points with the path through pathIsWithin.
 */
#include "engine/fs/mount_table.h"

#include <fstream>

namespace vorlent {

namespace {

bool isOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// The next field of a line separated by blanks; empty at the end of the line.
std::string_view nextField(std::string_view& line) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    std::size_t end = line.find_first_of(" \t", start);
    if (end == std::string_view::npos)
        end = line.size();
    std::string_view field = line.substr(start, end - start);
    line.remove_prefix(end);
    return field;
}

}  // namespace

std::string decodeOctalEscapes(std::string_view field) {
    std::string decoded;
    decoded.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three octal digits must follow the backslash, so "\04" at the end of a field stays as
        // written.
        if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) &&
            isOctalDigit(field[i + 2]) && isOctalDigit(field[i + 3])) {
            // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space. The digits are then skipped and the
            // result is not decoded again, so "\134040" becomes the text "\040".
            int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            decoded.push_back(static_cast<char>(value & 0xff));
            i += 3;
        } else {
            decoded.push_back(field[i]);
        }
    }
    return decoded;
}

std::vector<MountEntry> readMountTable(const std::string& mountsFile) {
    std::vector<MountEntry> table;
    std::ifstream in(mountsFile);
    std::string line;
    while (std::getline(in, line)) {
        std::string_view rest = line;
        std::string_view device = nextField(rest);
        std::string_view mountPoint = nextField(rest);
        std::string_view type = nextField(rest);
        // Tested before decoding, so a device whose name starts with an escaped "#" is not taken
        // for a comment line.
        if (device.empty() || mountPoint.empty() || type.empty() || device.front() == '#')
            continue;
        table.push_back(
            {decodeOctalEscapes(device), decodeOctalEscapes(mountPoint), decodeOctalEscapes(type)});
    }
    return table;
}

bool pathIsWithin(std::string_view path, std::string_view mountPoint) {
    if (mountPoint.size() > 1 && mountPoint.ends_with('/'))
        mountPoint.remove_suffix(1);
    if (!path.starts_with(mountPoint))
        return false;
    // "/" needs its own case: in "/mnt" the byte after it is "m", not a slash. Past this line the
    // path is longer than the mount point, so the index below is in range.
    if (path.size() == mountPoint.size() || mountPoint == "/")
        return true;
    return path[mountPoint.size()] == '/';
}

const MountEntry* mountHolding(const std::vector<MountEntry>& table, std::string_view path) {
    const MountEntry* holder = nullptr;
    for (const auto& entry : table) {
        if (!pathIsWithin(path, entry.mountPoint))
            continue;
        // With "/" and "/mnt" in the table, "/mnt/x" goes to "/mnt"; the equal sign lets a later
        // mount on the same point win. The result points into the table and lasts only as long as
        // its entries stay in place.
        if (!holder || entry.mountPoint.size() >= holder->mountPoint.size())
            holder = &entry;
    }
    return holder;
}

}  // namespace vorlent
