#pragma once
// The rules that the sequential walk and a thread of the walk on several threads share, kept in
// one place so that the two walks cannot drift apart: which entries are no folders of their
// own, how a subfolder's node starts, and when the walk stops. Each walk keeps its own loop
// over the entries; only these rules are common.

#include <atomic>
#include <memory>
#include <string_view>

#include "engine/fs/file_system.h"
#include "engine/scan_model.h"
#include "engine/walk/scan_drive.h"

namespace vorlent {

// "." and ".." stand for the folder itself and its parent: never walked, never counted.
inline bool isDotEntry(std::string_view name) {
    return name == "." || name == "..";
}

// A subfolder's node as the walk adds it: its name as listed, the folder pictures.
std::unique_ptr<FolderNode> makeFolderNode(std::string_view name);

// The drive's root as the walk opened it: the model's volume (the device and mount of
// everything the walk lists) and the identity of the tree's top node; none when the root could
// not be listed.
inline void noteVolume(ScanModel& model, const WalkStart& start, FolderNode& root) {
    const std::optional<FolderIdentity> identity =
        start.listing ? start.listing->folderIdentity() : std::nullopt;
    model.volume.set(identity.value_or(FolderIdentity{}));
    root.setIdentity(identity.value_or(FolderIdentity{}));
}

// Counts a subfolder that the listing could not open: a mount point not entered, or a folder
// that could not be read.
inline void countUnlisted(const DirectoryListing& parent, ScanTotals& totals) {
    if (parent.refusedMountPoint())
        totals.MountPointsSkipped += 1;
    else
        totals.UnreadableFolders += 1;
}

// Fetches a walk's entries and applies its stop: once the stop is requested, the walk stops
// after the entry in hand. The first entry of a listing is what opening it delivers, so it is
// handled before the stop is tested; every later entry is tested for the stop once fetched.
class EntryFetch {
public:
    explicit EntryFetch(const std::atomic<bool>& stopRequested) : stopRequested_(stopRequested) {}

    // Fetches the listing's next entry; false when the listing is over or the walk stops.
    bool next(DirectoryListing& listing, DirEntry& entry) {
        const bool fetched = listing.next(entry);
        const bool stop = !firstEntry_ && stopRequested_.load(std::memory_order_relaxed);
        firstEntry_ = false;
        return fetched && !stop;
    }

    // The walk went on into a listing just opened: its first entry comes next.
    void listingOpened() { firstEntry_ = true; }

private:
    const std::atomic<bool>& stopRequested_;
    bool firstEntry_ = true;
};

}  // namespace vorlent
