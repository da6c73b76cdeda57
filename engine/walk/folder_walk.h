#pragma once
// The folder walk: lists every folder of a drive once, depth first, and fills the scan
// model: each folder's record, the tree's nodes with children ordered largest first, the
// drive's totals and file slack, the twenty largest files and the duplicate index.

#include <cstdint>
#include <memory>

#include "engine/fs/file_system.h"
#include "engine/scan_model.h"
#include "engine/threads/thread_starter.h"
#include "engine/walk/inode_set.h"
#include "engine/walk/scan_drive.h"

namespace vorlent {

// What the walk reports besides the model it fills: the steps it takes on the tree, in order.
class WalkReport {
public:
    virtual ~WalkReport() = default;
    virtual void folderAdded(const FolderNode& /*parent*/, const FolderNode& /*child*/) {}
    virtual void childrenOrdered(const FolderNode& /*node*/) {}
};

// -1 when a's folder total is the larger, 1 when it is the smaller, 0 when they are equal.
int CompareFolderTotals(const FolderNode& a, const FolderNode& b);

// Orders a node's children largest first; equal totals keep their listing order.
void orderChildren(FolderNode& node);

class FolderWalk {
public:
    // The starter starts the thread that counts the names into the duplicate index.
    FolderWalk(ScanModel& model, FileSystem& fileSystem, WalkReport* report = nullptr,
               ThreadStarter& starter = systemThreads());

    // Walks the drive's root into the node's record, and every folder below it; nothing where
    // the letter names no volume. The Top 20 paths begin with the root text without its "\".
    // Stops after the entry in hand once ShutdownRequested is set, leaving consistent sums
    // over what was walked.
    void WalkFolder(const ScanDrive& drive, FolderNode& node);

private:
    ScanModel& model_;
    FileSystem& fileSystem_;
    WalkReport* report_;
    ThreadStarter& starter_;
    // Files with several links already counted, by device and inode: their bytes, slack and
    // place in the Top 20 count once, at the first link met.
    FileSet linkedFilesSeen_;
    TopFileEntry candidate_;
};

}  // namespace vorlent
