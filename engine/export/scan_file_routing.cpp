#include "engine/export/scan_file_routing.h"

#include <cerrno>

#include "engine/export/export_dup_dialog_file_system.h"

namespace vorlent {

bool isAtOrBelow(const std::string& path, const std::string& root) {
    return path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/');
}

FileSystem& FileSystemWithScanFile::of(const std::string& path) {
    if (isAtOrBelow(path, file_->rootPath()))
        return *file_;
    return *machine_;
}

DupDialogFileSystemWithScanFile::DupDialogFileSystemWithScanFile(
    std::unique_ptr<DupDialogFileSystem> machine, ExportFileSystem& file)
    : machine_(std::move(machine)),
      file_(file),
      fileSearch_(std::make_unique<ExportDupDialogFileSystem>(file)) {}

DupDialogFileSystemWithScanFile::~DupDialogFileSystemWithScanFile() = default;

bool DupDialogFileSystemWithScanFile::inFile(const std::string& path) const {
    return isAtOrBelow(path, file_.rootPath());
}

std::unique_ptr<SearchFolder> DupDialogFileSystemWithScanFile::openSearchRoot(
    const std::string& folder) {
    return inFile(folder) ? fileSearch_->openSearchRoot(folder) : machine_->openSearchRoot(folder);
}

std::int64_t DupDialogFileSystemWithScanFile::fileAttributes(const ListedFile& file) {
    return inFile(file.volumeRoot) ? fileSearch_->fileAttributes(file)
                                   : machine_->fileAttributes(file);
}

bool DupDialogFileSystemWithScanFile::clearFileAttributes(ListedFile& file) {
    return inFile(file.volumeRoot) ? false : machine_->clearFileAttributes(file);
}

int DupDialogFileSystemWithScanFile::deleteFile(const ListedFile& file) {
    return inFile(file.volumeRoot) ? EROFS : machine_->deleteFile(file);
}

bool DupDialogFileSystemWithScanFile::deletesIn(const std::string& volumeRoot) const {
    return !inFile(volumeRoot) && machine_->deletesIn(volumeRoot);
}

bool CleanUpFileSystemWithScanFile::inFile(const std::string& path) const {
    return isAtOrBelow(path, file_.rootPath());
}

TrashOutcome CleanUpFileSystemWithScanFile::moveToTrash(const ListedItem& item) {
    if (inFile(item.way.volumeRoot))
        return {EROFS, false, {}, {}};
    return machine_->moveToTrash(item);
}

int CleanUpFileSystemWithScanFile::deleteFile(const ListedItem& file) {
    return inFile(file.way.volumeRoot) ? EROFS : machine_->deleteFile(file);
}

FolderRemoval CleanUpFileSystemWithScanFile::deleteFolder(const ListedItem& folder) {
    if (inFile(folder.way.volumeRoot)) {
        FolderRemoval removal;
        removal.error = EROFS;
        return removal;
    }
    return machine_->deleteFolder(folder);
}

bool CleanUpFileSystemWithScanFile::changesIn(const std::string& volumeRoot) const {
    return !inFile(volumeRoot) && machine_->changesIn(volumeRoot);
}

}  // namespace vorlent
