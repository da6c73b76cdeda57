#pragma once
// The duplicate files dialog's file system over any FileSystem: the search reads its folders
// through listings of every entry, and a listed file is reached again by listing its way down
// from the volume's root, name by name. A file is the file listed while its name still lists
// with the same inode; the listings tell no device, so every file and folder shows device 0
// and the listings' own rule keeps the search and the deletion on one volume. Used with test
// file systems, and wherever no faster way to the file system is given.

#include <memory>
#include <string>

#include "engine/fs/dup_dialog_file_system.h"
#include "engine/fs/file_system.h"

namespace vorlent {

class ListingDupDialogFileSystem final : public DupDialogFileSystem {
public:
    // The file system must outlive this object and every folder it opens.
    explicit ListingDupDialogFileSystem(FileSystem& fileSystem) : fileSystem_(fileSystem) {}

    std::unique_ptr<SearchFolder> openSearchRoot(const std::string& folder) override;
    std::int64_t fileAttributes(const ListedFile& file) override;
    bool clearFileAttributes(const ListedFile& file) override;
    int deleteFile(const ListedFile& file) override;

private:
    // The listed file's native path when its name still lists as the file listed; else an
    // error number.
    int reach(const ListedFile& file, std::string& path);

    FileSystem& fileSystem_;
};

}  // namespace vorlent
