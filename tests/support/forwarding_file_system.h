#pragma once
// A file system and a listing that pass every call on to inner ones, for test doubles that
// hook one or two calls and leave the rest as they are: a subclass overrides only its hooks.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/fs/file_system.h"

namespace vorlent::testsupport {

class ForwardingListing : public DirectoryListing {
public:
    explicit ForwardingListing(std::unique_ptr<DirectoryListing> inner)
        : inner_(std::move(inner)) {}

    bool next(DirEntry& entry) override { return inner_->next(entry); }
    std::unique_ptr<DirectoryListing> openSubfolder(std::string_view name,
                                                    std::string_view pattern) override {
        return inner_->openSubfolder(name, pattern);
    }
    bool refusedMountPoint() const override { return inner_->refusedMountPoint(); }
    std::optional<FolderIdentity> folderIdentity() const override {
        return inner_->folderIdentity();
    }

protected:
    DirectoryListing& inner() { return *inner_; }

private:
    std::unique_ptr<DirectoryListing> inner_;
};

// The listing wrapped in a Listing made with the extra arguments; nullptr stays nullptr, so a
// folder that cannot be opened still fails to open.
template <typename Listing, typename... Args>
std::unique_ptr<DirectoryListing> wrapListing(std::unique_ptr<DirectoryListing> listing,
                                              Args&&... args) {
    if (!listing)
        return nullptr;
    return std::make_unique<Listing>(std::move(listing), std::forward<Args>(args)...);
}

class ForwardingFileSystem : public FileSystem {
public:
    explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

    std::unique_ptr<DirectoryListing> openListing(const std::string& folder,
                                                  std::string_view pattern) override {
        return inner_.openListing(folder, pattern);
    }
    std::optional<FreeSpaceFigures> freeSpace(const std::string& path) override {
        return inner_.freeSpace(path);
    }
    std::optional<VolumeInformation> volumeInformation(const std::string& path) override {
        return inner_.volumeInformation(path);
    }
    std::string currentDirectory() override { return inner_.currentDirectory(); }
    bool canEnterDirectory(const std::string& path) override {
        return inner_.canEnterDirectory(path);
    }
    std::int64_t fileAttributes(const std::string& path) override {
        return inner_.fileAttributes(path);
    }

protected:
    FileSystem& inner() { return inner_; }

private:
    FileSystem& inner_;
};

}  // namespace vorlent::testsupport
