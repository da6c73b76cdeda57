#pragma once
// One scan run, from "Preparing for new drive scan..." to "Ready": PrepareScan empties the
// previous scan and shows the drive figures, the scan thread walks the drive and publishes
// the results through the ScanView, in the order of its steps.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/fs/drive_table.h"
#include "engine/fs/file_system.h"
#include "engine/scan_model.h"
#include "engine/threads/thread_starter.h"
#include "engine/value_format.h"
#include "engine/walk/scan_drive.h"
#include "session/scan/clock.h"
#include "session/scan/scan_view.h"

namespace vorlent {

// The progress tick's interval, which the scan run sets as the walk starts.
inline constexpr int kScanTickMilliseconds = 188;

struct ScanRunOptions {
    // 1: the sequential walk; more: the walk on that many threads; 0: as many as suit the
    // drive (defaultWalkThreads).
    unsigned walkThreads = 0;
    // Starts the scan thread, the clearing thread and the walk's threads; none: the system's.
    ThreadStarter* threads = nullptr;
};

class ScanRun {
public:
    ScanRun(ScanModel& model, FileSystem& fileSystem, const DriveTable& drives, ScanView& view,
            const ValueFormat& format, const Clock& clock, ScanRunOptions options = {});
    // Waits for every background thread that the run started.
    ~ScanRun();

    ScanRun(const ScanRun&) = delete;
    ScanRun& operator=(const ScanRun&) = delete;

    // Main thread. Callers see to it that no scan is being prepared or runs, and that Close
    // has not been pressed. Returns once the scan thread has been started; when it cannot be
    // started, once the application's error box has been shown and the drive box enabled.
    void PrepareScan(char letter);
    // Main thread: the drive of the latest PrepareScan as it formed it, its root text before
    // the scan thread entered the root; the file listing of the scan's tree takes it.
    const ScanDrive& scanDrive() const { return scanDrive_; }
    // Called first by PrepareScan, before anything of the previous scan is emptied: cuts a
    // folder listing under way short (FolderFileListing::cutShort).
    void setCutShortListing(std::function<void()> cutShort) {
        cutShortListing_ = std::move(cutShort);
    }
    // Asked first by PrepareScan, with the letter: false leaves the scan shown as it is and
    // starts none (a scan file that can no longer be read is not replaced by nothing).
    void setBeforeScan(std::function<bool(char letter)> beforeScan) {
        beforeScan_ = std::move(beforeScan);
    }

    // Main thread; callers see to it that no scan is being prepared or runs, and that Close
    // has not been pressed. On a thread of its own: runs the change (a move to the Trash, a
    // deletion; none for a rescan of what changed outside the program), then walks the drive
    // of the tree shown again and puts the new tree, the drive figures, the totals, the Top 20
    // and the duplicate rows in place of the old ones, the tree keeping its place
    // (ScanView::rememberTreePlace). The windows stay usable on the old tree meanwhile; only
    // the drive box waits. done, when given, is called on that thread at its very end, once
    // ScanRunning is clear. False when no thread can be started (the change is not made).
    bool RefreshScan(std::function<void()> change, std::function<void()> done = {});

    // Empties the tree, the file list and the Top 20 list, on the calling thread.
    void ClearScan();
    // The shutdown's clearing: ClearScan on a thread of its own, or on the calling thread
    // when no thread can be started.
    void startClearingThread();

    // Waits until every thread started so far has ended (tests, benchmarks, shutdown).
    void waitForThreads();

private:
    void ScanThread(ScanDrive drive);
    void RefreshThread(ScanDrive drive, const std::function<void()>& change,
                       const std::function<void()>& done);
    // A root that could be entered gets its letter in upper case; the current directory is
    // never changed.
    void probeRoot(ScanDrive& drive);
    void walkDrive(const ScanDrive& drive, FolderNode& root);
    // The scan's results, from the timer's stop to the drive box enabled again; the tree's
    // children are put in order first unless that is done.
    void publish(bool treeOrdered);
    // The drive's totals and slack, and what its file space is made of: a scan and a refresh
    // show them alike.
    void showTotals();
    // The Top 20 rows from the table, and the space their files use.
    void FillTopTen();
    // Why no thread could be started; none when it runs.
    std::optional<std::error_code> startThread(std::function<void()> body);
    ThreadStarter& threads() const;

    ScanModel& model_;
    FileSystem& fileSystem_;
    const DriveTable& drives_;
    ScanView& view_;
    const ValueFormat& format_;
    const Clock& clock_;
    ScanRunOptions options_;
    std::function<void()> cutShortListing_;
    std::function<bool(char)> beforeScan_;
    ScanDrive scanDrive_;
    std::mutex threadsMutex_;
    std::vector<std::jthread> threads_;
};

}  // namespace vorlent
