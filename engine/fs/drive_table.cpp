#include "engine/fs/drive_table.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/fs/mount_table.h"
#include "engine/text.h"

namespace vorlent {

namespace {

// File systems that hold no user files: the kernel's views of itself and its helpers.
constexpr std::array<std::string_view, 30> kPseudoFileSystems = {
    "proc",       "sysfs",    "cgroup",    "cgroup2",     "devpts",      "devtmpfs",
    "mqueue",     "debugfs",  "tracefs",   "securityfs",  "pstore",      "bpf",
    "configfs",   "fusectl",  "hugetlbfs", "binfmt_misc", "autofs",      "efivarfs",
    "rpc_pipefs", "nsfs",     "ramfs",     "selinuxfs",   "nfsd",        "cpuset",
    "binder",     "binderfs", "usbfs",     "xenfs",       "fuse.portal", "fuse.gvfsd-fuse",
};

constexpr std::array<std::string_view, 14> kNetworkFileSystems = {
    "nfs", "nfs4", "cifs",      "smb3",           "smbfs", "sshfs",      "fuse.sshfs",
    "afs", "ceph", "glusterfs", "fuse.glusterfs", "davfs", "fuse.davfs", "9p",
};

template <std::size_t N>
bool isOneOf(std::string_view type, const std::array<std::string_view, N>& types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Below /proc, /sys, /dev and /run the system mounts its own helpers; desktops mount removable
// media below /run/media.
bool isSystemMountPoint(std::string_view mountPoint) {
    if (pathIsWithin(mountPoint, "/run/media"))
        return false;
    for (std::string_view system : {"/proc", "/sys", "/dev", "/run"}) {
        if (pathIsWithin(mountPoint, system))
            return true;
    }
    return false;
}

// A single file mounted over another (containers do this with /etc/hosts) is no volume to
// browse; a mount point that cannot be looked at is taken as the table gives it.
bool isMountedFile(const std::string& mountPoint) {
    std::error_code error;
    auto status = std::filesystem::symlink_status(mountPoint, error);
    return !error && status.type() != std::filesystem::file_type::directory;
}

DriveKind kindOf(const MountEntry& mount) {
    if (mount.type == "tmpfs")
        return DriveKind::Memory;
    if (isOneOf(mount.type, kNetworkFileSystems))
        return DriveKind::Network;
    if (mount.type == "iso9660" || mount.type == "udf")
        return DriveKind::Optical;
    if (pathIsWithin(mount.mountPoint, "/run/media") || pathIsWithin(mount.mountPoint, "/media")) {
        return DriveKind::Removable;
    }
    return DriveKind::Fixed;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lowerAscii(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The labels folder writes awkward bytes of a label as "\x20" and its like.
std::string decodeHexEscapes(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            hexValue(text[i + 2]) >= 0 && hexValue(text[i + 3]) >= 0) {
            decoded.push_back(
                static_cast<char>(hexValue(text[i + 2]) * 16 + hexValue(text[i + 3])));
            i += 3;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

// The label of every device that the labels folder names, by the device's resolved path.
std::vector<std::pair<std::string, std::string>> readLabels(const std::string& labelsFolder) {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> labels;
    std::error_code error;
    for (fs::directory_iterator link(labelsFolder, error), end; !error && link != end;
         link.increment(error)) {
        fs::path device = fs::canonical(link->path(), error);
        if (error) {
            error.clear();
            continue;
        }
        labels.emplace_back(device.string(), decodeHexEscapes(link->path().filename().string()));
    }
    return labels;
}

std::string labelOf(const std::string& device,
                    const std::vector<std::pair<std::string, std::string>>& labels) {
    if (!device.starts_with('/'))
        return {};
    std::error_code error;
    std::string resolved = std::filesystem::canonical(device, error).string();
    if (error)
        return {};
    for (const auto& [labelled, label] : labels) {
        if (labelled == resolved)
            return label;
    }
    return {};
}

// One name of a path text, between its "\" separators. The text maps to a native path that
// must stay on its drive: "." and ".." would climb, a "/" would be a separator of its own, a
// zero byte would cut the path short, and no listing ever gives an empty name.
bool isNameInPathText(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace

DriveTable DriveTable::fromMountTable(const std::string& mountsFile,
                                      const std::string& labelsFolder) {
    std::vector<MountEntry> mounts = readMountTable(mountsFile);
    // A later mount on a point hides the earlier ones.
    std::vector<MountEntry> visible;
    for (auto& mount : mounts) {
        std::erase_if(visible,
                      [&](const MountEntry& v) { return v.mountPoint == mount.mountPoint; });
        visible.push_back(std::move(mount));
    }
    std::erase_if(visible, [](const MountEntry& mount) {
        if (mount.mountPoint == "/")
            return false;
        return !mount.mountPoint.starts_with('/') || isOneOf(mount.type, kPseudoFileSystems) ||
               isSystemMountPoint(mount.mountPoint) || isMountedFile(mount.mountPoint);
    });
    std::sort(visible.begin(), visible.end(),
              [](const MountEntry& a, const MountEntry& b) { return a.mountPoint < b.mountPoint; });

    auto labels = readLabels(labelsFolder);
    DriveTable table;
    char nextLetter = 'd';
    for (const auto& mount : visible) {
        char letter = mount.mountPoint == "/" ? 'c' : nextLetter;
        if (letter > 'z')
            continue;
        if (letter != 'c')
            ++nextLetter;
        table.add(
            {letter, mount.mountPoint, mount.type, labelOf(mount.device, labels), kindOf(mount)});
    }
    return table;
}

void DriveTable::add(Drive drive) {
    drive.letter = lowerAscii(drive.letter);
    char letter = drive.letter;
    drives_[letter] = std::move(drive);
}

const Drive* DriveTable::find(char letter) const {
    auto drive = drives_.find(lowerAscii(letter));
    return drive == drives_.end() ? nullptr : &drive->second;
}

std::optional<char> DriveTable::driveOf(const std::string& nativePath) const {
    std::optional<char> letter;
    std::size_t longest = 0;
    for (const auto& [candidate, drive] : drives_) {
        if (!pathIsWithin(nativePath, drive.mountPoint))
            continue;
        if (!letter || drive.mountPoint.size() > longest) {
            letter = candidate;
            longest = drive.mountPoint.size();
        }
    }
    return letter;
}

std::optional<std::string> DriveTable::nativePath(std::string_view pathText) const {
    if (pathText.size() < 2 || pathText[1] != ':')
        return std::nullopt;
    const Drive* drive = find(pathText[0]);
    if (!drive)
        return std::nullopt;
    std::string_view rest = pathText.substr(2);
    if (rest.starts_with('\\'))
        rest.remove_prefix(1);
    std::string path = drive->mountPoint;
    if (rest.empty())
        return path;
    if (rest.ends_with('\\'))
        rest.remove_suffix(1);
    if (!path.ends_with('/'))
        path += '/';
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(rest.find('\\', start), rest.size());
        const std::string_view name = rest.substr(start, end - start);
        if (!isNameInPathText(name))
            return std::nullopt;
        path += name;
        if (end == rest.size())
            return path;
        path += '/';
        start = end + 1;
    }
}

}  // namespace vorlent
