#pragma once
// The folder walk on several threads. It fills the scan model exactly as the sequential walk
// (FolderWalk) does, field by field, whatever the number of threads and their timing: every
// record, the tree with each folder's children in the same order, the drive's totals and
// slack, the twenty largest files (of equal sizes the one met later in depth-first order
// first), the hard links' bytes at the first link in depth-first order, and the duplicate
// index. The running totals grow while it walks, and ShutdownRequested stops every thread
// after the entry in hand, leaving consistent sums over what was walked.
//
// Each thread keeps its own slack sum, largest files and names; they are joined when the walk
// is over. The files with several links go to one table for the whole walk. The only locks
// are the table's (one per shard), the name feed's when a batch of names changes hands, and
// those the listings take when they are made and end.
//
// It starts with the threads it is given and, when told a larger most, adds threads while they
// spend most of their time blocked on the disk, up to that most (walk_growth.h). A thread that
// cannot be started leaves the walk to the threads it has: on the calling thread alone when no
// other starts. The result stays the same.

#include <string_view>

#include "engine/fs/file_system.h"
#include "engine/scan_model.h"
#include "engine/threads/thread_starter.h"
#include "engine/walk/folder_walk.h"
#include "engine/walk/linked_files.h"
#include "engine/walk/scan_drive.h"
#include "engine/walk/thread_use.h"

namespace vorlent {

class NameFeed;
class WalkThread;
struct WalkedFolder;

class ParallelFolderWalk {
public:
    // The calling thread is one of the threads; the others are started by that starter. More
    // may join while the threads are mostly blocked, as their clocks tell, up to the most
    // (none past the threads given when the most is no more).
    ParallelFolderWalk(ScanModel& model, FileSystem& fileSystem, unsigned threads,
                       ThreadStarter& starter = systemThreads(), unsigned mostThreads = 0,
                       const ThreadClocks& clocks = kernelThreadClocks());
    ~ParallelFolderWalk();
    ParallelFolderWalk(const ParallelFolderWalk&) = delete;
    ParallelFolderWalk& operator=(const ParallelFolderWalk&) = delete;

    // As FolderWalk::WalkFolder. Returns once every thread has ended.
    void WalkFolder(const ScanDrive& drive, FolderNode& node);

    // The most threads at work at once in the last walk (for measurements).
    unsigned mostThreadsAtWork() const { return mostAtWork_; }

private:
    using Parts = std::vector<std::unique_ptr<WalkThread>>;

    // The walk from its opened top folder, on the threads; everything it made for itself is
    // gone when it returns. With the names counted already (by the file system), it takes
    // those rather than count the names it meets.
    void walkOnThreads(WalkStart start, FolderNode& node, std::unique_ptr<DuplicateIndex> counted);
    void joinParts(Parts& parts, NameFeed& names, std::string_view rootPath);
    // Gives each file with several links its bytes, size on disk and slack at its first link;
    // returns the exact sum of those files' sizes.
    __int128 countFirstLinks();
    // Orders anew the children of the folders whose children's totals the links changed.
    void reorderChildren(Parts& parts);
    void fillTopFiles(const Parts& parts, std::string_view rootPath);

    ScanModel& model_;
    FileSystem& fileSystem_;
    unsigned threads_;
    unsigned mostThreads_;
    unsigned mostAtWork_ = 0;
    ThreadStarter& starter_;
    const ThreadClocks& clocks_;
    // The files with several links of the walk under way, and those counted by earlier walks
    // of this object.
    LinkedFiles linkedFiles_;
    // For a Top 20 table that is not in largest-first order before the walk: where a file
    // lands then depends on every offer before it, which only the sequential walk makes.
    FolderWalk sequentialWalk_;
};

}  // namespace vorlent
