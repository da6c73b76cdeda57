#include "engine/fs/removal/listed_item_reach.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/fs/folder_entries.h"

namespace vorlent {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

int reachListedItem(const ListedEntry& item, ItemKind kind, ReachedItem& reached) {
    const std::vector<std::string_view> names = item.names();
    if (names.empty() || item.volumeRoot.empty() ||
        item.volumeRoot.find('\0') != std::string::npos) {
        return ENOENT;
    }
    for (std::string_view name : names) {
        if (!isEntryName(name))
            return EINVAL;
    }
    OwnedDescriptor root(open(item.volumeRoot.c_str(), kFolderFlags));
    if (!root)
        return errno;
    const std::optional<FolderIdentity> rootIdentity = identifyFolder(root.get());
    if (!rootIdentity)
        return errno != 0 ? errno : EIO;
    const TreeMount mount(*rootIdentity);
    OwnedDescriptor folder(fcntl(root.get(), F_DUPFD_CLOEXEC, 0));
    if (!folder)
        return errno;
    for (std::size_t step = 0; step + 1 < names.size(); ++step) {
        const std::string name(names[step]);
        OwnedDescriptor next(openat(folder.get(), name.c_str(), kFolderFlags));
        if (!next)
            return errno;
        const std::optional<FolderIdentity> identity = identifyFolder(next.get());
        if (!identity)
            return EIO;
        if (!mount.holds(*identity))
            return EXDEV;
        folder = std::move(next);
    }
    reached.name.assign(names.back());
    if (fstatat(folder.get(), reached.name.c_str(), &reached.status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    const bool isFolder = S_ISDIR(reached.status.st_mode);
    if (kind == ItemKind::kFile && isFolder)
        return EISDIR;
    if (kind == ItemKind::kFolder && !isFolder)
        return S_ISLNK(reached.status.st_mode) ? ELOOP : ENOTDIR;
    if (reached.status.st_dev != rootIdentity->device)
        return isFolder ? EBUSY : ESTALE;
    if (item.inode != 0 &&
        (reached.status.st_dev != item.device || reached.status.st_ino != item.inode)) {
        return ESTALE;
    }
    if (isFolder) {
        // A folder that another mount shows (a bind mount of this very volume included) is
        // not the volume's own: it is never moved or emptied.
        OwnedDescriptor opened(openat(folder.get(), reached.name.c_str(), kFolderFlags));
        if (!opened)
            return errno;
        const std::optional<FolderIdentity> identity = identifyFolder(opened.get());
        if (!identity)
            return EIO;
        if (!mount.holds(*identity))
            return EBUSY;
        if (identity->device != reached.status.st_dev || identity->inode != reached.status.st_ino)
            return ESTALE;
    }
    reached.root = std::move(root);
    reached.folder = std::move(folder);
    reached.rootIdentity = *rootIdentity;
    return 0;
}

}  // namespace vorlent
