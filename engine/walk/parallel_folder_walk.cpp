#include "engine/walk/parallel_folder_walk.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/capped_sum.h"
#include "engine/freed_memory.h"
#include "engine/fs/volume.h"
#include "engine/walk/linked_files.h"
#include "engine/walk/name_feed.h"
#include "engine/walk/walk_crew.h"
#include "engine/walk/walk_order.h"
#include "engine/walk/walk_pool.h"
#include "engine/walk/walk_rules.h"
#include "engine/walk/walk_thread.h"

namespace vorlent {

namespace {

// The path text of a folder of the walk: the top folder's path, then "\" and each name as
// listed.
std::string folderPathOf(const WalkedFolder& folder, std::string_view topPath) {
    std::vector<const std::string*> names;
    for (const WalkedFolder* at = &folder; at->parent != nullptr; at = at->parent)
        names.push_back(&at->node->record.FolderName);
    std::string path(topPath);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        path.push_back('\\');
        path.append(**name);
    }
    return path;
}

// One candidate for the Top 20 table: an entry that stood in it before the walk, or a file.
// The entries from before stand, among equal sizes, behind every file of the walk, as the
// sequential walk puts each file ahead of the equal ones already in the table.
struct Standing {
    std::int64_t size = -1;
    std::size_t slotBefore = 0;  // for an entry from before the walk
    const RankedFile* file = nullptr;
};

bool standsBefore(const Standing& a, const Standing& b) {
    if (a.size != b.size)
        return a.size > b.size;
    if (a.file == nullptr || b.file == nullptr) {
        if (a.file == nullptr && b.file == nullptr)
            return a.slotBefore < b.slotBefore;
        return b.file == nullptr;
    }
    return comesBefore(b.file->position, a.file->position);
}

}  // namespace

ParallelFolderWalk::ParallelFolderWalk(ScanModel& model, FileSystem& fileSystem, unsigned threads,
                                       ThreadStarter& starter, unsigned mostThreads,
                                       const ThreadClocks& clocks)
    : model_(model),
      fileSystem_(fileSystem),
      threads_(std::max(threads, 1u)),
      mostThreads_(std::max(mostThreads, threads_)),
      starter_(starter),
      clocks_(clocks),
      sequentialWalk_(model, fileSystem, nullptr, starter) {}

ParallelFolderWalk::~ParallelFolderWalk() = default;

void ParallelFolderWalk::WalkFolder(const ScanDrive& drive, FolderNode& node) {
    if (!isLargestFirst(model_.topFiles)) {
        sequentialWalk_.WalkFolder(drive, node);
        return;
    }
    WalkStart start = openWalkStart(drive, fileSystem_);
    noteVolume(model_, start, node);
    if (!start.listing) {
        node.unreadable = drive.drive.has_value();
        if (node.unreadable)
            model_.totals.UnreadableFolders += 1;
        return;
    }
    walkOnThreads(std::move(start), node, fileSystem_.takeCountedNames(drive.drive->mountPoint));
    // The walk's record of every folder went with it (32 bytes a folder, 30 MiB for a
    // million); the C library would keep that resident amid the tree's nodes, so it goes back
    // to the system before the scan makes its rows.
    returnFreedMemory();
}

void ParallelFolderWalk::walkOnThreads(WalkStart start, FolderNode& node,
                                       std::unique_ptr<DuplicateIndex> counted) {
    WalkPool pool(threads_, mostThreads_);
    // Spare batches for the first threads: the ones that join come when the walk waits for the
    // disk, and names come slowly then.
    NameFeed names(model_.duplicates, threads_, NameFeed::kSpareBatchesPerGatherer, starter_);
    WalkShared shared{pool,
                      names,
                      !counted,
                      linkedFiles_,
                      model_.totals,
                      model_.flags.ShutdownRequested,
                      model_.drive.ClusterSize,
                      model_.topFiles.back().FileSize,
                      node.children.size()};
    WalkCrew crew(shared, starter_, threads_, mostThreads_, clocks_);
    if (mostThreads_ > threads_)
        shared.crew = &crew;
    Parts& parts = crew.parts();
    WalkedFolder& top = parts.front()->folders().make();
    top.node = &node;
    WalkTask topTask{&top, std::move(start.listing)};
    pool.push(0, topTask);
    crew.run();
    mostAtWork_ = crew.mostAtWork();
    joinParts(parts, names, start.rootPath);
    if (counted && !model_.flags.ShutdownRequested)
        model_.duplicates.absorb(std::move(*counted));
}

void ParallelFolderWalk::joinParts(Parts& parts, NameFeed& names, std::string_view rootPath) {
    std::vector<NameFeed::Gatherer*> gatherers;
    for (const auto& part : parts)
        gatherers.push_back(&part->names());
    names.finish(gatherers);
    ScanTotals& totals = model_.totals;
    __int128 linkedBytes = 0;
    for (const auto& part : parts) {
        totals.FileSlackSum = cappedSum(totals.FileSlackSum, part->fileSlack());
        const WalkThread::GapFigures& gap = part->gapFigures();
        totals.SparseBytes = cappedSum(totals.SparseBytes, gap.sparseBytes);
        totals.UnreadableFolders += gap.unreadableFolders;
        totals.MountPointsSkipped += gap.mountPointsSkipped;
        linkedBytes += gap.linkedBytes;
    }
    // The links met beyond each file's first add nothing to the figures.
    const __int128 extra = linkedBytes - countFirstLinks();
    const __int128 most = std::numeric_limits<std::int64_t>::max();
    totals.ExtraLinkBytes = cappedSum(
        totals.ExtraLinkBytes, static_cast<std::int64_t>(std::clamp<__int128>(extra, 0, most)));
    reorderChildren(parts);
    fillTopFiles(parts, rootPath);
    linkedFiles_.endWalk();
}

__int128 ParallelFolderWalk::countFirstLinks() {
    const std::int64_t clusterSize = model_.drive.ClusterSize;
    ScanTotals& totals = model_.totals;
    __int128 counted = 0;
    linkedFiles_.forEachFirstLink([&](const FirstLink& link) {
        if (clusterSize > 0)
            totals.FileSlackSum = cappedSum(totals.FileSlackSum, FileSlack(link.size, clusterSize));
        if (link.size > link.allocated)
            totals.SparseBytes = cappedSum(totals.SparseBytes, link.size - link.allocated);
        counted += link.size;
        WalkedFolder* folder = link.position.folder;
        folder->node->record.FileBytes.add(link.size);
        folder->node->record.DiskBytes.add(link.allocated);
        for (WalkedFolder* above = folder->parent; above != nullptr; above = above->parent) {
            above->node->record.SubFileBytes.add(link.size);
            above->node->record.DiskBytes.add(link.allocated);
            // The top folder's children keep their listing order; the caller orders them.
            if (above->parent != nullptr)
                above->reorderChildren = true;
        }
    });
    return counted;
}

void ParallelFolderWalk::reorderChildren(Parts& parts) {
    // Each child of a folder to reorder carries its place in the listing in its row for a
    // moment, which renumbering sets right again: no table of children is needed beside the
    // tree, which at this point holds everything the walk found.
    std::size_t stamped = 0;
    for (const auto& part : parts) {
        part->folders().forEach([&stamped](WalkedFolder& folder) {
            if (folder.parent != nullptr && folder.parent->reorderChildren) {
                folder.node->row = folder.entryIndex;
                ++stamped;
            }
        });
    }
    if (stamped == 0)
        return;
    for (const auto& part : parts) {
        part->folders().forEach([](WalkedFolder& folder) {
            if (!folder.reorderChildren)
                return;
            // Listing order first, then largest first with equal totals in listing order, as
            // orderChildren orders them.
            auto& children = folder.node->children;
            std::sort(children.begin(), children.end(),
                      [](const auto& a, const auto& b) { return a->row < b->row; });
            std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
                return CompareFolderTotals(*a, *b) < 0;
            });
            folder.node->renumberChildren();
        });
    }
}

void ParallelFolderWalk::fillTopFiles(const Parts& parts, std::string_view rootPath) {
    TopFilesTable& table = model_.topFiles;
    std::vector<RankedFile> linkedFiles;
    linkedFiles_.forEachFirstLink([&](const FirstLink& link) {
        // A link kept without its name was too small for the table.
        if (link.name && link.size >= table.back().FileSize)
            linkedFiles.push_back({link.size, link.position, std::string(*link.name),
                                   link.file.device, link.file.inode, link.life});
    });

    std::vector<Standing> standings;
    for (std::size_t slot = 0; slot < table.size(); ++slot)
        standings.push_back({table[slot].FileSize, slot, nullptr});
    for (const auto& part : parts) {
        const LargestFiles& largest = part->largestFiles();
        for (std::size_t slot = 0; slot < largest.size(); ++slot)
            standings.push_back({largest[slot].size, 0, &largest[slot]});
    }
    for (const RankedFile& file : linkedFiles)
        standings.push_back({file.size, 0, &file});
    std::partial_sort(standings.begin(), standings.begin() + table.size(), standings.end(),
                      standsBefore);

    TopFilesTable filled;
    for (std::size_t slot = 0; slot < table.size(); ++slot) {
        const Standing& standing = standings[slot];
        if (standing.file == nullptr) {
            filled[slot] = std::move(table[standing.slotBefore]);
            continue;
        }
        filled[slot].FileName = standing.file->name;
        filled[slot].FileSize = standing.file->size;
        filled[slot].FolderPath = folderPathOf(*standing.file->position.folder, rootPath);
        filled[slot].Folder = standing.file->position.folder->node;
        filled[slot].Device = standing.file->device;
        filled[slot].Inode = standing.file->inode;
        filled[slot].Life = standing.file->life;
    }
    table = std::move(filled);
}

}  // namespace vorlent
