#include "engine/fs/listed_entry_reach.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/fs/folder_entries.h"
#include "engine/fs/folder_identity.h"

namespace vorlent {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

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
    OwnedDescriptor folder(open(entry.volumeRoot.c_str(), kFolderFlags));
    if (!folder)
        return errno;
    for (std::size_t step = 0;; ++step) {
        const std::optional<FolderIdentity> identity = identifyFolder(folder.get());
        if (!identity)
            return EIO;
        if (!listedMount.holds(*identity))
            return EXDEV;
        if (step + 1 == names.size())
            break;
        const std::string name(names[step]);
        OwnedDescriptor next(openat(folder.get(), name.c_str(), kFolderFlags));
        if (!next)
            return errno;
        folder = std::move(next);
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
