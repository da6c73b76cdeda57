#include "engine/walk/folder_walk.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/fs/volume.h"
#include "engine/walk/name_feed.h"
#include "engine/walk/walk_rules.h"

namespace vorlent {

namespace {

// One folder being walked: its open listing, its node and how long its path text is in the
// walk's path buffer (the folder's path is always a prefix of the deepest folder's path).
struct Frame {
    std::unique_ptr<DirectoryListing> listing;
    FolderNode* node = nullptr;
    std::size_t pathLength = 0;
};

// Adds a walked subfolder's figures to its parent's record.
void addSubfolderFigures(FolderRecord& parent, const FolderRecord& child) {
    parent.SubFileCount.add(cappedSum(child.FileCount.get(), child.SubFileCount.get()));
    parent.SubFileBytes.add(child.total());
    parent.DeepFolderCount.add(cappedSum(child.SubFolderCount.get(), child.DeepFolderCount.get()));
    parent.SubFolderCount.add(1);
    parent.DiskBytes.add(child.DiskBytes.get());
}

// The candidate takes the first slot whose size is at most its own; every later entry moves
// down one slot, and the one that stood in the last slot ends in the candidate. The strings
// change places rather than being copied, so the candidate's buffers are reused.
void placeCandidate(TopFilesTable& table, TopFileEntry& candidate) {
    auto slot = std::find_if(table.begin(), table.end(), [&](const TopFileEntry& entry) {
        return entry.FileSize <= candidate.FileSize;
    });
    if (slot == table.end())
        return;
    for (; slot != table.end(); ++slot)
        std::swap(*slot, candidate);
}

}  // namespace

int CompareFolderTotals(const FolderNode& a, const FolderNode& b) {
    const std::int64_t totalA = a.record.total();
    const std::int64_t totalB = b.record.total();
    if (totalA > totalB)
        return -1;
    if (totalA < totalB)
        return 1;
    return 0;
}

void orderChildren(FolderNode& node) {
    auto& children = node.children;
    if (children.size() < 2)
        return;
    const auto largerFirst = [](const std::unique_ptr<FolderNode>& a,
                                const std::unique_ptr<FolderNode>& b) {
        return CompareFolderTotals(*a, *b) < 0;
    };
    if (!std::is_sorted(children.begin(), children.end(), largerFirst)) {
        std::stable_sort(children.begin(), children.end(), largerFirst);
        node.renumberChildren();
    }
}

FolderWalk::FolderWalk(ScanModel& model, FileSystem& fileSystem, WalkReport* report,
                       ThreadStarter& starter)
    : model_(model), fileSystem_(fileSystem), report_(report), starter_(starter) {}

void FolderWalk::WalkFolder(const ScanDrive& drive, FolderNode& node) {
    WalkStart start = openWalkStart(drive, fileSystem_);
    noteVolume(model_, start, node);
    if (!start.listing) {
        node.unreadable = drive.drive.has_value();
        if (node.unreadable)
            model_.totals.UnreadableFolders += 1;
        return;
    }

    // The names are counted on a thread of their own while the walk goes on; without it, here.
    NameFeed names(model_.duplicates, 1, NameFeed::kSpareBatchesPerGatherer, starter_);
    NameFeed::Gatherer gatherer(names);
    std::unique_ptr<DuplicateIndex> counted = fileSystem_.takeCountedNames(drive.drive->mountPoint);

    const std::int64_t clusterSize = model_.drive.ClusterSize;
    const bool quickRejection = isLargestFirst(model_.topFiles);
    TopFilesTable& topFiles = model_.topFiles;
    ScanTotals& totals = model_.totals;

    // The path text of the deepest folder being walked; each frame's path is a prefix of it.
    std::string path(start.rootPath);
    std::vector<Frame> frames;
    frames.push_back(Frame{std::move(start.listing), &node, path.size()});

    // Ends the walk of the deepest folder: its listing is closed, and its parent, if any,
    // takes in its figures, orders its children and counts it.
    const auto endFolder = [&] {
        Frame ended = std::move(frames.back());
        frames.pop_back();
        ended.listing.reset();
        if (frames.empty())
            return;
        FolderNode& child = *ended.node;
        addSubfolderFigures(frames.back().node->record, child.record);
        orderChildren(child);
        if (report_)
            report_->childrenOrdered(child);
        totals.TotalFolders.add(1);
        path.resize(frames.back().pathLength);
    };

    DirEntry entry;
    EntryFetch fetch(model_.flags.ShutdownRequested);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (!fetch.next(*frame.listing, entry)) {
            endFolder();
            continue;
        }

        if (entry.isDirectory()) {
            if (isDotEntry(entry.name))
                continue;
            FolderNode& parent = *frame.node;
            FolderNode& child = parent.addChild(makeFolderNode(entry.name));
            if (report_)
                report_->folderAdded(parent, child);
            std::unique_ptr<DirectoryListing> childListing =
                frame.listing->openSubfolder(entry.name, kEveryEntry);
            path.push_back('\\');
            path.append(entry.name);
            // The frame reference dies with the push below.
            frames.push_back(Frame{std::move(childListing), &child, path.size()});
            if (frames.back().listing) {
                if (const std::optional<FolderIdentity> identity =
                        frames.back().listing->folderIdentity()) {
                    child.setIdentity(*identity);
                }
                fetch.listingOpened();
            } else {
                child.unreadable = true;
                countUnlisted(*frames[frames.size() - 2].listing, totals);
                endFolder();  // a folder that cannot be listed is an empty folder
            }
            continue;
        }

        // A file, whatever its other attributes. A file with several links brings its bytes,
        // slack and Top 20 place only at the first link met.
        const bool firstLink =
            entry.linkCount <= 1 || linkedFilesSeen_.insert({entry.device, entry.inode});
        FolderRecord& record = frame.node->record;
        if (firstLink) {
            if (clusterSize > 0)
                totals.FileSlackSum =
                    cappedSum(totals.FileSlackSum, FileSlack(entry.size, clusterSize));
            record.FileBytes.add(entry.size);
            record.DiskBytes.add(entry.allocated);
            if (entry.size > entry.allocated)
                totals.SparseBytes = cappedSum(totals.SparseBytes, entry.size - entry.allocated);
        } else {
            totals.ExtraLinkBytes = cappedSum(totals.ExtraLinkBytes, entry.size);
        }
        record.FileCount.add(1);
        totals.TotalFiles.add(1);
        if (firstLink && (!quickRejection || entry.size >= topFiles.back().FileSize)) {
            candidate_.FileName.assign(entry.name);
            candidate_.FileSize = entry.size;
            candidate_.FolderPath.assign(path, 0, frame.pathLength);
            candidate_.Folder = frame.node;
            candidate_.Device = entry.device;
            candidate_.Inode = entry.inode;
            candidate_.Life = entry.life;
            placeCandidate(topFiles, candidate_);
        }
        if (!counted)
            gatherer.add(entry.name);
    }
    names.finish({&gatherer});
    if (counted && !model_.flags.ShutdownRequested)
        model_.duplicates.absorb(std::move(*counted));
}

}  // namespace vorlent
