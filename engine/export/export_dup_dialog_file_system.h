#pragma once
// What the duplicate files dialog searches in the tree of a scan read from a file: the folders
// and files of the file, in its order, with its sizes and times. The files are not on this
// machine: nothing is cleared or deleted, and the dialog offers no deletion here.

#include <memory>
#include <string>

#include "engine/export/export_file_system.h"
#include "engine/fs/dup_dialog_file_system.h"

namespace vorlent {

class ExportDupDialogFileSystem final : public DupDialogFileSystem {
public:
    // The file's file system must outlive this object and every folder it opens.
    explicit ExportDupDialogFileSystem(ExportFileSystem& file) : file_(file) {}

    std::unique_ptr<SearchFolder> openSearchRoot(const std::string& folder) override;
    // The attributes the file's file system tells, while the name is still in its tree.
    std::int64_t fileAttributes(const ListedFile& file) override;
    bool clearFileAttributes(ListedFile& file) override;
    // EROFS: the scan in the file cannot be changed.
    int deleteFile(const ListedFile& file) override;
    bool deletesIn(const std::string& volumeRoot) const override;

private:
    ExportFileSystem& file_;
};

}  // namespace vorlent
