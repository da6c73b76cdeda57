#include "engine/fs/linux_cleanup_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/fs/entry_status.h"
#include "engine/fs/linux_listed_file.h"
#include "engine/fs/listed_entry_reach.h"

namespace vorlent {

namespace {

// Counts the entries directly in the folder as a walk counts them: subfolders by the
// entry's type, everything else a file. False when the folder cannot be read.
bool countEntries(int parent, const std::string& name, std::int64_t& files, std::int64_t& folders) {
    const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* listing = fdopendir(fd);
    if (listing == nullptr) {
        close(fd);
        return false;
    }
    files = 0;
    folders = 0;
    while (const dirent* entry = readdir(listing)) {
        const std::string_view entryName(entry->d_name);
        if (entryName == "." || entryName == "..")
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat status;
            if (fstatat(dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
        }
        ++(type == DT_DIR ? folders : files);
    }
    closedir(listing);
    return true;
}

// The entry as the scan listed it (device, inode, mount, the inode's life), a folder or not
// as the item's kind says.
ListedEntry listedEntryOf(const ListedItem& item) {
    ListedEntry entry = item.way;
    entry.isFolder = item.kind == ItemKind::kFolder;
    return entry;
}

}  // namespace

int reachGuarded(const ListedItem& item, ReachedItem& reached) {
    ReachedItem found;
    if (const int error = reachAndCheck(item, found); error != 0)
        return error;
    ReachedEntry guarded;
    if (const int error = reachListedEntry(listedEntryOf(item), guarded); error != 0)
        return error;
    reached.folder = std::move(guarded.folder);
    reached.name = std::move(guarded.name);
    reached.rootIdentity = found.rootIdentity;
    if (fstatat(reached.folder.get(), reached.name.c_str(), &reached.status, AT_SYMLINK_NOFOLLOW) !=
        0) {
        return errno;
    }
    if (!isSameItem(reached.status, found.status))
        return kChangedSinceScan;
    return 0;
}

int reachAndCheck(const ListedItem& item, ReachedItem& reached) {
    if (const int error = reachListedItem(item.way, item.kind, reached); error != 0)
        return error;
    if (item.kind == ItemKind::kFile) {
        const bool sized = S_ISREG(reached.status.st_mode) || S_ISLNK(reached.status.st_mode);
        const std::int64_t size = sized ? reached.status.st_size : 0;
        if (item.size >= 0 && size != item.size)
            return kChangedSinceScan;
        return 0;
    }
    if (item.files < 0 && item.folders < 0)
        return 0;
    std::int64_t files = 0;
    std::int64_t folders = 0;
    // A folder that cannot be read was listed as an empty one: it must read as empty now too
    // for the check to pass, so that a folder whose content is unknown is never taken blind.
    if (!countEntries(reached.folder.get(), reached.name, files, folders))
        return item.files == 0 && item.folders == 0 ? 0 : kChangedSinceScan;
    if ((item.files >= 0 && files != item.files) || (item.folders >= 0 && folders != item.folders))
        return kChangedSinceScan;
    return 0;
}

LinuxCleanUpFileSystem::LinuxCleanUpFileSystem() : places_(TrashPlaces::ofThisProcess()) {}

LinuxCleanUpFileSystem::LinuxCleanUpFileSystem(TrashPlaces places) : places_(std::move(places)) {}

TrashOutcome LinuxCleanUpFileSystem::moveToTrash(const ListedItem& item) {
    ReachedItem reached;
    if (const int error = reachGuarded(item, reached); error != 0) {
        TrashOutcome outcome;
        outcome.error = error;
        return outcome;
    }
    return trashReachedItem(reached, item.way.nativePath(), places_, std::time(nullptr));
}

int LinuxCleanUpFileSystem::deleteFile(const ListedItem& file) {
    ReachedItem found;
    if (const int error = reachAndCheck(file, found); error != 0)
        return error;
    found = ReachedItem();
    // Removed as the duplicate files dialog removes a file, by the one guarded way, as listed.
    return linuxDeleteListedFile(listedEntryOf(file));
}

FolderRemoval LinuxCleanUpFileSystem::deleteFolder(const ListedItem& folder) {
    ReachedItem reached;
    if (const int error = reachGuarded(folder, reached); error != 0) {
        FolderRemoval outcome;
        outcome.error = error;
        return outcome;
    }
    return removeReachedFolder(reached);
}

}  // namespace vorlent
