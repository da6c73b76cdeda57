/*
 * Forwards the dialog's file operations to the search folder and listed file functions, after
 * raising the process's soft descriptor limit to its hard limit on construction.
 */
#include "engine/fs/linux_duplicate_file_system.h"

#include <sys/resource.h>

#include "engine/fs/linux_listed_file.h"
#include "engine/fs/linux_search_folder.h"

namespace vorlent {

LinuxDuplicateFileSystem::LinuxDuplicateFileSystem() {
    struct rlimit limit;
    // Raising the soft limit up to the hard one needs no privilege; if either call fails, the old
    // limit stays and construction goes on.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::unique_ptr<SearchFolder> LinuxDuplicateFileSystem::openSearchRoot(const std::string& folder) {
    return openLinuxSearchRoot(folder);
}

std::int64_t LinuxDuplicateFileSystem::fileAttributes(const ListedFile& file) {
    return linuxListedFileAttributes(file);
}

bool LinuxDuplicateFileSystem::clearFileAttributes(const ListedFile& file) {
    return linuxClearListedFileAttributes(file);
}

int LinuxDuplicateFileSystem::deleteFile(const ListedFile& file) {
    return linuxDeleteListedFile(file);
}

}  // namespace vorlent
