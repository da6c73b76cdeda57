#include "engine/fs/removal/listed_item_reach.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/fs/linux_folder.h"

namespace vorlent {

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
    FolderStep step = openFolderAt(item.volumeRoot.c_str());
    if (step.fd < 0)
        return step.error;
    OwnedDescriptor folder(step.fd);
    const FolderIdentity rootIdentity = step.identity;
    const TreeMount mount(rootIdentity);
    for (std::size_t at = 0; at + 1 < names.size(); ++at) {
        step = openFolderBelow(folder.get(), EntryName(names[at]).c_str(), mount);
        if (step.fd < 0)
            return step.error;
        folder = OwnedDescriptor(step.fd);
    }
    reached.name.assign(names.back());
    if (fstatat(folder.get(), reached.name.c_str(), &reached.status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    const bool isFolder = S_ISDIR(reached.status.st_mode);
    if (kind == ItemKind::kFile && isFolder)
        return EISDIR;
    if (kind == ItemKind::kFolder && !isFolder)
        return S_ISLNK(reached.status.st_mode) ? ELOOP : ENOTDIR;
    if (reached.status.st_dev != rootIdentity.device)
        return isFolder ? EBUSY : ESTALE;
    if (item.inode != 0 &&
        (reached.status.st_dev != item.device || reached.status.st_ino != item.inode)) {
        return ESTALE;
    }
    if (isFolder) {
        // A folder that another mount shows (a bind mount of this very volume included) is
        // not the volume's own: it is never moved or emptied.
        step = openFolderBelow(folder.get(), reached.name.c_str(), mount);
        if (step.fd < 0)
            return step.error == EXDEV ? EBUSY : step.error;
        const OwnedDescriptor opened(step.fd);
        if (step.identity.device != reached.status.st_dev ||
            step.identity.inode != reached.status.st_ino) {
            return ESTALE;
        }
    }
    reached.folder = std::move(folder);
    reached.rootIdentity = rootIdentity;
    return 0;
}

}  // namespace vorlent
