#include "session/scan/scan_run.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "engine/capped_sum.h"
#include "engine/fs/volume.h"
#include "engine/text.h"
#include "engine/walk/folder_walk.h"
#include "engine/walk/parallel_folder_walk.h"
#include "engine/walk/walk_threads.h"
#include "session/scan/folder_paths.h"
#include "session/scan/space_figures.h"

namespace vorlent {

namespace {

// The files that bear a duplicate name: the rows' counts summed, so that the index's names
// are read out only once.
std::int64_t filesOf(const std::vector<DuplicateRow>& rows) {
    std::int64_t files = 0;
    for (const DuplicateRow& row : rows)
        files = cappedSum(files, row.count);
    return files;
}

constexpr const char* kPreparingText = "Preparing for new drive scan...";
constexpr const char* kScanningText = "Scanning drive...";
constexpr const char* kReadyText = "Ready";
// Threads that caption the tree besides the scan thread.

}  // namespace

ScanRun::ScanRun(ScanModel& model, FileSystem& fileSystem, const DriveTable& drives, ScanView& view,
                 const ValueFormat& format, const Clock& clock, ScanRunOptions options)
    : model_(model),
      fileSystem_(fileSystem),
      drives_(drives),
      view_(view),
      format_(format),
      clock_(clock),
      options_(options) {}

ScanRun::~ScanRun() {
    waitForThreads();
}

void ScanRun::PrepareScan(char letter) {
    if (beforeScan_ && !beforeScan_(letter))
        return;
    // A folder listing under way ends before its folder's node is released.
    if (cutShortListing_)
        cutShortListing_();
    // Callers start a scan only once the previous one has published, so its thread is at
    // most clearing ScanRunning; waiting for it here keeps that last step from landing on
    // the new scan.
    waitForThreads();

    ClearScan();
    view_.setEnabled(Control::DriveSelection, false);
    view_.setStatus(kPreparingText);
    view_.setCaption(Caption::filecountlabel, format_.FormatCount(model_.totals.TotalFiles.get()));
    view_.setCaption(Caption::foldercountlabel,
                     format_.FormatCount(model_.totals.TotalFolders.get()));
    model_.flags.ClearDone = false;
    model_.drive = FormDriveFigures(fileSystem_, drives_, letter);
    view_.setCaption(Caption::sizelabel, format_.FormatSize(model_.drive.DriveSize));
    view_.setCaption(Caption::availablelabel, format_.FormatSize(model_.drive.DriveFree));
    view_.setCaption(Caption::availablelabel2, format_.FormatSize(model_.drive.DriveFree));
    model_.flags.StartupQuiet = false;
    scanDrive_ = resolveScanDrive(letter, drives_);
    // Set before the thread exists, not only by the thread itself, so that a shutdown tick
    // between the start of the thread and its first step cannot clear the tree under it.
    model_.flags.ScanRunning = true;
    const std::optional<std::error_code> error =
        startThread([this, drive = scanDrive_]() mutable { ScanThread(std::move(drive)); });
    if (!error)
        return;
    // No scan runs: the empty windows stay usable, and a new scan may be asked for.
    model_.flags.ScanRunning = false;
    view_.setStatus(kReadyText);
    view_.setEnabled(Control::DriveSelection, true);
    view_.showErrorBox(error->message());
}

void ScanRun::ScanThread(ScanDrive drive) {
    model_.flags.ScanRunning = true;
    view_.setEnabled(Control::Pagelister, false);
    view_.beginUpdate(ListControl::DirTree);
    for (Caption label :
         {Caption::fifoldercount, Caption::fifolderspace, Caption::fifilecount,
          Caption::fifilespace, Caption::folderslacklabel, Caption::FileSlackLabel}) {
        view_.setCaption(label, "0");
    }
    view_.setHint(Caption::driveusedlabel, "");
    view_.setEnabled(Control::savebutton, false);
    model_.totals.FileSlackSum = 0;
    model_.totals.clearGapFigures();
    view_.setStatus(kScanningText);
    probeRoot(drive);

    model_.root = newRootNode(drive.rootText, model_.drive.DriveSize >= 0);
    emptyTopFiles(model_.topFiles);
    model_.totals.DuplicateCount = 0;
    view_.setTimerInterval(kScanTickMilliseconds);
    model_.totals.ScanStartTime = clock_.now();
    view_.beginUpdate(ListControl::duplist);
    view_.clearList(ListControl::duplist);
    view_.setTimerEnabled(true);

    if (model_.drive.DriveSize >= 0)
        walkDrive(drive, *model_.root);

    model_.totals.ScanFinishTime = clock_.now();
    drive.rootText = std::string();
    // The duplicate rows are formed on a thread of their own while this one orders the tree
    // for the publication: the one reads only the index, the other only the tree, and both
    // are done before anything of them reaches the windows. The duplicate
    // count is the rows' counts summed, so the index's names are read out only once.
    std::vector<DuplicateRow> duplicateRows;
    bool treeOrdered = false;
    {
        StartedThread rowsThread = threads().start(
            [this, &duplicateRows] { duplicateRows = model_.duplicates.takeRows(); });
        if (!model_.flags.ShutdownRequested) {
            orderChildren(*model_.root);
            treeOrdered = true;
        }
        if (!rowsThread)
            duplicateRows = model_.duplicates.takeRows();
    }  // the rows' thread is joined here
    model_.totals.DuplicateCount = filesOf(duplicateRows);
    view_.addDuplicateRows(std::move(duplicateRows));
    model_.duplicates.release();
    view_.endUpdate(ListControl::duplist);

    if (!model_.flags.ShutdownRequested)
        publish(treeOrdered);

    model_.flags.ScanRunning = false;
}

bool ScanRun::RefreshScan(std::function<void()> change, std::function<void()> done) {
    waitForThreads();
    view_.setEnabled(Control::DriveSelection, false);
    model_.flags.ScanRunning = true;
    const std::optional<std::error_code> error = startThread(
        [this, drive = scanDrive_, change = std::move(change), done = std::move(done)]() mutable {
            RefreshThread(std::move(drive), change, done);
        });
    if (!error)
        return true;
    model_.flags.ScanRunning = false;
    view_.setEnabled(Control::DriveSelection, true);
    view_.showErrorBox(error->message());
    return false;
}

void ScanRun::RefreshThread(ScanDrive drive, const std::function<void()>& change,
                            const std::function<void()>& done) {
    if (change)
        change();
    probeRoot(drive);
    // The new tree is walked beside the one shown, which the windows keep reading meanwhile;
    // the Top 20 table, the totals and the duplicate index are the walk's alone until the new
    // tree is published (the windows show copies of them).
    const DriveFigures figures = FormDriveFigures(fileSystem_, drives_, drive.letter);
    std::unique_ptr<FolderNode> fresh = newRootNode(drive.rootText, figures.DriveSize >= 0);
    emptyTopFiles(model_.topFiles);
    model_.totals.clearWalkSums();
    if (figures.DriveSize >= 0)
        walkDrive(drive, *fresh);
    if (model_.flags.ShutdownRequested) {
        model_.duplicates.release();
        model_.flags.ScanRunning = false;
        return;
    }
    std::vector<DuplicateRow> duplicateRows = model_.duplicates.takeRows();
    model_.totals.DuplicateCount = filesOf(duplicateRows);
    model_.duplicates.release();
    orderChildren(*fresh);

    view_.rememberTreePlace();
    view_.beginUpdate(ListControl::DirTree);
    std::unique_ptr<FolderNode> shown = std::exchange(model_.root, std::move(fresh));
    // The volume's size and cluster size stay what they are (the window thread reads the
    // size as it lists a folder's files); what a change alters is the free space.
    model_.drive.DriveFree = figures.DriveFree;
    model_.ListedNode = nullptr;
    const ScanTotals& totals = model_.totals;
    view_.setCaption(Caption::sizelabel, format_.FormatSize(model_.drive.DriveSize));
    view_.setCaption(Caption::availablelabel, format_.FormatSize(model_.drive.DriveFree));
    view_.setCaption(Caption::availablelabel2, format_.FormatSize(model_.drive.DriveFree));
    view_.setCaption(Caption::dupfcount, std::to_string(totals.DuplicateCount));
    showTotals();
    view_.beginUpdate(ListControl::duplist);
    view_.clearList(ListControl::duplist);
    view_.addDuplicateRows(std::move(duplicateRows));
    view_.endUpdate(ListControl::duplist);
    view_.beginUpdate(ListControl::TopTen);
    view_.clearList(ListControl::TopTen);
    FillTopTen();
    view_.endUpdate(ListControl::TopTen);
    view_.endUpdate(ListControl::DirTree);
    view_.restoreTreePlace();
    view_.setEnabled(Control::savebutton, true);
    view_.setEnabled(Control::DriveSelection, true);
    // The old tree goes here, off the window thread, now that no view holds a node of it.
    shown.reset();
    model_.flags.ScanRunning = false;
    if (done)
        done();
}

void ScanRun::probeRoot(ScanDrive& drive) {
    // Whether the root could be entered, asked without entering it: the process stays in the
    // folder it started in, whatever that folder has become meanwhile.
    if (drive.drive && fileSystem_.canEnterDirectory(drive.drive->mountPoint))
        drive.rootText = toUpperAscii(drive.rootText);
}

void ScanRun::walkDrive(const ScanDrive& drive, FolderNode& root) {
    // The one place that chooses how the drive is walked.
    // A number given is kept; the program's own choice grows while the disk rewards it.
    unsigned threads = options_.walkThreads;
    unsigned most = threads;
    if (threads == 0) {
        threads = defaultWalkThreads(drive.drive ? drive.drive->mountPoint : std::string());
        most = mostWalkThreads(threads);
    }
    if (threads <= 1) {
        FolderWalk(model_, fileSystem_, nullptr, this->threads()).WalkFolder(drive, root);
    } else {
        ParallelFolderWalk(model_, fileSystem_, threads, this->threads(), most)
            .WalkFolder(drive, root);
    }
}

void ScanRun::publish(bool treeOrdered) {
    ScanTotals& totals = model_.totals;
    view_.setTimerEnabled(false);
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
        totals.ScanFinishTime.load() - totals.ScanStartTime.load());
    view_.setCaption(Caption::scantime, FormatElapsed(elapsed.count() < 0 ? 0 : elapsed.count()));
    view_.setCaption(Caption::dupfcount, std::to_string(totals.DuplicateCount));
    if (!treeOrdered)
        orderChildren(*model_.root);
    showTotals();
    FillTopTen();
    view_.setEnabled(Control::Pagelister, true);
    view_.endUpdate(ListControl::DirTree);
    view_.setEnabled(Control::savebutton, true);
    view_.setStatus(kReadyText);
    view_.setEnabled(Control::DriveSelection, true);
}

void ScanRun::showTotals() {
    // The figures a scan and a refresh both show, the explanation of the file space included.
    const ScanTotals& totals = model_.totals;
    view_.setCaption(Caption::driveusedlabel, format_.FormatSize(model_.root->record.total()));
    view_.setHint(Caption::driveusedlabel, spaceGapText(spaceGapOf(model_), format_));
    view_.setCaption(Caption::filecountlabel, format_.FormatCount(totals.TotalFiles.get()));
    view_.setCaption(Caption::foldercountlabel, format_.FormatCount(totals.TotalFolders.get()));
    view_.setCaption(
        Caption::folderslacklabel,
        format_.FormatSize(FolderSlack(totals.TotalFolders.get(), model_.drive.ClusterSize)));
    view_.setCaption(Caption::FileSlackLabel, format_.FormatSize(totals.FileSlackSum));
}

void ScanRun::FillTopTen() {
    std::vector<TopTenRow> rows;
    std::int64_t listedBytes = 0;
    for (const TopFileEntry& slot : model_.topFiles) {
        if (slot.FileSize < 0)
            continue;
        rows.push_back({slot.FileName, format_.FormatSize(slot.FileSize), slot.FolderPath,
                        slot.Folder && scanDrive_.drive
                            ? nativeFolderPath(*slot.Folder, scanDrive_.drive->mountPoint)
                            : std::string(),
                        slot.FileSize, EntryIdentity{slot.Device, slot.Inode, slot.Life}});
        listedBytes = cappedSum(listedBytes, slot.FileSize);
    }
    view_.fillTopTen(std::move(rows));
    view_.setCaption(Caption::ttsize, format_.FormatSize(listedBytes));
}

void ScanRun::ClearScan() {
    model_.flags.ClearRunning = true;
    model_.totals.TotalFiles.set(0);
    model_.totals.TotalFolders.set(0);
    model_.ListedNode = nullptr;

    // The view lets go of every node before beginUpdate returns.
    view_.beginUpdate(ListControl::DirTree);
    model_.root.reset();
    // The Top 20 table's folders went with the tree.
    for (TopFileEntry& slot : model_.topFiles)
        slot.Folder = nullptr;
    view_.clearList(ListControl::DirTree);
    view_.endUpdate(ListControl::DirTree);

    view_.beginUpdate(ListControl::filelist);
    view_.clearList(ListControl::filelist);
    view_.endUpdate(ListControl::filelist);

    // Emptying TopTen releases each row's folder path; the space its files used goes with
    // them.
    view_.beginUpdate(ListControl::TopTen);
    view_.clearList(ListControl::TopTen);
    view_.endUpdate(ListControl::TopTen);
    view_.setCaption(Caption::ttsize, "0");

    if (model_.flags.ShutdownRequested) {
        model_.flags.ClearDone = true;
    } else {
        model_.flags.ClearRunning = false;
    }
}

void ScanRun::startClearingThread() {
    if (startThread([this] { ClearScan(); }))
        ClearScan();
}

std::optional<std::error_code> ScanRun::startThread(std::function<void()> body) {
    std::lock_guard lock(threadsMutex_);
    StartedThread started = threads().start(std::move(body));
    if (!started)
        return started.error;
    threads_.push_back(std::move(started.thread));
    return std::nullopt;
}

ThreadStarter& ScanRun::threads() const {
    return options_.threads != nullptr ? *options_.threads : systemThreads();
}

void ScanRun::waitForThreads() {
    std::vector<std::jthread> started;
    {
        std::lock_guard lock(threadsMutex_);
        started.swap(threads_);
    }
    for (std::jthread& thread : started) {
        if (thread.joinable())
            thread.join();
    }
}

}  // namespace vorlent
