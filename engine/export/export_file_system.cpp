#include "engine/export/export_file_system.h"

#include <utility>

namespace vorlent {

namespace {

class ExportListing final : public DirectoryListing {
public:
    ExportListing(std::shared_ptr<const ExportTree> tree, std::uint32_t folder,
                  std::string_view pattern)
        : tree_(std::move(tree)), folder_(tree_->folders[folder]), pattern_(pattern) {}

    bool next(DirEntry& entry) override {
        while (position_ < folder_.entries.size()) {
            const ExportEntry& listed = folder_.entries[position_++];
            const std::string_view name = tree_->name(listed);
            if (!admitsEveryName(pattern_) && !matchesPattern(name, pattern_))
                continue;
            entry = DirEntry{};
            entry.name = name;
            entry.attributes = exportAttributes(name, listed);
            if (listed.folder != 0)
                return true;
            entry.size = listed.size;
            entry.allocated = tree_->allocated(listed);
            entry.modified = tree_->modified(listed);
            const ExportIdentity identity = tree_->identity(folder_, listed);
            entry.device = identity.device;
            entry.inode = identity.inode;
            entry.linkCount = identity.linkCount;
            return true;
        }
        return false;
    }

    std::unique_ptr<DirectoryListing> openSubfolder(std::string_view name,
                                                    std::string_view pattern) override {
        // The walk opens the subfolder it was just given: found at once. Otherwise by name.
        const ExportEntry* found = nullptr;
        if (position_ > 0 && tree_->name(folder_.entries[position_ - 1]) == name) {
            found = &folder_.entries[position_ - 1];
        } else {
            for (const ExportEntry& entry : folder_.entries) {
                if (tree_->name(entry) == name) {
                    found = &entry;
                    break;
                }
            }
        }
        refusedMountPoint_ = false;
        if (!found || found->folder == 0)
            return nullptr;
        const ExportFolder& subfolder = tree_->folders[found->folder - 1];
        if (subfolder.unreadable) {
            refusedMountPoint_ = subfolder.mountPoint;
            return nullptr;
        }
        return std::make_unique<ExportListing>(tree_, found->folder - 1, pattern);
    }

    bool refusedMountPoint() const override { return refusedMountPoint_; }

private:
    std::shared_ptr<const ExportTree> tree_;
    const ExportFolder& folder_;
    std::string pattern_;
    std::size_t position_ = 0;
    bool refusedMountPoint_ = false;
};

}  // namespace

std::uint32_t exportAttributes(std::string_view name, const ExportEntry& entry) {
    const std::uint32_t hidden = !name.empty() && name.front() == '.' ? kHidden : 0u;
    return hidden | (entry.folder != 0 ? kDirectory : kArchive);
}

ExportFileSystem::ExportFileSystem(std::string rootPath, std::shared_ptr<const ExportTree> tree)
    : rootPath_(std::move(rootPath)), tree_(std::move(tree)) {}

std::shared_ptr<const ExportTree> ExportFileSystem::tree() const {
    std::lock_guard lock(mutex_);
    return tree_;
}

void ExportFileSystem::replaceTree(std::shared_ptr<const ExportTree> tree) {
    std::lock_guard lock(mutex_);
    tree_ = std::move(tree);
}

std::optional<ExportFileSystem::Found> ExportFileSystem::find(const ExportTree& tree,
                                                              const std::string& path) const {
    if (path == rootPath_)
        return Found{};
    if (!path.starts_with(rootPath_) || path.size() <= rootPath_.size() + 1 ||
        path[rootPath_.size()] != '/')
        return std::nullopt;
    std::string_view rest = std::string_view(path).substr(rootPath_.size() + 1);
    Found found;
    while (true) {
        const std::size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        const ExportEntry* match = nullptr;
        for (const ExportEntry& entry : tree.folders[found.folder].entries) {
            if (tree.name(entry) == name) {
                match = &entry;
                break;
            }
        }
        if (!match)
            return std::nullopt;
        if (slash == std::string_view::npos) {
            if (match->folder == 0)
                return Found{found.folder, match};
            return Found{match->folder - 1, nullptr};
        }
        if (match->folder == 0)
            return std::nullopt;
        found.folder = match->folder - 1;
        rest = rest.substr(slash + 1);
    }
}

std::optional<FreeSpaceFigures> ExportFileSystem::freeSpace(const std::string& path) {
    const std::shared_ptr<const ExportTree> tree = this->tree();
    if (!find(*tree, path))
        return std::nullopt;
    const std::optional<ExportDrive>& drive = tree->metadata.drive;
    if (!drive || drive->clusterSize <= 0 || drive->driveSize < 0 || drive->driveFree < 0)
        return FreeSpaceFigures{0, 512, 0, 0};
    return FreeSpaceFigures{1, drive->clusterSize, drive->driveFree / drive->clusterSize,
                            drive->driveSize / drive->clusterSize};
}

std::optional<VolumeInformation> ExportFileSystem::volumeInformation(const std::string& path) {
    const std::shared_ptr<const ExportTree> tree = this->tree();
    if (!find(*tree, path))
        return std::nullopt;
    VolumeInformation information;
    information.maximumNameLength = 255;
    if (tree->metadata.drive)
        information.fileSystemName = tree->metadata.drive->fileSystemName.substr(0, 9);
    return information;
}

std::unique_ptr<DirectoryListing> ExportFileSystem::openListing(const std::string& folder,
                                                                std::string_view pattern) {
    std::shared_ptr<const ExportTree> tree = this->tree();
    const std::optional<Found> found = find(*tree, folder);
    if (!found || found->file || tree->folders[found->folder].unreadable)
        return nullptr;
    return std::make_unique<ExportListing>(std::move(tree), found->folder, pattern);
}

bool ExportFileSystem::canEnterDirectory(const std::string& path) {
    const std::shared_ptr<const ExportTree> tree = this->tree();
    const std::optional<Found> found = find(*tree, path);
    return found && !found->file;
}

std::optional<ExportFileSystem::FolderInTree> ExportFileSystem::folderAt(
    const std::string& path) const {
    std::shared_ptr<const ExportTree> tree = this->tree();
    const std::optional<Found> found = find(*tree, path);
    if (!found || found->file || tree->folders[found->folder].unreadable)
        return std::nullopt;
    return FolderInTree{std::move(tree), found->folder};
}

std::unique_ptr<DuplicateIndex> ExportFileSystem::takeCountedNames(const std::string& folder) {
    const std::shared_ptr<const ExportTree> tree = this->tree();
    if (folder != rootPath_ || !tree->countedNames)
        return nullptr;
    return tree->countedNames->take();
}

std::int64_t ExportFileSystem::fileAttributes(const std::string& path) {
    const std::shared_ptr<const ExportTree> tree = this->tree();
    const std::optional<Found> found = find(*tree, path);
    if (!found || !found->file)
        return found && path != rootPath_ ? std::int64_t{kDirectory} : -1;
    // Nothing in the file can be changed.
    return exportAttributes(tree->name(*found->file), *found->file) | kReadOnly;
}

}  // namespace vorlent
