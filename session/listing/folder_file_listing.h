#pragma once
// The listing of the selected folder's files: when the page "Files of selected folder" is
// chosen, the files that lie directly in the folder selected in the tree are listed on a
// background thread of their own (FileListThread) and handed to the file list in batches.
//
// Who calls what:
//  - Window thread: listSelectedFolder() from PagelisterChange, after it has set "Ready" and
//    found the new page to be "Files of selected folder"; isCurrent() from the view, each time
//    it carries out a call; cutShort() from the scan run, first thing when a rescan is
//    prepared (ScanRun::setCutShortListing).
//  - FileListView: the window thread disables Pagelister and empties the list as a listing
//    starts; the listing thread makes every later call, in the order of the listing's steps.
//
// The listing thread never reads the folder tree: the folder's names are taken on the window
// thread before it starts, so a rescan may release the tree while the listing still runs. It
// never parses a path either: it opens the drive's root and descends by each folder's name, so
// a name that holds "\" cannot lead to another folder and no path limit applies.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/fs/file_system.h"
#include "engine/scan_model.h"
#include "engine/threads/thread_starter.h"
#include "engine/value_format.h"
#include "engine/walk/scan_drive.h"
#include "session/jobs/numbered_jobs.h"

namespace vorlent {

// Each listing gets a number of its own; a listing is current until the next one starts or a
// rescan cuts it short.
using ListingNumber = JobNumber;

// One row of the file list.
struct FileRow {
    std::string name;      // the file's name as the listing gave it: bytes, case kept
    std::string sizeText;  // FormatCount of its size, shown right-aligned under "Size"
    std::int64_t size = 0;
    // The file's names on its volume (hard links): its bytes count once, at the first name
    // the walk met, which may lie in another folder.
    std::uint32_t linkCount = 1;
    // Which file was listed, so that nothing is done to a file made in its place since.
    EntryIdentity identity = {};
};

// What the file listing shows. The main window implements it; tests record the calls.
//
// Calls come from the window thread and from the listing thread. The implementation carries
// each out on the window thread, in the order the calling thread made its calls, and never
// waits for the window thread inside a call (the window thread may be waiting for the listing
// thread to end). A call that names a listing is carried out only if listing.isCurrent(number)
// still holds at the moment it is carried out; otherwise it is dropped. That is how no row, no
// "Ready" and no enabling of a listing that a rescan cut short reaches the windows once the new
// scan owns them, even when the call was already on its way.
class FileListView {
public:
    virtual ~FileListView() = default;

    // The status bar's text.
    virtual void setStatus(ListingNumber listing, const std::string& text) = 0;
    // Enables or disables the page control Pagelister.
    virtual void setPagelisterEnabled(ListingNumber listing, bool enabled) = 0;
    // Empties the file list as one update. Window thread only.
    virtual void clearFileList() = 0;
    // Appends the rows after the list's rows, in one insertion, in the order given.
    virtual void addFileRows(ListingNumber listing, std::vector<FileRow> rows) = 0;
    // The application's error box with that message (the box adds the "."): the listing's
    // thread could not be started. Window thread only. A view that shows no boxes ignores it.
    virtual void showErrorBox(const std::string& message) { static_cast<void>(message); }
};

class FolderFileListing {
public:
    // Rows are handed over in batches of this many (the last one smaller), so that a folder
    // of a hundred thousand files fills the list in a few dozen insertions.
    static constexpr std::size_t kRowsPerBatch = 2000;

    // Every reference must outlive this object; the listing threads are started by threads.
    FolderFileListing(ScanModel& model, FileSystem& fileSystem, FileListView& view,
                      const ValueFormat& format, ThreadStarter& threads = systemThreads());
    // Cuts a listing under way short and waits for its thread to end.
    ~FolderFileListing();

    FolderFileListing(const FolderFileListing&) = delete;
    FolderFileListing& operator=(const FolderFileListing&) = delete;

    // Window thread: lists the files of the selected folder (nullptr when none is selected) of
    // the tree scanned from that drive (ScanRun::scanDrive).
    // Nothing happens when no folder is selected, when that folder is already the listed one
    // (ListedNode) or when the drive was not ready: the list keeps what it shows. Otherwise:
    // Pagelister disabled, ListedNode set, the file list emptied, FileListPath emptied; then,
    // unless Close has been pressed (Pagelister then stays disabled while the program ends),
    // FileListPath is built and the listing thread started. That thread shows "Scanning files...",
    // adds a row for every entry that is not a folder (hidden and system files included), closes
    // the folder, enables Pagelister, shows "Ready" and clears FileListRunning as its very last
    // step. A folder that cannot be opened any more gives an empty list and ends the same way.
    // When the thread cannot be started, the empty list ends the same way on the window thread,
    // with no folder listed (so that choosing the page again tries anew) and the application's
    // error box with the system's reason.
    // FileListRunning is set before the thread is started, so a shutdown tick never misses a
    // listing about to begin. A listing that a rescan cut short and that is still ending is
    // waited for first; it stops after the entry in hand.
    void listSelectedFolder(const FolderNode* selected, const ScanDrive& drive);

    // Window thread: a rescan is being prepared. The listing under way (if any) stops being
    // current at once; its thread stops after the entry in hand, closes its folder and clears
    // FileListRunning, without enabling Pagelister or showing "Ready", which belong to the new
    // scan. Once cutShort has returned, that listing makes no further call to the view, and
    // any of its calls still on their way are dropped by isCurrent. Does not wait.
    void cutShort();

    // Any thread: whether the listing of that number is the current one.
    bool isCurrent(ListingNumber listing) const;

    // Window thread: the full path of the listed folder, ending in "\": "C:\" for the root,
    // "C:\WINDOWS\SYSTEM\" below it; empty from the start of a listing until it is built.
    // Shown to nobody and held whole, however long; the listing itself never reads it.
    const std::string& FileListPath() const { return fileListPath_; }

    // Waits until the listing thread (if any) has ended (tests, benchmarks).
    void waitForListing();

private:
    // Where the listing thread finds the folder: the drive root's native folder, then the
    // name of each folder on the way down, root's child first.
    struct FolderWay {
        std::string rootFolder;  // empty when the drive's letter names no volume
        std::vector<std::string> names;
    };

    void FileListThread(ListingNumber listing, FolderWay way);
    // Opens the folder by descending from the root; nullptr when it cannot be opened or the
    // listing stopped being current on the way.
    std::unique_ptr<DirectoryListing> openFolder(ListingNumber listing, const FolderWay& way);

    ScanModel& model_;
    FileSystem& fileSystem_;
    FileListView& view_;
    const ValueFormat& format_;
    ThreadStarter& threads_;

    std::string fileListPath_;
    NumberedJobs listings_;
    std::jthread thread_;
};

}  // namespace vorlent
