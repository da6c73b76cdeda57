#include "engine/fs/removal/linux_folder_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "engine/capped_sum.h"
#include "engine/fs/folder_identity.h"
#include "engine/fs/linux_folder.h"
#include "engine/fs/owned_descriptor.h"
#include "engine/fs/removal/listed_item_reach.h"

namespace vorlent {

namespace {

// One folder being emptied: its descriptor, its names read in full before any is removed (a
// folder changed while it is read may skip entries), and whether something in it stays.
struct Emptying {
    OwnedDescriptor folder;
    std::string name;  // its name in the folder below it on the stack
    struct stat status {};
    std::vector<std::string> names;
    std::size_t next = 0;
    bool keeps = false;
};

// Every name of the folder but "." and ".."; false when it cannot be read.
bool readNames(int folder, std::vector<std::string>& names, int& error) {
    const int copy = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        error = errno;
        return false;
    }
    DIR* listing = fdopendir(copy);
    if (listing == nullptr) {
        error = errno;
        close(copy);
        return false;
    }
    errno = 0;
    while (const dirent* entry = readdir(listing)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
        errno = 0;
    }
    error = errno;
    closedir(listing);
    return error == 0;
}

class Removal {
public:
    explicit Removal(FolderRemoval& outcome) : outcome_(outcome) {}

    void run(ReachedItem& top) {
        Emptying first;
        first.name = top.name;
        first.status = top.status;
        first.folder =
            OwnedDescriptor(openat(top.folder.get(), top.name.c_str(), kFolderOpenFlags));
        const std::optional<FolderIdentity> identity =
            first.folder ? identifyFolder(first.folder.get()) : std::nullopt;
        if (!identity || identity->device != top.status.st_dev ||
            identity->inode != top.status.st_ino) {
            outcome_.error = first.folder ? ESTALE : errno;
            return;
        }
        mount_.emplace(*identity);
        if (!enter(first)) {
            outcome_.error = outcome_.firstLeftError;
            outcome_.foldersLeft = 0;
            return;
        }
        const int below = top.folder.get();
        stack_.push_back(std::move(first));
        while (!stack_.empty()) {
            Emptying& folder = stack_.back();
            if (folder.next < folder.names.size()) {
                step(folder, folder.names[folder.next++]);
                continue;
            }
            Emptying done = std::move(stack_.back());
            stack_.pop_back();
            const int parent = stack_.empty() ? below : stack_.back().folder.get();
            done.names = {};
            done.folder = OwnedDescriptor();
            if (done.keeps || !removeFolder(parent, done)) {
                ++outcome_.foldersLeft;
                if (!stack_.empty())
                    stack_.back().keeps = true;
            }
        }
    }

private:
    bool enter(Emptying& folder) {
        int error = 0;
        if (!readNames(folder.folder.get(), folder.names, error)) {
            leave(error);
            return false;
        }
        return true;
    }

    void leave(int error) {
        if (outcome_.firstLeftError == 0)
            outcome_.firstLeftError = error;
    }

    // One entry of the folder on top of the stack.
    void step(Emptying& folder, const std::string& name) {
        struct stat status;
        if (fstatat(folder.folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            // Gone since the folder was read: nothing to remove.
            if (errno != ENOENT) {
                leave(errno);
                ++outcome_.filesLeft;
                folder.keeps = true;
            }
            return;
        }
        if (!S_ISDIR(status.st_mode)) {
            if (unlinkat(folder.folder.get(), name.c_str(), 0) == 0) {
                ++outcome_.filesRemoved;
                if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode))
                    outcome_.bytesRemoved = cappedSum(outcome_.bytesRemoved, status.st_size);
            } else if (errno != ENOENT) {
                leave(errno);
                ++outcome_.filesLeft;
                folder.keeps = true;
            }
            return;
        }
        Emptying sub;
        sub.name = name;
        sub.status = status;
        // A mount point shows another volume (or this one again): never entered, and the
        // folders above it stay. A folder swapped since its status was read is not entered
        // either.
        const FolderStep step = openFolderBelow(folder.folder.get(), name.c_str(), *mount_);
        sub.folder = OwnedDescriptor(step.fd);
        if (!sub.folder || step.identity.device != status.st_dev ||
            step.identity.inode != status.st_ino) {
            leave(!sub.folder ? step.error : ESTALE);
            ++outcome_.foldersLeft;
            folder.keeps = true;
            return;
        }
        if (!enter(sub)) {
            ++outcome_.foldersLeft;
            folder.keeps = true;
            return;
        }
        // The reference to folder dies with the push; the caller's loop reads the top anew.
        stack_.push_back(std::move(sub));
    }

    // The emptied folder's name, checked to name it still.
    bool removeFolder(int parent, const Emptying& done) {
        struct stat status;
        if (fstatat(parent, done.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !isSameItem(status, done.status)) {
            leave(ESTALE);
            return false;
        }
        if (unlinkat(parent, done.name.c_str(), AT_REMOVEDIR) != 0) {
            leave(errno);
            return false;
        }
        ++outcome_.foldersRemoved;
        return true;
    }

    FolderRemoval& outcome_;
    std::optional<TreeMount> mount_;
    std::vector<Emptying> stack_;
};

}  // namespace

FolderRemoval removeReachedFolder(ReachedItem& folder) {
    FolderRemoval outcome;
    Removal(outcome).run(folder);
    return outcome;
}

}  // namespace vorlent
