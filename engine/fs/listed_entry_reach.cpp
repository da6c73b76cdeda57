#include "engine/fs/listed_entry_reach.h"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "engine/fs/folder_identity.h"
#include "engine/fs/linux_folder.h"

namespace vorlent {

int reachListedEntry(const ListedEntry& entry, ReachedEntry& reached) {
    const std::vector<std::string_view> names = entry.names();
    if (names.empty() || entry.volumeRoot.empty() ||
        entry.volumeRoot.find('\0') != std::string::npos) {
        return ENOENT;
    }
    for (std::string_view name : names) {
        if (!isEntryName(name))
            return EINVAL;
    }
    // Every folder on the way and the entry itself lie on the mount the entry was listed on.
    const TreeMount listedMount(FolderIdentity{static_cast<dev_t>(entry.device), 0, entry.mount});
    FolderStep step = openFolderAt(entry.volumeRoot.c_str());
    if (step.fd < 0)
        return step.error;
    OwnedDescriptor folder(step.fd);
    if (!listedMount.holds(step.identity))
        return EXDEV;
    for (std::size_t at = 0; at + 1 < names.size(); ++at) {
        step = openFolderBelow(folder.get(), EntryName(names[at]).c_str(), listedMount);
        if (step.fd < 0)
            return step.error;
        folder = OwnedDescriptor(step.fd);
    }
    std::string name(names.back());
    EntryStatus status;
    if (const int error = readEntryStatus(folder.get(), name.c_str(), status); error != 0)
        return error;
    if (S_ISDIR(status.mode) != entry.isFolder)
        return entry.isFolder ? ENOTDIR : EISDIR;
    if (!listedMount.holds(status.identity()))
        return EXDEV;
    if (!status.isTheLifeOf(entry))
        return ESTALE;
    reached.folder = std::move(folder);
    reached.name = std::move(name);
    reached.status = status;
    return 0;
}

}  // namespace vorlent
