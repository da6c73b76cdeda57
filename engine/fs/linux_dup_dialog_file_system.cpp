#include "engine/fs/linux_dup_dialog_file_system.h"

#include <sys/resource.h>

#include "engine/fs/linux_listed_file.h"
#include "engine/fs/linux_search_folder.h"

namespace vorlent {

LinuxDupDialogFileSystem::LinuxDupDialogFileSystem() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::unique_ptr<SearchFolder> LinuxDupDialogFileSystem::openSearchRoot(const std::string& folder) {
    return openLinuxSearchRoot(folder);
}

std::int64_t LinuxDupDialogFileSystem::fileAttributes(const ListedFile& file) {
    return linuxListedFileAttributes(file);
}

bool LinuxDupDialogFileSystem::clearFileAttributes(ListedFile& file) {
    return linuxClearListedFileAttributes(file);
}

int LinuxDupDialogFileSystem::deleteFile(const ListedFile& file) {
    return linuxDeleteListedFile(file);
}

}  // namespace vorlent
