#pragma once
// The duplicate search's file system and folder passing every call on to inner ones, for
// doubles and benchmarks that watch a call or two: a subclass overrides only its hooks.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/fs/dup_dialog_file_system.h"

namespace vorlent::testsupport {

class ForwardingSearchFolder : public SearchFolder {
public:
    explicit ForwardingSearchFolder(std::unique_ptr<SearchFolder> inner)
        : inner_(std::move(inner)) {}

    bool next(SearchEntry& entry) override { return inner_->next(entry); }
    std::optional<SearchFileDetails> details(std::string_view name) override {
        return inner_->details(name);
    }
    SubfolderOpening openSubfolder(std::string_view name) override {
        return inner_->openSubfolder(name);
    }
    SearchFolderIdentity identity() const override { return inner_->identity(); }

protected:
    SearchFolder& inner() { return *inner_; }

private:
    std::unique_ptr<SearchFolder> inner_;
};

// The folder wrapped in a Folder made with the extra arguments; nullptr stays nullptr, so a
// folder that cannot be opened still fails to open.
template <typename Folder, typename... Args>
std::unique_ptr<SearchFolder> wrapSearchFolder(std::unique_ptr<SearchFolder> folder,
                                               Args&&... args) {
    if (!folder)
        return nullptr;
    return std::make_unique<Folder>(std::move(folder), std::forward<Args>(args)...);
}

class ForwardingDupDialogFileSystem : public DupDialogFileSystem {
public:
    explicit ForwardingDupDialogFileSystem(DupDialogFileSystem& inner) : inner_(inner) {}

    std::unique_ptr<SearchFolder> openSearchRoot(const std::string& folder) override {
        return inner_.openSearchRoot(folder);
    }
    std::int64_t fileAttributes(const ListedFile& file) override {
        return inner_.fileAttributes(file);
    }
    bool clearFileAttributes(ListedFile& file) override { return inner_.clearFileAttributes(file); }
    int deleteFile(const ListedFile& file) override { return inner_.deleteFile(file); }

protected:
    DupDialogFileSystem& inner() { return inner_; }

private:
    DupDialogFileSystem& inner_;
};

}  // namespace vorlent::testsupport
