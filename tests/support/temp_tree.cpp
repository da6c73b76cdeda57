/*
 * Builds real files, folders, links and fifos in a fresh folder under /tmp and removes them when
 * the object goes. Each maker walks from the root to the parent folder with one open per name,
 * then works on the last name relative to that descriptor, so a tree may grow deeper than a single
 * path argument could reach. Makers report errors as test failures, not exceptions, and the test
 * runs on. Mounted volumes are noted in order; the destructor unmounts them backwards, empties the
 * folder and removes it.
 */
#include "tests/support/temp_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/fs/owned_descriptor.h"

namespace vorlent::testsupport {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// An entry as a descriptor of the folder that holds it and its name there.
struct Place {
    OwnedDescriptor folder;
    std::string name;
};

std::vector<std::string> namesOf(const std::string& relative) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        if (end > start)
            names.push_back(relative.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// The place of the entry at that relative path, reached name by name; the missing folders on
// the way are made when `make` says so. No folder when the way cannot be gone.
Place placeOf(const std::string& root, const std::string& relative, bool make) {
    const std::vector<std::string> names = namesOf(relative);
    Place place{OwnedDescriptor(open(root.c_str(), kFolderFlags)),
                names.empty() ? "" : names.back()};
    // For "a/b/c" this enters a, then b, and leaves c to the caller. A name that can't be opened
    // leaves no folder, which ends the loop.
    for (std::size_t at = 0; at + 1 < names.size() && place.folder; ++at) {
        if (make && mkdirat(place.folder.get(), names[at].c_str(), 0755) == 0)
            fchmodat(place.folder.get(), names[at].c_str(), 0755, 0);  // whatever the mask
        place.folder = OwnedDescriptor(openat(place.folder.get(), names[at].c_str(), kFolderFlags));
    }
    return place;
}

// Reads errno, so it must follow the failed call before another call can change it.
std::string failure(const std::string& what, const std::string& relative) {
    return "cannot " + what + " " + relative + ": " + std::strerror(errno);
}

// A symbolic link to a folder counts as no folder here, so removal unlinks it and doesn't enter
// its target.
bool isFolderIn(int folder, const char* name) {
    struct stat status;
    return fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

// Removes everything below the folder at that path, however deep and whatever its modes: every
// folder is made the owner's to change before it is entered or moved, and every subfolder of a
// subfolder is first moved up to the top, so no operation works deep down in the tree and
// none recurses. Stops after a round in which nothing could be removed or moved.
void removeBelow(const std::string& root) {
    constexpr int kNoFollow = kFolderFlags | O_NOFOLLOW;
    const OwnedDescriptor top(open(root.c_str(), kNoFollow));
    if (!top)
        return;
    int moved = 0;
    // For a/b/c, round one moves b to the top as .removing-0 and removes a, round two moves c to
    // .removing-1 and removes .removing-0, round three removes .removing-1, and round four finds
    // nothing and stops.
    for (bool progress = true; progress;) {
        progress = false;
        // fdopendir() takes over the descriptor it gets, so it is given a duplicate. The duplicate
        // shares its read position with top, hence the rewind: without it a later round would
        // start at the end.
        DIR* listing = fdopendir(dup(top.get()));
        if (listing == nullptr)
            return;
        rewinddir(listing);
        std::vector<std::string> names;
        while (dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(listing);
        for (const std::string& name : names) {
            if (!isFolderIn(top.get(), name.c_str())) {
                progress = unlinkat(top.get(), name.c_str(), 0) == 0 || progress;
                continue;
            }
            fchmodat(top.get(), name.c_str(), 0700, 0);
            const int folder = openat(top.get(), name.c_str(), kNoFollow);
            // From here closedir() closes the folder's descriptor as well; only when fdopendir()
            // fails must it be closed by hand.
            DIR* inner = folder < 0 ? nullptr : fdopendir(folder);
            if (inner == nullptr) {
                if (folder >= 0)
                    close(folder);
                continue;
            }
            while (dirent* entry = readdir(inner)) {
                const std::string innerName = entry->d_name;
                if (innerName == "." || innerName == "..")
                    continue;
                if (!isFolderIn(folder, innerName.c_str())) {
                    progress = unlinkat(folder, innerName.c_str(), 0) == 0 || progress;
                    continue;
                }
                // Moving a folder rewrites its "..": it must be writable.
                fchmodat(folder, innerName.c_str(), 0700, 0);
                int result;
                // RENAME_NOREPLACE keeps a move from replacing an entry of that name; each EEXIST
                // tries the next number.
                while ((result = renameat2(folder, innerName.c_str(), top.get(),
                                           (".removing-" + std::to_string(moved++)).c_str(),
                                           RENAME_NOREPLACE)) != 0 &&
                       errno == EEXIST) {
                }
                progress = result == 0 || progress;
            }
            closedir(inner);
            progress = unlinkat(top.get(), name.c_str(), AT_REMOVEDIR) == 0 || progress;
        }
    }
}

}  // namespace

TempTree::TempTree(Volume volume) {
    char pattern[] = "/tmp/vorlent-tree-XXXXXX";
    // mkdtemp() writes the name into the array. On failure root_ stays empty, and the destructor
    // then has nothing to do.
    if (mkdtemp(pattern) == nullptr) {
        ADD_FAILURE() << failure("make", pattern);
        return;
    }
    root_ = pattern;
    // If the mount is refused, the tree stays on the volume of /tmp, and no failure is reported.
    if (volume == Volume::Memory &&
        mount("tmpfs", root_.c_str(), "tmpfs", 0, "size=64m,mode=755") == 0) {
        mounts_.push_back(root_);
    }
    chmod(root_.c_str(), 0755);
}

TempTree::~TempTree() {
    if (root_.empty())
        return;
    // Backwards, so a volume mounted inside another goes first. This comes before the removal,
    // since a mount point can't be removed.
    for (auto mountPoint = mounts_.rbegin(); mountPoint != mounts_.rend(); ++mountPoint)
        umount2(mountPoint->c_str(), MNT_DETACH);
    removeBelow(root_);
    EXPECT_EQ(rmdir(root_.c_str()), 0) << failure("remove", root_);
}

void TempTree::folder(const std::string& relative, mode_t mode) const {
    const Place place = placeOf(root_, relative, true);
    struct stat status;
    // An existing folder is accepted and gets the mode too. Give a mode that shuts out the owner
    // after filling the folder, since later calls open it on their way.
    if (!place.folder ||
        (mkdirat(place.folder.get(), place.name.c_str(), mode) != 0 && errno != EEXIST) ||
        fstatat(place.folder.get(), place.name.c_str(), &status, 0) != 0 ||
        !S_ISDIR(status.st_mode) ||
        fchmodat(place.folder.get(), place.name.c_str(), mode, 0) != 0) {
        ADD_FAILURE() << failure("make the folder", relative);
    }
}

void TempTree::file(const std::string& relative, std::uint64_t size, mode_t mode) const {
    const Place place = placeOf(root_, relative, true);
    const OwnedDescriptor file(place.folder ? openat(place.folder.get(), place.name.c_str(),
                                                     O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode)
                                            : -1);
    // ftruncate() gives the size without writing data, so the content reads as zeros. fchmod()
    // follows because the mode given at creation passes the umask and an existing file ignores it.
    if (!file || ftruncate(file.get(), static_cast<off_t>(size)) != 0 ||
        fchmod(file.get(), mode) != 0) {
        ADD_FAILURE() << failure("make the file", relative);
    }
}

std::string TempTree::write(const std::string& relative, std::string_view text) const {
    const Place place = placeOf(root_, relative, true);
    const OwnedDescriptor file(place.folder ? openat(place.folder.get(), place.name.c_str(),
                                                     O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                                            : -1);
    bool written = static_cast<bool>(file);
    // write() may take less than asked: if 4 of 10 bytes go, the next step writes the other 6.
    // Empty text skips the loop and leaves an empty file.
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t step = ::write(file.get(), text.data() + done, text.size() - done);
        written = step > 0;
        done += written ? static_cast<std::size_t>(step) : 0;
    }
    if (!written)
        ADD_FAILURE() << failure("write the file", relative);
    return path(relative);
}

void TempTree::symbolicLink(const std::string& target, const std::string& relative) const {
    const Place place = placeOf(root_, relative, true);
    if (!place.folder || symlinkat(target.c_str(), place.folder.get(), place.name.c_str()) != 0)
        ADD_FAILURE() << failure("make the link", relative);
}

void TempTree::hardLink(const std::string& existing, const std::string& relative) const {
    const Place from = placeOf(root_, existing, false);
    const Place to = placeOf(root_, relative, true);
    if (!from.folder || !to.folder ||
        linkat(from.folder.get(), from.name.c_str(), to.folder.get(), to.name.c_str(), 0) != 0) {
        ADD_FAILURE() << failure("link to " + existing + " as", relative);
    }
}

void TempTree::fifo(const std::string& relative, mode_t mode) const {
    const Place place = placeOf(root_, relative, true);
    if (!place.folder || mkfifoat(place.folder.get(), place.name.c_str(), mode) != 0 ||
        fchmodat(place.folder.get(), place.name.c_str(), mode, 0) != 0) {
        ADD_FAILURE() << failure("make the fifo", relative);
    }
}

bool TempTree::mountMemoryVolume(const std::string& relative) {
    folder(relative);
    // A refused mount returns false without a test failure and leaves the plain folder; noting the
    // volume only after success keeps the destructor from unmounting what was not mounted here.
    if (mount("tmpfs", path(relative).c_str(), "tmpfs", 0, "size=1m") != 0)
        return false;
    mounts_.push_back(path(relative));
    return true;
}

}  // namespace vorlent::testsupport
