#include "engine/fs/folder_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "engine/fs/inode_life.h"

namespace vorlent {

std::optional<FolderIdentity> identifyFolder(int fd) {
    struct statx status;
    if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID | kLifeMask, &status) == 0) {
        FolderIdentity identity;
        identity.device = makedev(status.stx_dev_major, status.stx_dev_minor);
        identity.inode = status.stx_ino;
        if (status.stx_mask & STATX_MNT_ID)
            identity.mount = status.stx_mnt_id;
        identity.life = lifeOf(status);
        return identity;
    }
    // A system without statx (or one that forbids it): the device alone tells the volume.
    struct stat plain;
    if (fstat(fd, &plain) != 0)
        return std::nullopt;
    return FolderIdentity{plain.st_dev, plain.st_ino, std::nullopt, lifeOf(plain)};
}

}  // namespace vorlent
