#pragma once
// The machine's file system with the tree of a scan file beside it, for the windows opened on
// a file: the paths at and below the file's root path (which is no absolute path, so that it
// names no folder of the machine) go to the file's file system, every other path to the
// machine's. The duplicate files dialog's file system does the same, and deletes nothing in
// the file's tree.

#include <memory>
#include <string>
#include <utility>

#include "engine/export/export_file_system.h"
#include "engine/fs/cleanup_file_system.h"
#include "engine/fs/dup_dialog_file_system.h"
#include "engine/fs/file_system.h"

namespace vorlent {

class FileSystemWithScanFile final : public FileSystem {
public:
    FileSystemWithScanFile(std::unique_ptr<FileSystem> machine,
                           std::unique_ptr<ExportFileSystem> file)
        : machine_(std::move(machine)), file_(std::move(file)) {}

    ExportFileSystem& file() { return *file_; }

    std::unique_ptr<DirectoryListing> openListing(const std::string& folder,
                                                  std::string_view pattern) override {
        return of(folder).openListing(folder, pattern);
    }
    std::optional<FreeSpaceFigures> freeSpace(const std::string& path) override {
        return of(path).freeSpace(path);
    }
    std::optional<VolumeInformation> volumeInformation(const std::string& path) override {
        return of(path).volumeInformation(path);
    }
    // Only the machine has a current directory.
    std::string currentDirectory() override { return machine_->currentDirectory(); }
    bool canEnterDirectory(const std::string& path) override {
        return of(path).canEnterDirectory(path);
    }
    std::int64_t fileAttributes(const std::string& path) override {
        return of(path).fileAttributes(path);
    }
    std::unique_ptr<DuplicateIndex> takeCountedNames(const std::string& folder) override {
        return of(folder).takeCountedNames(folder);
    }

private:
    FileSystem& of(const std::string& path);

    std::unique_ptr<FileSystem> machine_;
    std::unique_ptr<ExportFileSystem> file_;
};

class DupDialogFileSystemWithScanFile final : public DupDialogFileSystem {
public:
    // The file's file system must outlive this object.
    DupDialogFileSystemWithScanFile(std::unique_ptr<DupDialogFileSystem> machine,
                                    ExportFileSystem& file);
    ~DupDialogFileSystemWithScanFile() override;

    std::unique_ptr<SearchFolder> openSearchRoot(const std::string& folder) override;
    std::int64_t fileAttributes(const ListedFile& file) override;
    bool clearFileAttributes(ListedFile& file) override;
    // EROFS in the file's tree.
    int deleteFile(const ListedFile& file) override;
    bool deletesIn(const std::string& volumeRoot) const override;

private:
    bool inFile(const std::string& path) const;

    std::unique_ptr<DupDialogFileSystem> machine_;
    ExportFileSystem& file_;
    std::unique_ptr<DupDialogFileSystem> fileSearch_;
};

// "Move to Trash" and "Delete..." on the machine's drives; none in the file's tree.
class CleanUpFileSystemWithScanFile final : public CleanUpFileSystem {
public:
    // The file's file system must outlive this object.
    CleanUpFileSystemWithScanFile(std::unique_ptr<CleanUpFileSystem> machine,
                                  const ExportFileSystem& file)
        : machine_(std::move(machine)), file_(file) {}

    TrashOutcome moveToTrash(const ListedItem& item) override;
    int deleteFile(const ListedItem& file) override;
    FolderRemoval deleteFolder(const ListedItem& folder) override;
    bool changesIn(const std::string& volumeRoot) const override;

private:
    bool inFile(const std::string& path) const;

    std::unique_ptr<CleanUpFileSystem> machine_;
    const ExportFileSystem& file_;
};

// True when the path is the root path or lies below it ("/" after it).
bool isAtOrBelow(const std::string& path, const std::string& root);

}  // namespace vorlent
