#pragma once
// "Move to Trash" and "Delete..." over a MemoryFileSystem, for the window tests: every call is
// recorded with the item's way, and the item leaves the memory tree (a trashed file reappears
// as a file of its size in the volume's .Trash-1000/files). A test may make every trash
// refuse, as a read-only volume would.

#include <mutex>
#include <string>
#include <vector>

#include "engine/fs/cleanup_file_system.h"
#include "tests/support/memory_file_system.h"

namespace vorlent::testsupport {

class MemoryCleanUpFileSystem final : public CleanUpFileSystem {
public:
    explicit MemoryCleanUpFileSystem(MemoryFileSystem& memory) : memory_(memory) {}

    TrashOutcome moveToTrash(const ListedItem& item) override;
    int deleteFile(const ListedItem& file) override;
    FolderRemoval deleteFolder(const ListedItem& folder) override;

    // Every call so far: "trash /c/a/b", "delete file /c/a", "delete folder /c/a".
    std::vector<std::string> calls() const;
    // Every trash refuses from now on (EROFS), leaving the item where it is.
    void refuseTrash() { refuseTrash_ = true; }

private:
    void record(std::string call);

    MemoryFileSystem& memory_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    bool refuseTrash_ = false;
};

}  // namespace vorlent::testsupport
