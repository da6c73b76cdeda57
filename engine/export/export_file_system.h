#pragma once
// The file system of a scan read from an export file: its folders list their entries in the
// file's order with the file's sizes, times and hard-link identities, so the scan's own walk
// makes the scan model of the file as a scan of those files would, the file list shows a
// folder's files and the duplicate files dialog searches the tree. The files are not on this
// machine: nothing can be deleted or changed. Every path lies below the root path given.
//
// The tree can be replaced (the file read again); listings already open keep the tree they
// were opened on.

#include <memory>
#include <mutex>
#include <string>

#include "engine/export/export_tree.h"
#include "engine/fs/file_system.h"

namespace vorlent {

class ExportFileSystem final : public FileSystem {
public:
    ExportFileSystem(std::string rootPath, std::shared_ptr<const ExportTree> tree);

    const std::string& rootPath() const { return rootPath_; }
    std::shared_ptr<const ExportTree> tree() const;
    void replaceTree(std::shared_ptr<const ExportTree> tree);

    // The drive figures of the file's own metadata; where it has none (ncdu's, gdu's files),
    // a volume of no size and no clusters, so that no slack is made up.
    std::optional<FreeSpaceFigures> freeSpace(const std::string& path) override;
    std::optional<VolumeInformation> volumeInformation(const std::string& path) override;
    std::unique_ptr<DirectoryListing> openListing(const std::string& folder,
                                                  std::string_view pattern) override;
    std::string currentDirectory() override { return rootPath_; }
    bool canEnterDirectory(const std::string& path) override;
    // Read-only besides: nothing in the file can be changed.
    std::int64_t fileAttributes(const std::string& path) override;
    // The names counted as the file was read, for the first walk of the whole tree.
    std::unique_ptr<DuplicateIndex> takeCountedNames(const std::string& folder) override;

    // The tree now read and the index of the folder at that path in it, for the duplicate
    // files dialog's search; none when no folder of the tree lies there or it was not listed.
    struct FolderInTree {
        std::shared_ptr<const ExportTree> tree;
        std::uint32_t folder = 0;
    };
    std::optional<FolderInTree> folderAt(const std::string& path) const;

private:
    // The folder at that path (the root's index 0), or none; the last name may name a file,
    // whose entry is given then.
    struct Found {
        std::uint32_t folder = 0;
        const ExportEntry* file = nullptr;
    };
    std::optional<Found> find(const ExportTree& tree, const std::string& path) const;

    std::string rootPath_;
    mutable std::mutex mutex_;
    std::shared_ptr<const ExportTree> tree_;
};

// The attribute bits of an entry of the file: archive for files and links (the file cannot
// tell a link from a device), hidden for a name that starts with ".", directory for folders.
std::uint32_t exportAttributes(std::string_view name, const ExportEntry& entry);

}  // namespace vorlent
