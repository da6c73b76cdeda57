#include "engine/fs/linux_listed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/fs/entry_status.h"
#include "engine/fs/folder_entries.h"
#include "engine/fs/listed_entry_reach.h"
#include "engine/fs/owned_descriptor.h"

namespace vorlent {

namespace {

// A file, never a folder: what the dialog lists.
int reachFile(const ListedFile& file, ReachedEntry& reached) {
    if (file.isFolder)
        return EISDIR;
    return reachListedEntry(file, reached);
}

// The mode changed through the descriptor of the file itself, so that the name cannot be
// swapped for another file between the check and the change.
bool changeMode(int target, int folder, const std::string& name, mode_t mode) {
    char byDescriptor[64];
    std::snprintf(byDescriptor, sizeof byDescriptor, "/proc/self/fd/%d", target);
    if (chmod(byDescriptor, mode) == 0)
        return true;
    // Without /proc the name is changed instead; it was checked a moment ago.
    return fchmodat(folder, name.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

std::int64_t linuxListedFileAttributes(const ListedFile& file) {
    ReachedEntry reached;
    if (reachFile(file, reached) != 0)
        return -1;
    return attributesOf(reached.name, reached.status.mode);
}

bool linuxClearListedFileAttributes(ListedFile& file) {
    ReachedEntry reached;
    if (reachFile(file, reached) != 0)
        return false;
    const EntryStatus& found = reached.status;
    if (S_ISLNK(found.mode) || (found.mode & S_IWUSR) != 0 || found.links > 1)
        return true;
    OwnedDescriptor target(
        openat(reached.folder.get(), reached.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    EntryStatus held;
    if (!target || readOpenStatus(target.get(), held) != 0 || !held.isTheLifeOf(file) ||
        S_ISLNK(held.mode) || held.links > 1) {
        return false;
    }
    if (!changeMode(target.get(), reached.folder.get(), reached.name,
                    (held.mode & 07777) | S_IWUSR)) {
        return false;
    }
    // The change moved the status-change time of the file held: the same life still.
    if (file.life.clock == InodeLife::Clock::StatusChange &&
        readOpenStatus(target.get(), held) == 0 && held.inode == file.inode) {
        file.life = held.life;
    }
    return true;
}

int linuxDeleteListedFile(const ListedFile& file) {
    ReachedEntry reached;
    // The name is looked at right before it is removed.
    if (const int error = reachFile(file, reached); error != 0)
        return error;
    // Without AT_REMOVEDIR a folder put in the file's place meanwhile is refused too.
    return unlinkat(reached.folder.get(), reached.name.c_str(), 0) == 0 ? 0 : errno;
}

}  // namespace vorlent
