#pragma once
// The duplicate files dialog's file system over a file system held in memory, for tests: the
// search reads its folders through listings of every entry (the listings may come through a
// double that watches or holds them), and a listed file is reached again by listing its way
// down from the volume's root, name by name. A file is the file listed while its name still
// lists with the same inode; the listings tell no device, so every file and folder shows
// device 0 and the listings' own rule keeps the search and the deletion on one volume. The
// attributes are read, cleared and the file removed in the memory file system itself.

#include <memory>
#include <string>

#include "engine/fs/dup_dialog_file_system.h"
#include "engine/fs/file_system.h"
#include "tests/support/memory_file_system.h"

namespace vorlent {

class ListingDupDialogFileSystem final : public DupDialogFileSystem {
public:
    // Lists through the first, changes the second, the one the first shows; both must outlive
    // this object and every folder it opens.
    ListingDupDialogFileSystem(FileSystem& listings, MemoryFileSystem& memory)
        : fileSystem_(listings), memory_(memory) {}
    explicit ListingDupDialogFileSystem(MemoryFileSystem& memory)
        : ListingDupDialogFileSystem(memory, memory) {}

    std::unique_ptr<SearchFolder> openSearchRoot(const std::string& folder) override;
    std::int64_t fileAttributes(const ListedFile& file) override;
    bool clearFileAttributes(ListedFile& file) override;
    int deleteFile(const ListedFile& file) override;

private:
    // The listed file's native path when its name still lists as the file listed; else an
    // error number.
    int reach(const ListedFile& file, std::string& path);

    FileSystem& fileSystem_;
    MemoryFileSystem& memory_;
};

}  // namespace vorlent
