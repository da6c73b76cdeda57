#include "tests/support/listing_dup_dialog_file_system.h"

#include <cerrno>
#include <mutex>
#include <utility>

namespace vorlent {

namespace {

class ListingSearchFolder final : public SearchFolder {
public:
    explicit ListingSearchFolder(std::unique_ptr<DirectoryListing> listing)
        : listing_(std::move(listing)) {}

    bool next(SearchEntry& entry) override {
        if (!listing_->next(last_))
            return false;
        entry.name = last_.name;
        entry.isFolder = last_.isDirectory();
        return true;
    }

    std::optional<SearchFileDetails> details(std::string_view name) override {
        // The listing read the details with the entry.
        if (name != last_.name || last_.isDirectory())
            return std::nullopt;
        return SearchFileDetails{last_.size, last_.modified, 0, last_.inode, std::nullopt, {}};
    }

    SubfolderOpening openSubfolder(std::string_view name) override {
        // A listing is used by one thread at a time.
        std::lock_guard lock(openMutex_);
        std::unique_ptr<DirectoryListing> sub = listing_->openSubfolder(name, kEveryEntry);
        if (!sub)
            return {};
        return {std::make_unique<ListingSearchFolder>(std::move(sub)), false};
    }

    SearchFolderIdentity identity() const override { return {}; }

private:
    std::unique_ptr<DirectoryListing> listing_;
    DirEntry last_;
    std::mutex openMutex_;
};

}  // namespace

std::unique_ptr<SearchFolder> ListingDupDialogFileSystem::openSearchRoot(
    const std::string& folder) {
    std::unique_ptr<DirectoryListing> listing = fileSystem_.openListing(folder, kEveryEntry);
    if (!listing)
        return nullptr;
    return std::make_unique<ListingSearchFolder>(std::move(listing));
}

int ListingDupDialogFileSystem::reach(const ListedFile& file, std::string& path) {
    const std::vector<std::string_view> names = file.names();
    if (names.empty())
        return ENOENT;
    std::unique_ptr<DirectoryListing> folder =
        fileSystem_.openListing(file.volumeRoot, kEveryEntry);
    for (std::size_t step = 0; folder && step + 1 < names.size(); ++step)
        folder = folder->openSubfolder(names[step], kEveryEntry);
    if (!folder)
        return ENOENT;
    DirEntry entry;
    while (folder->next(entry)) {
        if (entry.name != names.back())
            continue;
        if (entry.isDirectory())
            return EISDIR;
        if (entry.inode != file.inode)
            return ESTALE;
        path = file.nativePath();
        return 0;
    }
    return ENOENT;
}

std::int64_t ListingDupDialogFileSystem::fileAttributes(const ListedFile& file) {
    std::string path;
    if (reach(file, path) != 0)
        return -1;
    return fileSystem_.fileAttributes(path);
}

bool ListingDupDialogFileSystem::clearFileAttributes(ListedFile& file) {
    std::string path;
    return reach(file, path) == 0 && memory_.setFileAttributes(path, 0);
}

int ListingDupDialogFileSystem::deleteFile(const ListedFile& file) {
    std::string path;
    if (const int error = reach(file, path); error != 0)
        return error;
    return memory_.deleteFile(path);
}

}  // namespace vorlent
