#pragma once
// One thread of a walk on several threads. It lists the folders it takes from the pool: each
// file goes into its folder's record and into the thread's own slack sum and largest files, a
// file with several links into the walk's table of them, and its name to the duplicate index's
// feed; each subfolder gets its node, in listing order, and is queued or, when the thread's
// queue is full, walked at once, depth first. A folder is done once its listing and all its
// subfolders are: the thread that finishes the last part adds the subfolders' figures to its
// record, orders its children and tells its parent, so the figures climb to the top as parts
// of the tree end, on whichever threads they end.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/fs/file_system.h"
#include "engine/scan_model.h"
#include "engine/walk/linked_files.h"
#include "engine/walk/name_feed.h"
#include "engine/walk/thread_use.h"
#include "engine/walk/walk_order.h"
#include "engine/walk/walk_pool.h"

namespace vorlent {

class WalkCrew;

// What the threads of one walk share.
struct WalkShared {
    WalkPool& pool;
    NameFeed& names;  // into the duplicate index
    bool countNames;  // false: the file system counted them already
    LinkedFiles& linkedFiles;
    ScanTotals& totals;
    const std::atomic<bool>& shutdownRequested;
    std::int64_t clusterSize = 0;
    // The size of the table's last slot before the walk: no smaller file can enter.
    std::int64_t topFilesFloor = -1;
    // The walk's top folder had this many children before the walk; only the ones after them
    // are the walk's.
    std::size_t topChildrenBefore = 0;
    // Told now and then how the threads spend their time, when threads may join the walk.
    WalkCrew* crew = nullptr;
};

class WalkThread {
public:
    // The clocks are read only when the threads tell of their time (the shared crew).
    WalkThread(const WalkShared& shared, std::size_t index, const ThreadClocks& clocks);
    WalkThread(const WalkThread&) = delete;
    WalkThread& operator=(const WalkThread&) = delete;

    // Lists folders from the pool until the walk is over.
    void run();

    WalkedFolderStore& folders() { return folders_; }
    const LargestFiles& largestFiles() const { return largest_; }
    NameFeed::Gatherer& names() { return names_; }
    std::int64_t fileSlack() const { return slack_; }
    // The figures between the files' sizes and the drive's used space that this thread met;
    // linkedBytes sums the sizes at every link of the files with several links, exactly (128
    // bits), so that the first links' sizes taken from it leave exactly the further links'.
    struct GapFigures {
        std::int64_t sparseBytes = 0;
        __int128 linkedBytes = 0;
        std::int64_t unreadableFolders = 0;
        std::int64_t mountPointsSkipped = 0;
    };
    const GapFigures& gapFigures() const { return gap_; }

private:
    // One folder being listed on this thread.
    struct Frame {
        std::unique_ptr<DirectoryListing> listing;
        WalkedFolder* folder = nullptr;
        std::int64_t files = 0;
        std::int64_t bytes = 0;
        std::int64_t diskBytes = 0;
        std::int32_t subfolders = 0;  // still to be done when the listing ends
        std::uint32_t entries = 0;    // fetched so far
    };

    void walk(WalkTask task);
    // True when the subfolder is to be walked here at once (its frame was pushed).
    bool addSubfolder(Frame& frame, std::uint32_t entryIndex, std::string_view name);
    void addFile(Frame& frame, std::uint32_t entryIndex, const DirEntry& entry);
    void addLinkedFile(const WalkPosition& position, const DirEntry& entry);
    void endFolder();
    // A folder's listing is over; its subfolders still to be done count from now on.
    void listingDone(WalkedFolder& folder, std::int32_t subfolders);
    // The folder and everything below it are done; so may be its parent, and so on.
    void complete(WalkedFolder& folder);
    void addChildrenFigures(WalkedFolder& folder);
    void flushCounts();
    // Tells the crew of the time at work, and lets it end a span, when their time has come.
    void tick();

    const WalkShared& shared_;
    std::size_t index_;
    std::vector<Frame> frames_;
    WalkedFolderStore folders_;
    NameFeed::Gatherer names_;
    LargestFiles largest_;
    LinkedFileFloor linkedFloor_;
    std::int64_t slack_ = 0;
    GapFigures gap_;
    // Counted here and added to the drive's running totals now and then.
    std::int64_t unflushedFiles_ = 0;
    std::int64_t unflushedFolders_ = 0;
    ThreadUse use_;
    std::uint32_t entriesSinceTick_ = 0;
};

}  // namespace vorlent
