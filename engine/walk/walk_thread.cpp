#include "engine/walk/walk_thread.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "engine/capped_sum.h"
#include "engine/fs/volume.h"
#include "engine/walk/folder_walk.h"
#include "engine/walk/walk_crew.h"
#include "engine/walk/walk_rules.h"

namespace vorlent {

namespace {

// Files counted on a thread reach the drive's running totals at least this often, so that
// the progress figures move through a folder of a million files too.
constexpr std::int64_t kFlushFiles = 1024;

// Entries between two readings of the steady clock, for a walk whose threads tell of their
// time; every subfolder's opening reads it too.
constexpr std::uint32_t kEntriesPerTick = 16;

std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

WalkThread::WalkThread(const WalkShared& shared, std::size_t index, const ThreadClocks& clocks)
    : shared_(shared), index_(index), names_(shared.names), use_(clocks) {
    largest_.setFloor(shared.topFilesFloor);
}

void WalkThread::run() {
    WalkCrew* crew = shared_.crew;
    if (crew != nullptr)
        use_.workBegins();
    while (true) {
        WalkTask task = shared_.pool.takeAtWork(index_);
        if (!task) {
            // The wait for a folder, or the rest, is no part of the time at work.
            if (crew != nullptr)
                use_.workEnds(crew->sums());
            task = shared_.pool.next(index_);
            if (crew != nullptr)
                use_.workBegins();
        }
        if (!task)
            break;
        walk(std::move(task));
        flushCounts();
        tick();
    }
    flushCounts();
    names_.handOver();
}

void WalkThread::tick() {
    WalkCrew* crew = shared_.crew;
    if (crew == nullptr)
        return;
    const std::int64_t now = steadyNanoseconds();
    use_.maybeTell(now, crew->sums());
    crew->tick(now);
}

void WalkThread::walk(WalkTask task) {
    const std::atomic<bool>& shutdownRequested = shared_.shutdownRequested;
    // A folder still waiting when the stop came is never listed: it counts as an empty folder.
    if (shutdownRequested.load(std::memory_order_relaxed)) {
        task.listing.reset();
        listingDone(*task.folder, 0);
        return;
    }
    frames_.push_back(Frame{std::move(task.listing), task.folder});
    DirEntry entry;
    EntryFetch fetch(shutdownRequested);
    while (!frames_.empty()) {
        Frame& frame = frames_.back();
        if (!fetch.next(*frame.listing, entry)) {
            endFolder();
            continue;
        }
        // Past four thousand million entries of one folder the later ones share the last
        // place rather than wrap round to the first.
        const std::uint32_t entryIndex = frame.entries;
        if (frame.entries != std::numeric_limits<std::uint32_t>::max())
            ++frame.entries;
        if (entry.isDirectory()) {
            if (!isDotEntry(entry.name) && addSubfolder(frame, entryIndex, entry.name))
                fetch.listingOpened();
            continue;
        }
        addFile(frame, entryIndex, entry);
        if (++entriesSinceTick_ == kEntriesPerTick) {
            entriesSinceTick_ = 0;
            tick();
        }
    }
}

bool WalkThread::addSubfolder(Frame& frame, std::uint32_t entryIndex, std::string_view name) {
    WalkedFolder& parent = *frame.folder;
    WalkedFolder& child = folders_.make();
    child.node = &parent.node->addChild(makeFolderNode(name));
    child.parent = &parent;
    child.depth = parent.depth + 1;
    child.entryIndex = entryIndex;
    // Opening a folder can take long (a cold cache, a slow disk): the progress tick shows the
    // files met so far meanwhile.
    flushCounts();
    tick();
    WalkTask task{&child, frame.listing->openSubfolder(name, kEveryEntry)};
    if (!task.listing) {
        // A folder that cannot be listed is an empty folder, done at once.
        child.node->unreadable = true;
        if (frame.listing->refusedMountPoint())
            ++gap_.mountPointsSkipped;
        else
            ++gap_.unreadableFolders;
        ++unflushedFolders_;
        return false;
    }
    if (const std::optional<FolderIdentity> identity = task.listing->folderIdentity())
        child.node->setIdentity(*identity);
    ++frame.subfolders;
    if (shared_.pool.push(index_, task))
        return false;
    // The queue is full: this thread walks the subfolder now. The frame reference dies with
    // the push.
    frames_.push_back(Frame{std::move(task.listing), &child});
    return true;
}

void WalkThread::addFile(Frame& frame, std::uint32_t entryIndex, const DirEntry& entry) {
    const WalkPosition position{frame.folder, entryIndex};
    ++frame.files;
    if (++unflushedFiles_ >= kFlushFiles)
        flushCounts();
    if (entry.linkCount > 1) {
        gap_.linkedBytes += entry.size;
        addLinkedFile(position, entry);
    } else {
        if (shared_.clusterSize > 0)
            slack_ = cappedSum(slack_, FileSlack(entry.size, shared_.clusterSize));
        frame.bytes = cappedSum(frame.bytes, entry.size);
        frame.diskBytes = cappedSum(frame.diskBytes, entry.allocated);
        if (entry.size > entry.allocated)
            gap_.sparseBytes = cappedSum(gap_.sparseBytes, entry.size - entry.allocated);
        if (entry.size >= largest_.floor())
            largest_.offer(position, entry);
    }
    if (shared_.countNames)
        names_.add(entry.name);
}

void WalkThread::addLinkedFile(const WalkPosition& position, const DirEntry& entry) {
    // Its bytes, slack and Top 20 place wait for the end of the walk, when the first link in
    // depth-first order is known. A file below either floor can never enter the table.
    const FileKey file{entry.device, entry.inode};
    const bool mayEnter = entry.size >= std::max(largest_.floor(), linkedFloor_.floor());
    const bool thisWalks = shared_.linkedFiles.meet(
        file, position, entry.size, entry.allocated,
        mayEnter ? std::optional<std::string_view>(entry.name) : std::nullopt, entry.life);
    // Only the files this walk counts stand in its table.
    if (mayEnter && thisWalks)
        linkedFloor_.offer(file, entry.size);
}

void WalkThread::endFolder() {
    Frame ended = std::move(frames_.back());
    frames_.pop_back();
    ended.listing.reset();
    FolderRecord& record = ended.folder->node->record;
    record.FileCount.add(ended.files);
    record.FileBytes.add(ended.bytes);
    record.DiskBytes.add(ended.diskBytes);
    listingDone(*ended.folder, ended.subfolders);
}

void WalkThread::listingDone(WalkedFolder& folder, std::int32_t subfolders) {
    // Subfolders done before this point have already taken themselves off, so the count
    // reaches 0 exactly once: here, or with the last subfolder that ends.
    const std::int32_t before = folder.pending.fetch_add(subfolders, std::memory_order_acq_rel);
    if (before + subfolders == 0)
        complete(folder);
}

void WalkThread::complete(WalkedFolder& folder) {
    WalkedFolder* done = &folder;
    while (true) {
        addChildrenFigures(*done);
        WalkedFolder* parent = done->parent;
        if (parent == nullptr) {
            // The walk's top folder: its children are ordered by whoever called the walk.
            shared_.pool.finish();
            return;
        }
        orderChildren(*done->node);
        ++unflushedFolders_;
        if (parent->pending.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        done = parent;
    }
}

void WalkThread::addChildrenFigures(WalkedFolder& folder) {
    FolderNode& node = *folder.node;
    const std::size_t first = folder.parent == nullptr ? shared_.topChildrenBefore : 0;
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    std::int64_t deepFolders = 0;
    std::int64_t diskBytes = 0;
    for (std::size_t row = first; row < node.children.size(); ++row) {
        const FolderRecord& child = node.children[row]->record;
        diskBytes = cappedSum(diskBytes, child.DiskBytes.get());
        files = cappedSum(files, cappedSum(child.FileCount.get(), child.SubFileCount.get()));
        bytes = cappedSum(bytes, child.total());
        deepFolders = cappedSum(deepFolders,
                                cappedSum(child.SubFolderCount.get(), child.DeepFolderCount.get()));
    }
    node.record.SubFileCount.add(files);
    node.record.SubFileBytes.add(bytes);
    node.record.DeepFolderCount.add(deepFolders);
    node.record.DiskBytes.add(diskBytes);
    node.record.SubFolderCount.add(static_cast<std::int64_t>(node.children.size() - first));
}

void WalkThread::flushCounts() {
    if (unflushedFiles_ != 0)
        shared_.totals.TotalFiles.addShared(unflushedFiles_);
    if (unflushedFolders_ != 0)
        shared_.totals.TotalFolders.addShared(unflushedFolders_);
    unflushedFiles_ = 0;
    unflushedFolders_ = 0;
}

}  // namespace vorlent
