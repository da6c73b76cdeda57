#include "session/listing/folder_file_listing.h"

#include <algorithm>
#include <utility>

namespace vorlent {

namespace {

constexpr const char* kScanningFilesText = "Scanning files...";
constexpr const char* kReadyText = "Ready";

}  // namespace

FolderFileListing::FolderFileListing(ScanModel& model, FileSystem& fileSystem, FileListView& view,
                                     const ValueFormat& format, ThreadStarter& threads)
    : model_(model), fileSystem_(fileSystem), view_(view), format_(format), threads_(threads) {}

FolderFileListing::~FolderFileListing() {
    // Nobody is left to show the rest of the listing.
    cutShort();
    waitForListing();
}

void FolderFileListing::listSelectedFolder(const FolderNode* selected, const ScanDrive& drive) {
    // With no folder selected there is nothing to list, whatever the list shows.
    if (selected == nullptr || selected == model_.ListedNode.load() || model_.drive.DriveSize < 0)
        return;

    ListingNumber listing = listings_.begin();
    view_.setPagelisterEnabled(listing, false);
    model_.ListedNode = selected;
    view_.clearFileList();
    fileListPath_.clear();
    if (model_.flags.ShutdownRequested)
        return;

    // The names are taken here, on the window thread, while the tree is sure to be whole.
    FolderWay way;
    const FolderNode* node = selected;
    while (node->parent != nullptr) {
        way.names.push_back(node->record.FolderName);
        node = node->parent;
    }
    std::reverse(way.names.begin(), way.names.end());
    // The root's name is the root text as the scan thread settled it, letter case included.
    fileListPath_ = node->record.FolderName;
    for (const std::string& name : way.names) {
        fileListPath_ += name;
        fileListPath_ += '\\';
    }
    if (drive.drive)
        way.rootFolder = drive.drive->mountPoint;

    // Only a listing that a rescan cut short can still be running here; it stops after the
    // entry in hand.
    waitForListing();
    model_.flags.FileListRunning = true;
    StartedThread started = threads_.start([this, listing, way = std::move(way)]() mutable {
        FileListThread(listing, std::move(way));
    });
    if (started) {
        thread_ = std::move(started.thread);
        return;
    }
    // Nothing is listed: the list stays empty and ends as a listing of nothing does.
    model_.ListedNode = nullptr;
    fileListPath_.clear();
    view_.setPagelisterEnabled(listing, true);
    view_.setStatus(listing, kReadyText);
    model_.flags.FileListRunning = false;
    view_.showErrorBox(started.error.message());
}

void FolderFileListing::FileListThread(ListingNumber listing, FolderWay way) {
    model_.flags.FileListRunning = true;
    listings_.tell(listing, [&] { view_.setStatus(listing, kScanningFilesText); });

    {
        std::unique_ptr<DirectoryListing> folder = openFolder(listing, way);
        std::vector<FileRow> batch;
        batch.reserve(kRowsPerBatch);
        DirEntry entry;
        while (folder && folder->next(entry)) {
            if (!entry.isDirectory())
                batch.push_back({std::string(entry.name), format_.FormatCount(entry.size),
                                 entry.size, entry.linkCount,
                                 EntryIdentity{entry.device, entry.inode, entry.life}});
            if (!isCurrent(listing))
                break;
            if (batch.size() == kRowsPerBatch) {
                listings_.tell(listing, [&] { view_.addFileRows(listing, std::move(batch)); });
                batch = {};
                batch.reserve(kRowsPerBatch);
            }
        }
        if (!batch.empty())
            listings_.tell(listing, [&] { view_.addFileRows(listing, std::move(batch)); });
        // The folder is closed here, also when it could not be opened or the listing was cut.
    }
    // A listing cut short leaves Pagelister and the status bar to the new scan.
    listings_.tell(listing, [&] {
        view_.setPagelisterEnabled(listing, true);
        view_.setStatus(listing, kReadyText);
    });
    model_.flags.FileListRunning = false;
}

std::unique_ptr<DirectoryListing> FolderFileListing::openFolder(ListingNumber listing,
                                                                const FolderWay& way) {
    if (way.rootFolder.empty())
        return nullptr;
    std::unique_ptr<DirectoryListing> folder = fileSystem_.openListing(way.rootFolder, kEveryEntry);
    for (const std::string& name : way.names) {
        if (!folder || !isCurrent(listing))
            return nullptr;
        folder = folder->openSubfolder(name, kEveryEntry);
    }
    return folder;
}

void FolderFileListing::cutShort() {
    listings_.supersede();
}

bool FolderFileListing::isCurrent(ListingNumber listing) const {
    return listings_.isCurrent(listing);
}

void FolderFileListing::waitForListing() {
    if (thread_.joinable())
        thread_.join();
}

}  // namespace vorlent
