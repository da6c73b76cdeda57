#include "tests/support/listed_identity.h"

#include "engine/fs/linux_file_system.h"

namespace vorlent::testsupport {

std::optional<EntryIdentity> listedFileIdentity(const std::string& folder,
                                                const std::string& name) {
    LinuxFileSystem files;
    std::unique_ptr<DirectoryListing> listing = files.openListing(folder, kEveryEntry);
    DirEntry entry;
    while (listing && listing->next(entry)) {
        if (!entry.isDirectory() && entry.name == name)
            return EntryIdentity{entry.device, entry.inode, entry.life};
    }
    return std::nullopt;
}

ListedEntry listedNow(const std::string& volumeRoot, const std::string& relativePath,
                      bool isFolder) {
    ListedEntry listed;
    listed.volumeRoot = volumeRoot;
    listed.relativePath = relativePath;
    listed.isFolder = isFolder;
    const std::string path = volumeRoot + "/" + relativePath;
    LinuxFileSystem files;
    if (isFolder) {
        std::unique_ptr<DirectoryListing> listing = files.openListing(path, kEveryEntry);
        if (const std::optional<FolderIdentity> identity =
                listing ? listing->folderIdentity() : std::nullopt) {
            listed.device = identity->device;
            listed.inode = identity->inode;
            listed.mount = identity->mount;
            listed.life = identity->life;
        }
        return listed;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = path.substr(0, slash);
    std::unique_ptr<DirectoryListing> parent = files.openListing(folder, kEveryEntry);
    const std::optional<FolderIdentity> folderIdentity =
        parent ? parent->folderIdentity() : std::nullopt;
    if (const std::optional<EntryIdentity> file =
            listedFileIdentity(folder, path.substr(slash + 1))) {
        listed.device = file->device;
        listed.inode = file->inode;
        listed.life = file->life;
        listed.mount = folderIdentity ? folderIdentity->mount : std::nullopt;
    }
    return listed;
}

}  // namespace vorlent::testsupport
