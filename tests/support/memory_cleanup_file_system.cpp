#include "tests/support/memory_cleanup_file_system.h"

#include <cerrno>

namespace vorlent::testsupport {

void MemoryCleanUpFileSystem::record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

std::vector<std::string> MemoryCleanUpFileSystem::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

TrashOutcome MemoryCleanUpFileSystem::moveToTrash(const ListedItem& item) {
    const std::string path = item.way.nativePath();
    record("trash " + path);
    TrashOutcome outcome;
    if (refuseTrash_) {
        outcome.error = EROFS;
        outcome.noTrash = true;
        return outcome;
    }
    const std::vector<std::string_view> names = item.way.names();
    const std::string name = names.empty() ? std::string() : std::string(names.back());
    memory_.remove(path);
    const std::string trash = item.way.volumeRoot + "/.Trash-1000";
    if (item.kind == ItemKind::kFile)
        memory_.addFile(trash + "/files/" + name, item.size < 0 ? 0 : item.size);
    else
        memory_.addFolder(trash + "/files/" + name);
    memory_.addFile(trash + "/info/" + name + ".trashinfo", 60);
    outcome.trashFolder = trash;
    outcome.trashedName = name;
    return outcome;
}

int MemoryCleanUpFileSystem::deleteFile(const ListedItem& file) {
    const std::string path = file.way.nativePath();
    record("delete file " + path);
    memory_.remove(path);
    return 0;
}

FolderRemoval MemoryCleanUpFileSystem::deleteFolder(const ListedItem& folder) {
    const std::string path = folder.way.nativePath();
    record("delete folder " + path);
    memory_.remove(path);
    FolderRemoval removal;
    removal.filesRemoved = folder.files < 0 ? 0 : folder.files;
    removal.foldersRemoved = 1;
    return removal;
}

}  // namespace vorlent::testsupport
