#include "engine/export/export_dup_dialog_file_system.h"

#include <cerrno>
#include <utility>

namespace vorlent {

namespace {

// One folder of the file's tree, listed in the file's order; "." and ".." are not in it.
class ExportSearchFolder final : public SearchFolder {
public:
    ExportSearchFolder(std::shared_ptr<const ExportTree> tree, std::uint32_t folder)
        : tree_(std::move(tree)), folder_(folder) {}

    bool next(SearchEntry& entry) override {
        const ExportFolder& folder = tree_->folders[folder_];
        if (position_ == folder.entries.size())
            return false;
        last_ = &folder.entries[position_++];
        entry.name = tree_->name(*last_);
        entry.isFolder = last_->folder != 0;
        return true;
    }

    std::optional<SearchFileDetails> details(std::string_view name) override {
        if (!last_ || last_->folder != 0 || tree_->name(*last_) != name)
            return std::nullopt;
        const ExportIdentity identity = tree_->identity(tree_->folders[folder_], *last_);
        SearchFileDetails details;
        details.size = last_->size;
        details.modified = tree_->modified(*last_);
        details.device = identity.device;
        details.inode = identity.inode;
        return details;
    }

    SubfolderOpening openSubfolder(std::string_view name) override {
        for (const ExportEntry& entry : tree_->folders[folder_].entries) {
            if (entry.folder == 0 || tree_->name(entry) != name)
                continue;
            if (tree_->folders[entry.folder - 1].unreadable)
                return {};
            return {std::make_unique<ExportSearchFolder>(tree_, entry.folder - 1)};
        }
        return {};
    }

    SearchFolderIdentity identity() const override { return {0, folder_}; }

private:
    std::shared_ptr<const ExportTree> tree_;
    std::uint32_t folder_;
    std::size_t position_ = 0;
    const ExportEntry* last_ = nullptr;
};

}  // namespace

std::unique_ptr<SearchFolder> ExportDupDialogFileSystem::openSearchRoot(const std::string& folder) {
    std::optional<ExportFileSystem::FolderInTree> found = file_.folderAt(folder);
    if (!found)
        return nullptr;
    return std::make_unique<ExportSearchFolder>(std::move(found->tree), found->folder);
}

std::int64_t ExportDupDialogFileSystem::fileAttributes(const ListedFile& file) {
    return file_.fileAttributes(file.nativePath());
}

bool ExportDupDialogFileSystem::clearFileAttributes(ListedFile&) {
    return false;
}

int ExportDupDialogFileSystem::deleteFile(const ListedFile&) {
    return EROFS;
}

bool ExportDupDialogFileSystem::deletesIn(const std::string&) const {
    return false;
}

}  // namespace vorlent
