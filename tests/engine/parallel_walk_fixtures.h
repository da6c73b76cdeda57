#pragma once
// Helpers for the tests of the walk on several threads: the whole result of a walk as text,
// to compare a walk on several threads with the sequential one, and a file system that
// watches the listings from any thread at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/drive_table.h"
#include "engine/file_system.h"
#include "engine/folder_walk.h"
#include "engine/parallel_folder_walk.h"
#include "engine/scan_model.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/support/forwarding_file_system.h"

namespace vorlent::paralleltest {

// Everything a walk leaves in the model, the folder paths of empty Top 20 slots included
// (they are what stood there before, moved down).
inline std::string describeWholeModel(const ScanModel& model) {
    std::string text = walktest::describeModel(model);
    for (const TopFileEntry& entry : model.topFiles)
        text += "path " + entry.FolderPath + "\n";
    return text;
}

// Walks the drive's root into a model prepared as the scan run prepares it, with the
// sequential walk (threads 0) or on that many threads; the model's text, or the fault found
// in its sums.
inline std::string walkToText(FileSystem& fileSystem, const DriveTable& drives,
                              std::string_view rootText, unsigned threads,
                              std::int64_t clusterSize = 4096,
                              const std::function<void(ScanModel&)>& prepare = {}) {
    ScanModel model;
    walktest::prepareModel(model, rootText, clusterSize);
    if (prepare)
        prepare(model);
    if (threads == 0) {
        FolderWalk(model, fileSystem, drives).WalkFolder(rootText, *model.root);
    } else {
        ParallelFolderWalk(model, fileSystem, drives, threads).WalkFolder(rootText, *model.root);
    }
    if (auto consistent = walktest::treeIsConsistent(model); !consistent)
        return std::string("inconsistent: ") + consistent.message();
    return describeWholeModel(model);
}

// Passes every call on to another file system and watches the listings, from any number of
// threads at once: how many are open now and at most, how many entries were fetched, and a
// hook on each fetch and each open with the listing's native path. The hooks are set before
// the walk and must be safe to call from several threads.
class WatchingFileSystem final : public testsupport::ForwardingFileSystem {
public:
    // The folder, the entry just fetched and its place in the folder's listing (0 first).
    using FetchHook = std::function<void(const std::string& folder, const DirEntry&, int index)>;
    using OpenHook = std::function<void(const std::string& folder)>;

    explicit WatchingFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

    FetchHook onFetch;
    OpenHook onOpen;

    int openNow() const { return open_.load(); }
    int openMost() const { return most_.load(); }

    std::unique_ptr<DirectoryListing> openListing(const std::string& folder,
                                                  std::string_view pattern) override {
        return watch(inner().openListing(folder, pattern), folder);
    }

private:
    class Listing final : public testsupport::ForwardingListing {
    public:
        Listing(std::unique_ptr<DirectoryListing> inner, WatchingFileSystem& owner,
                std::string folder)
            : ForwardingListing(std::move(inner)), owner_(owner), folder_(std::move(folder)) {}
        ~Listing() override { --owner_.open_; }

        bool next(DirEntry& entry) override {
            if (!inner().next(entry))
                return false;
            if (owner_.onFetch)
                owner_.onFetch(folder_, entry, index_);
            ++index_;
            return true;
        }
        std::unique_ptr<DirectoryListing> openSubfolder(std::string_view name,
                                                        std::string_view pattern) override {
            std::string folder = folder_ + "/" + std::string(name);
            return owner_.watch(inner().openSubfolder(name, pattern), std::move(folder));
        }

    private:
        WatchingFileSystem& owner_;
        std::string folder_;
        int index_ = 0;
    };

    std::unique_ptr<DirectoryListing> watch(std::unique_ptr<DirectoryListing> listing,
                                            std::string folder) {
        if (!listing)
            return nullptr;
        if (onOpen)
            onOpen(folder);
        const int now = ++open_;
        int most = most_.load();
        while (now > most && !most_.compare_exchange_weak(most, now)) {
        }
        return std::make_unique<Listing>(std::move(listing), *this, std::move(folder));
    }

    std::atomic<int> open_{0};
    std::atomic<int> most_{0};
};

}  // namespace vorlent::paralleltest
