#include "engine/fs/trash/linux_trash.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "engine/fs/folder_identity.h"
#include "engine/fs/linux_folder.h"
#include "engine/fs/mount_table.h"
#include "engine/fs/owned_descriptor.h"
#include "engine/fs/trash/trash_info.h"

namespace vorlent {

namespace {

constexpr std::string_view kInfoSuffix = ".trashinfo";
// Names tried for one item before giving up: "name", "name.2", ... "name.N".
constexpr int kMostNameTries = 1000;

// A trash folder open with its two subfolders.
struct OpenTrash {
    std::string path;
    OwnedDescriptor files;
    OwnedDescriptor info;
};

bool sameMount(int one, int other) {
    const std::optional<FolderIdentity> first = identifyFolder(one);
    const std::optional<FolderIdentity> second = identifyFolder(other);
    return first && second && TreeMount(*first).holds(*second);
}

// Opens the subfolder of that name, making it with mode 0700 when it is missing; a link or
// anything but a folder is refused.
OwnedDescriptor openOrMakeFolder(int parent, const char* name, int& error) {
    if (mkdirat(parent, name, 0700) != 0 && errno != EEXIST) {
        error = errno;
        return OwnedDescriptor();
    }
    OwnedDescriptor folder(openat(parent, name, kFolderOpenFlags));
    if (!folder)
        error = errno;
    return folder;
}

// files/ and info/ of a trash folder open at that descriptor, on the item's mount.
std::optional<OpenTrash> openTrashParts(OwnedDescriptor trash, std::string path, int itemFolder,
                                        int& error) {
    OpenTrash opened;
    opened.path = std::move(path);
    opened.files = openOrMakeFolder(trash.get(), "files", error);
    if (!opened.files)
        return std::nullopt;
    opened.info = openOrMakeFolder(trash.get(), "info", error);
    if (!opened.info)
        return std::nullopt;
    if (!sameMount(opened.files.get(), itemFolder) || !sameMount(opened.info.get(), itemFolder)) {
        error = EXDEV;
        return std::nullopt;
    }
    return opened;
}

// A trash folder is used only while it is the user's own real folder and no other user may
// write into it.
bool isOwnTrashFolder(int folder, uid_t user) {
    struct stat status;
    return fstat(folder, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == user &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The volume's own trash below its top folder.
std::optional<OpenTrash> openVolumeTrash(int top, const std::string& topPath, uid_t user,
                                         int itemFolder, int& error) {
    const std::string uid = std::to_string(user);
    const std::string below = topPath == "/" ? std::string() : topPath;
    // .Trash, made by the administrator for every user: only a real folder with the sticky
    // bit is trusted, and never through a link.
    OwnedDescriptor shared(openat(top, ".Trash", kFolderOpenFlags));
    struct stat status;
    if (shared && fstat(shared.get(), &status) == 0 && S_ISDIR(status.st_mode) &&
        (status.st_mode & S_ISVTX) != 0 && sameMount(shared.get(), itemFolder)) {
        int ignored = 0;
        OwnedDescriptor own = openOrMakeFolder(shared.get(), uid.c_str(), ignored);
        if (own && isOwnTrashFolder(own.get(), user)) {
            if (std::optional<OpenTrash> opened =
                    openTrashParts(std::move(own), below + "/.Trash/" + uid, itemFolder, ignored)) {
                return opened;
            }
        }
    }
    const std::string name = ".Trash-" + uid;
    OwnedDescriptor own = openOrMakeFolder(top, name.c_str(), error);
    if (!own)
        return std::nullopt;
    if (!isOwnTrashFolder(own.get(), user) || !sameMount(own.get(), itemFolder)) {
        error = EPERM;
        return std::nullopt;
    }
    return openTrashParts(std::move(own), below + "/" + name, itemFolder, error);
}

// The device of the path or of its nearest folder that exists.
std::optional<dev_t> deviceOfNearest(std::string path) {
    while (!path.empty()) {
        struct stat status;
        if (stat(path.c_str(), &status) == 0)
            return status.st_dev;
        const std::size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            return std::nullopt;
        path.resize(slash == 0 ? 1 : slash);
        if (path == "/") {
            if (stat("/", &status) == 0)
                return status.st_dev;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The home trash, made where missing (its folders with mode 0700), when the item lies on its
// file system.
std::optional<OpenTrash> openHomeTrash(const TrashPlaces& places, const ReachedItem& item,
                                       int& error) {
    if (places.homeTrash.empty() || places.homeTrash.front() != '/')
        return std::nullopt;
    const std::optional<dev_t> device = deviceOfNearest(places.homeTrash);
    if (!device || *device != item.status.st_dev)
        return std::nullopt;
    for (std::size_t slash = places.homeTrash.find('/', 1); slash != std::string::npos;
         slash = places.homeTrash.find('/', slash + 1)) {
        mkdir(places.homeTrash.substr(0, slash).c_str(), 0700);
    }
    mkdir(places.homeTrash.c_str(), 0700);
    OwnedDescriptor trash(open(places.homeTrash.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!trash) {
        error = errno;
        return std::nullopt;
    }
    return openTrashParts(std::move(trash), places.homeTrash, item.folder.get(), error);
}

// The names tried in files/: the item's own, then with ".2", ".3", ...; short enough that
// the info file's name fits a folder entry too.
std::string candidateName(const std::string& name, int attempt) {
    std::string suffix;
    if (attempt != 1) {
        suffix = ".";
        suffix += std::to_string(attempt);
    }
    const std::size_t room = NAME_MAX - kInfoSuffix.size() - suffix.size();
    return name.substr(0, room) + suffix;
}

bool writeWhole(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t now = write(fd, text.data() + written, text.size() - written);
        if (now < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += static_cast<std::size_t>(now);
    }
    return true;
}

// The error numbers that say no trash can be had here, rather than that the item changed.
bool meansNoTrash(int error) {
    return error == EROFS || error == EACCES || error == EPERM || error == ENOSPC ||
           error == EDQUOT || error == ELOOP || error == ENOTDIR || error == EXDEV;
}

// Info file first, then the rename; outcome.error set on failure.
void moveInto(OpenTrash& trash, ReachedItem& item, const std::string& originalPath, std::time_t now,
              TrashOutcome& outcome) {
    for (int attempt = 1; attempt <= kMostNameTries; ++attempt) {
        const std::string name = candidateName(item.name, attempt);
        const std::string infoName = name + std::string(kInfoSuffix);
        OwnedDescriptor info(openat(trash.info.get(), infoName.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!info) {
            if (errno == EEXIST)
                continue;
            outcome.error = errno;
            outcome.noTrash = true;
            return;
        }
        const bool written =
            writeWhole(info.get(), trashInfoText(originalPath, now)) && fsync(info.get()) == 0;
        const int writeError = errno;
        info = OwnedDescriptor();
        const auto dropInfo = [&] { unlinkat(trash.info.get(), infoName.c_str(), 0); };
        if (!written) {
            dropInfo();
            outcome.error = writeError;
            outcome.noTrash = true;
            return;
        }
        // The name is looked at again right before it moves: still the item reached.
        struct stat current;
        if (fstatat(item.folder.get(), item.name.c_str(), &current, AT_SYMLINK_NOFOLLOW) != 0 ||
            !isSameItem(current, item.status)) {
            dropInfo();
            outcome.error = ESTALE;
            return;
        }
        if (renameat2(item.folder.get(), item.name.c_str(), trash.files.get(), name.c_str(),
                      RENAME_NOREPLACE) != 0) {
            const int renameError = errno;
            dropInfo();
            // Something left in files/ under that name without its info file: take the next.
            if (renameError == EEXIST)
                continue;
            outcome.error = renameError;
            outcome.noTrash = meansNoTrash(renameError);
            return;
        }
        // Had another item taken the name's place in the moment between the look and the
        // rename, it goes back where it was and nothing counts as trashed.
        struct stat moved;
        if (fstatat(trash.files.get(), name.c_str(), &moved, AT_SYMLINK_NOFOLLOW) != 0 ||
            !isSameItem(moved, item.status)) {
            if (renameat2(trash.files.get(), name.c_str(), item.folder.get(), item.name.c_str(),
                          RENAME_NOREPLACE) == 0) {
                dropInfo();
            }
            outcome.error = ESTALE;
            return;
        }
        outcome.error = 0;
        outcome.trashFolder = trash.path;
        outcome.trashedName = name;
        return;
    }
    outcome.error = EEXIST;
}

}  // namespace

TrashPlaces TrashPlaces::ofThisProcess() {
    TrashPlaces places;
    places.user = geteuid();
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        places.homeTrash = std::string(dataHome) + "/Trash";
        return places;
    }
    std::string home;
    if (const char* variable = std::getenv("HOME"); variable != nullptr && variable[0] == '/') {
        home = variable;
    } else if (const passwd* entry = getpwuid(places.user); entry && entry->pw_dir) {
        home = entry->pw_dir;
    }
    if (!home.empty())
        places.homeTrash = (home == "/" ? std::string() : home) + "/.local/share/Trash";
    return places;
}

std::string mountPointOf(int folder) {
    const std::optional<FolderIdentity> identity = identifyFolder(folder);
    if (!identity || !identity->mount)
        return {};
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::uint64_t id = 0;
        std::string parent, numbers, root, point;
        if (!(fields >> id >> parent >> numbers >> root >> point))
            continue;
        if (id == *identity->mount)
            return decodeOctalEscapes(point);
    }
    return {};
}

TrashOutcome trashReachedItem(ReachedItem& reached, const std::string& originalPath,
                              const TrashPlaces& places, std::time_t now) {
    TrashOutcome outcome;
    int error = 0;
    if (std::optional<OpenTrash> home = openHomeTrash(places, reached, error)) {
        moveInto(*home, reached, originalPath, now, outcome);
        // A home trash on the same file system but another mount of it cannot take the item
        // by a rename; the volume's own trash can.
        if (outcome.error != EXDEV)
            return outcome;
        outcome = TrashOutcome();
    }
    // The volume's top folder: the mount point of the item's mount, reached as a folder of
    // that very mount.
    std::string topPath = mountPointOf(reached.folder.get());
    if (topPath.empty()) {
        outcome.error = ENOENT;
        outcome.noTrash = true;
        return outcome;
    }
    OwnedDescriptor top(open(topPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top || !sameMount(top.get(), reached.folder.get())) {
        outcome.error = top ? EXDEV : errno;
        outcome.noTrash = true;
        return outcome;
    }
    std::optional<OpenTrash> volume =
        openVolumeTrash(top.get(), topPath, places.user, reached.folder.get(), error);
    if (!volume) {
        outcome.error = error != 0 ? error : EACCES;
        outcome.noTrash = true;
        return outcome;
    }
    // In a volume's trash the path is written relative to its top folder, so that the trash
    // still tells the way when the volume is mounted elsewhere.
    std::string recorded = originalPath;
    const std::string prefix = topPath == "/" ? "/" : topPath + "/";
    if (recorded.compare(0, prefix.size(), prefix) == 0)
        recorded.erase(0, prefix.size());
    moveInto(*volume, reached, recorded, now, outcome);
    return outcome;
}

}  // namespace vorlent
