#include "session/listing/folder_file_listing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/fs/drive_table.h"
#include "engine/fs/linux_file_system.h"
#include "engine/scan_model.h"
#include "engine/text.h"
#include "engine/value_format.h"
#include "engine/walk/walk_rules.h"
#include "session/scan/clock.h"
#include "session/scan/scan_run.h"
#include "session/scan/scan_view.h"
#include "tests/support/gate.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/temp_tree.h"
#include "tests/support/watching_file_system.h"

namespace vorlent {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using testsupport::Gate;
using testsupport::TempTree;
using testsupport::WatchingFileSystem;

// The file list as the main window carries it out: a call made on the window thread (the one
// that made the view) is carried out at once; a call from any other thread waits in a queue
// until the window thread runs the queue (applyQueued). A call that names a listing is carried
// out only while listing->isCurrent(number) holds at that moment; otherwise it is dropped.
//
// Lines of the calls carried out: "pagelister 0", "clear", "status Ready", "rows 2000".
class WindowFileListView final : public FileListView {
public:
    // Must be set before the first listing starts, because apply asks it whether a number is still
    // current. It is a pointer filled in afterwards because the listing takes the view in its
    // constructor, so the view has to exist first.
    const FolderFileListing* listing = nullptr;

    // The text is captured by copy, since the change may run long after this call has returned.
    void setStatus(ListingNumber number, const std::string& text) override {
        carryOut(number, "status " + text, [this, text] { status_ = text; });
    }
    void setPagelisterEnabled(ListingNumber number, bool enabled) override {
        carryOut(number, enabled ? "pagelister 1" : "pagelister 0",
                 [this, enabled] { pagelisterEnabled_ = enabled; });
    }
    // Carries no number, so it is neither queued nor dropped. It touches the lines and rows
    // without a lock, which is why it insists on the window thread; from another thread the
    // assertion returns before anything changes.
    void clearFileList() override {
        ASSERT_EQ(std::this_thread::get_id(), windowThread_);
        lines_.push_back("clear");
        rows_.clear();
    }
    void addFileRows(ListingNumber number, std::vector<FileRow> rows) override {
        // The line is made first, because the rows are moved away in the next statement.
        const std::string line = "rows " + std::to_string(rows.size());
        // Held by a shared pointer so that copying the std::function copies no rows, and so that
        // the lambda, whose own captures are const, can still move them out. The change can
        // therefore run only once with its rows intact.
        auto shared = std::make_shared<std::vector<FileRow>>(std::move(rows));
        carryOut(number, line, [this, shared] {
            for (FileRow& row : *shared)
                rows_.push_back(std::move(row));
        });
        // carryOut has given up the lock by now; the mutex is not recursive, so taking it earlier
        // would hang. The number is noted at the handover whether or not the batch is later
        // dropped, which lets a test ask about a listing that was cut.
        std::lock_guard lock(mutex_);
        numbers_.push_back(number);
    }

    // Window thread: carries out the calls that other threads made, in their order.
    void applyQueued() {
        // The queue is swapped out under the lock and applied without it, so a listing thread can
        // go on handing over calls meanwhile. Whatever it adds after the swap waits for the next
        // applyQueued.
        std::vector<Queued> queued;
        {
            std::lock_guard lock(mutex_);
            queued.swap(queue_);
        }
        for (Queued& call : queued)
            apply(call);
    }

    // Window thread.
    const std::vector<std::string>& lines() const { return lines_; }
    // The lines of calls whose listing was no longer current when their turn came. "clear" cannot
    // appear here, as it has no number.
    const std::vector<std::string>& dropped() const { return dropped_; }
    const std::vector<FileRow>& rows() const { return rows_; }
    const std::string& status() const { return status_; }
    bool pagelisterEnabled() const { return pagelisterEnabled_; }
    // The listing numbers the row batches carried, as they were handed over.
    std::vector<ListingNumber> batchNumbers() const {
        // Locked and returned as a copy, because a test reads the numbers while the listing thread
        // is still alive.
        std::lock_guard lock(mutex_);
        return numbers_;
    }

private:
    struct Queued {
        // Judged when the call is applied, not when it is made: a call can be queued by a current
        // listing and still be dropped.
        ListingNumber number;
        std::string line;
        std::function<void()> change;
    };

    // The single way in for calls with a number, from either side.
    void carryOut(ListingNumber number, std::string line, std::function<void()> change) {
        Queued call{number, std::move(line), std::move(change)};
        // A call made on the window thread overtakes calls from other threads that are still
        // waiting in the queue.
        if (std::this_thread::get_id() == windowThread_) {
            apply(call);
            return;
        }
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(call));
    }

    // Window thread only: the lines, the dropped calls and what the changes write have no lock.
    void apply(Queued& call) {
        if (!listing->isCurrent(call.number)) {
            dropped_.push_back(call.line);
            return;
        }
        lines_.push_back(call.line);
        call.change();
    }

    // Const, so that other threads may compare with it without the lock.
    const std::thread::id windowThread_ = std::this_thread::get_id();
    // Guards the queue and the batch numbers, the two members that a listing thread writes.
    mutable std::mutex mutex_;
    std::vector<Queued> queue_;
    std::vector<ListingNumber> numbers_;
    std::vector<std::string> lines_;
    std::vector<std::string> dropped_;
    std::vector<FileRow> rows_;
    std::string status_;
    bool pagelisterEnabled_ = true;
};

// A folder node as the walk makes it.
FolderNode& addFolderNode(FolderNode& parent, const std::string& name) {
    return parent.addChild(makeFolderNode(name));
}

std::vector<std::string> namesOf(const std::vector<FileRow>& rows) {
    std::vector<std::string> names;
    for (const FileRow& row : rows)
        names.push_back(row.name);
    return names;
}

// What a listing that ends normally shows, rows apart.
std::vector<std::string> finishedListingLines(std::vector<std::string> rowLines) {
    // The first two lines come from the window thread as the listing starts, the others from the
    // listing thread. With {"rows 2"} the whole is six lines; a folder without files gives five,
    // as no empty batch is expected.
    std::vector<std::string> lines = {"pagelister 0", "clear", "status Scanning files..."};
    lines.insert(lines.end(), rowLines.begin(), rowLines.end());
    lines.push_back("pagelister 1");
    lines.push_back("status Ready");
    return lines;
}

// Drive c is the in-memory folder /c, scanned into a tree whose root is "C:\".
struct ListingFixture {
    MemoryFileSystem memory;
    // Released in the destructor's body, which runs before any member is destroyed.
    Gate gate;  // where the listing waits at a chosen fetch
    WatchingFileSystem fileSystem{memory};
    DriveTable drives;
    ScanDrive drive;  // drive C, as the scan resolved it
    ScanModel model;
    ValueFormat format;
    WindowFileListView view;
    // Declared last and so destroyed first: its destructor waits for the listing thread, which may
    // still be using the model, the file system and the view.
    FolderFileListing listing{model, fileSystem, view, format};

    ListingFixture() {
        memory.addFolder("/c");
        drives.add(Drive{'c', "/c", "ext4", "", DriveKind::Fixed});
        drive = resolveScanDrive('C', drives);
        model.root = std::make_unique<FolderNode>();
        model.root->record.FolderName = "C:\\";
        view.listing = &listing;
    }
    // A listing still held at the gate must not keep the listing's destructor waiting.
    ~ListingFixture() { gate.release(); }

    FolderNode& root() { return *model.root; }

    // Lists the folder, waits for the listing thread and carries out what it handed over.
    void list(const FolderNode* folder) {
        // The wait comes before applyQueued so that every call the listing makes is in the queue
        // by then, and a single run of the queue shows the whole listing.
        listing.listSelectedFolder(folder, drive);
        listing.waitForListing();
        view.applyQueued();
    }
};

TEST(FolderFileListingTest, ListsTheFilesOfTheRootAndOfANestedFolder) {
    struct Case {
        std::vector<std::string> way;  // folder names from the root down
        std::string fileListPath;
        std::vector<std::string> names;
        std::vector<std::string> sizeTexts;
    };
    const std::vector<Case> cases = {
        {{}, "C:\\", {"AUTOEXEC.BAT", "IO.SYS"}, {"1,048,576", "40,774"}},
        {{"WINDOWS", "SYSTEM"},
         "C:\\WINDOWS\\SYSTEM\\",
         {"USER.EXE", "gdi.exe"},
         {"264,016", "2,000,000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileListPath);
        ListingFixture fixture;
        fixture.memory.addFile("/c/AUTOEXEC.BAT", 1048576);
        fixture.memory.addFolder("/c/WINDOWS");
        fixture.memory.addFile("/c/IO.SYS", 40774);
        fixture.memory.addFile("/c/WINDOWS/WIN.INI", 1024);
        fixture.memory.addFile("/c/WINDOWS/SYSTEM/USER.EXE", 264016);
        fixture.memory.addFolder("/c/WINDOWS/SYSTEM/FONTS");
        fixture.memory.addFile("/c/WINDOWS/SYSTEM/gdi.exe", 2000000);
        // Goes one node deeper for each name in the way; an empty way leaves the root itself to be
        // listed.
        FolderNode* folder = &fixture.root();
        for (const std::string& name : c.way)
            folder = &addFolderNode(*folder, name);

        fixture.list(folder);

        EXPECT_EQ(fixture.listing.FileListPath(), c.fileListPath);
        EXPECT_THAT(fixture.view.lines(), ElementsAreArray(finishedListingLines({"rows 2"})));
        EXPECT_THAT(namesOf(fixture.view.rows()), ElementsAreArray(c.names));
        std::vector<std::string> sizeTexts;
        for (const FileRow& row : fixture.view.rows())
            sizeTexts.push_back(row.sizeText);
        EXPECT_THAT(sizeTexts, ElementsAreArray(c.sizeTexts));
        // The folder stays noted after its listing has ended; asking for it again then does
        // nothing, as a later test shows.
        EXPECT_EQ(fixture.model.ListedNode.load(), folder);
        EXPECT_FALSE(fixture.model.flags.FileListRunning);
        EXPECT_TRUE(fixture.view.pagelisterEnabled());
        EXPECT_EQ(fixture.view.status(), "Ready");
        // Only the root is opened by its path; the way down goes by name.
        EXPECT_THAT(fixture.fileSystem.openedByPath(), ElementsAre("/c"));
        // The listings of the folders passed on the way down must be closed too, not only the last
        // one.
        EXPECT_EQ(fixture.memory.openListings(), 0);
    }
}

// Files appear whatever their attributes, and the two folders, one of them with a dotted name, are
// left out. The rows keep the order in which the files were added.
TEST(FolderFileListingTest, ListsHiddenAndSystemFilesButNeverFolders) {
    ListingFixture fixture;
    fixture.memory.addFile("/c/D/.profile", 12, {.attributes = kHidden | kArchive});
    fixture.memory.addFolder("/c/D/sub");
    fixture.memory.addFile("/c/D/socket", 0, {.attributes = kSystem});
    fixture.memory.addFolder("/c/D/.cache");
    fixture.memory.addFile("/c/D/locked.txt", 1000, {.attributes = kReadOnly | kArchive});
    FolderNode& folder = addFolderNode(fixture.root(), "D");

    fixture.list(&folder);

    EXPECT_THAT(namesOf(fixture.view.rows()), ElementsAre(".profile", "socket", "locked.txt"));
    EXPECT_EQ(fixture.view.rows().back().sizeText, "1,000");
    // An empty file shows "0", not a blank.
    EXPECT_EQ(fixture.view.rows()[1].sizeText, "0");
}

TEST(FolderFileListingTest, AFolderOfSubfoldersOnlyGivesAnEmptyList) {
    ListingFixture fixture;
    fixture.memory.addFolder("/c/only/a");
    fixture.memory.addFolder("/c/only/b");
    FolderNode& folder = addFolderNode(fixture.root(), "only");

    fixture.list(&folder);

    // No "rows 0" is handed over: the list is cleared and simply stays empty.
    EXPECT_THAT(fixture.view.lines(), ElementsAreArray(finishedListingLines({})));
    EXPECT_THAT(fixture.view.rows(), IsEmpty());
}

TEST(FolderFileListingTest, AFolderThatCannotBeOpenedAnyMoreGivesAnEmptyListAndReady) {
    struct Case {
        const char* what;
        // Runs after the tree has been built, so the node still names a folder that the drive no
        // longer gives.
        std::function<void(MemoryFileSystem&)> change;
    };
    const std::vector<Case> cases = {
        {"removed", [](MemoryFileSystem& memory) { memory.remove("/c/a/b"); }},
        {"parent removed", [](MemoryFileSystem& memory) { memory.remove("/c/a"); }},
        {"unreadable", [](MemoryFileSystem& memory) { memory.setUnreadable("/c/a/b"); }},
        {"replaced by a file",
         [](MemoryFileSystem& memory) {
             memory.remove("/c/a/b");
             memory.addFile("/c/a/b", 10);
         }},
        {"root unreadable", [](MemoryFileSystem& memory) { memory.setUnreadable("/c"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListingFixture fixture;
        fixture.memory.addFile("/c/a/b/file.txt", 10);
        // Two nested calls, so that both the folder and its parent have nodes; the cases spoil
        // one, the other or the root.
        FolderNode& folder = addFolderNode(addFolderNode(fixture.root(), "a"), "b");
        c.change(fixture.memory);

        fixture.list(&folder);

        // The same lines as for an empty folder: the failure is not reported, and Pagelister comes
        // back so that the window can go on.
        EXPECT_THAT(fixture.view.lines(), ElementsAreArray(finishedListingLines({})));
        // Were the flag left set by a failed opening, the program would look as if a listing were
        // still running.
        EXPECT_FALSE(fixture.model.flags.FileListRunning);
        EXPECT_EQ(fixture.memory.openListings(), 0);
    }
}

TEST(FolderFileListingTest, NamesAreBytesOnTheWayDownAndInTheRows) {
    const std::string invalidUtf8 = "\xff\xfe.bin";
    // The letter t is no hex digit, so it ends the first escape; the name is three bytes and not
    // valid UTF-8.
    const std::string latin1Folder = "\xe9t\xe9";
    ListingFixture fixture;
    // A name that holds "\" next to folders that a parsed path would lead to instead.
    fixture.memory.addFile("/c/a/b/decoy.txt", 1);
    // One folder whose name holds a backslash, beside the real pair a and b. Splitting a path text
    // at the backslash would lead to decoy.txt.
    fixture.memory.addFile("/c/a\\b/x\\y.txt", 5);
    fixture.memory.addFile("/c/a\\b/" + invalidUtf8, 7);
    fixture.memory.addFile("/c/" + latin1Folder + "/inside", 3);
    FolderNode& backslash = addFolderNode(fixture.root(), "a\\b");
    FolderNode& latin1 = addFolderNode(fixture.root(), latin1Folder);

    fixture.list(&backslash);
    // This is also the path text of folder b inside a, so the text is good for showing but cannot
    // find the folder again.
    EXPECT_EQ(fixture.listing.FileListPath(), "C:\\a\\b\\");
    EXPECT_THAT(namesOf(fixture.view.rows()), ElementsAre("x\\y.txt", invalidUtf8));

    fixture.list(&latin1);
    EXPECT_EQ(fixture.listing.FileListPath(), "C:\\" + latin1Folder + "\\");
    // The rows of the first folder are gone, because the second listing cleared them when it
    // started.
    EXPECT_THAT(namesOf(fixture.view.rows()), ElementsAre("inside"));
}

TEST(FolderFileListingTest, NothingHappensForTheListedFolderForNoneOrOnADriveNotReady) {
    {
        SCOPED_TRACE("the listed folder again");
        ListingFixture fixture;
        fixture.memory.addFile("/c/f", 1);
        fixture.list(&fixture.root());
        // A copy on purpose: lines() returns a reference to the live vector, which would compare
        // equal to itself whatever was added.
        const std::vector<std::string> first = fixture.view.lines();

        fixture.list(&fixture.root());
        fixture.list(nullptr);

        EXPECT_EQ(fixture.view.lines(), first);
        // Three calls, one opening: neither the repeat nor the null folder read the drive.
        EXPECT_THAT(fixture.fileSystem.openedByPath(), ElementsAre("/c"));
        // A null folder leaves the listed node as it was and does not reset it.
        EXPECT_EQ(fixture.model.ListedNode.load(), &fixture.root());
    }
    {
        SCOPED_TRACE("no folder selected, none listed");
        ListingFixture fixture;
        fixture.list(nullptr);
        EXPECT_THAT(fixture.view.lines(), IsEmpty());
    }
    {
        SCOPED_TRACE("drive not ready");
        ListingFixture fixture;
        // A size of -1 makes the call return before it does anything: the list is not cleared, no
        // node is noted and no folder is opened.
        fixture.model.drive.DriveSize = -1;
        fixture.list(&fixture.root());
        EXPECT_THAT(fixture.view.lines(), IsEmpty());
        EXPECT_EQ(fixture.model.ListedNode.load(), nullptr);
        EXPECT_THAT(fixture.fileSystem.openedByPath(), IsEmpty());
    }
}

// 4,500 files fill two batches of 2,000, and the remaining 500 go out when the folder ends. The
// names are compared in full, so neither a loss nor a swap at a batch boundary would pass.
TEST(FolderFileListingTest, RowsArriveInBatchesThatCarryTheListingsNumber) {
    ListingFixture fixture;
    std::vector<std::string> names;
    for (int i = 0; i < 4500; ++i) {
        names.push_back("f" + std::to_string(i));
        fixture.memory.addFile("/c/many/" + names.back(), i);
    }
    FolderNode& folder = addFolderNode(fixture.root(), "many");

    fixture.list(&folder);

    EXPECT_THAT(fixture.view.lines(),
                ElementsAreArray(finishedListingLines({"rows 2000", "rows 2000", "rows 500"})));
    EXPECT_THAT(namesOf(fixture.view.rows()), ElementsAreArray(names));
    const std::vector<ListingNumber> numbers = fixture.view.batchNumbers();
    ASSERT_EQ(numbers.size(), 3u);
    // A number stays current after its listing has ended; otherwise the calls still in the queue
    // would be dropped by applyQueued.
    EXPECT_TRUE(fixture.listing.isCurrent(numbers.front()));
    EXPECT_THAT(numbers, ElementsAre(numbers.front(), numbers.front(), numbers.front()));
}

// 5,000 files; fetch 2,503 brings the 2,501st file (after "." and ".."), by when the first
// batch of 2,000 rows has been handed over.
constexpr int kFilesInBigFolder = 5000;
constexpr int kFetchInHand = 2503;

void addBigFolder(MemoryFileSystem& memory, const std::string& folder) {
    for (int i = 0; i < kFilesInBigFolder; ++i)
        memory.addFile(folder + "/f" + std::to_string(i), 1);
}

TEST(FolderFileListingTest, ACutShortListingStopsAfterTheEntryInHandAndShowsNothingMore) {
    ListingFixture fixture;
    addBigFolder(fixture.memory, "/c/big");
    FolderNode& folder = addFolderNode(fixture.root(), "big");
    // Set before the listing starts, so that the fetch cannot slip by before the gate is in place.
    fixture.fileSystem.holdAtFetch(kFetchInHand, fixture.gate);

    fixture.listing.listSelectedFolder(&folder, fixture.drive);
    // From here the listing thread stands inside the fetch, so the cut falls at a known point and
    // not wherever the thread happens to be.
    ASSERT_TRUE(fixture.gate.waitForArrival());
    EXPECT_TRUE(fixture.model.flags.FileListRunning);
    // Returns while the thread is still held at the gate, so it does not wait for the listing to
    // end; if it did, the release below would not be reached.
    fixture.listing.cutShort();
    fixture.gate.release();
    fixture.listing.waitForListing();

    // The cut is noticed once the held fetch returns and before the next one is made.
    EXPECT_EQ(fixture.fileSystem.fetches(), kFetchInHand);
    EXPECT_FALSE(fixture.model.flags.FileListRunning);
    EXPECT_EQ(fixture.memory.openListings(), 0);
    // What was on its way when the cut came is dropped; nothing came after it.
    fixture.view.applyQueued();
    // Both calls were made while the listing was current, but they are applied after the cut. The
    // rows read after the first batch do not appear even here: they were not handed over.
    EXPECT_THAT(fixture.view.dropped(), ElementsAre("status Scanning files...", "rows 2000"));
    EXPECT_THAT(fixture.view.lines(), ElementsAre("pagelister 0", "clear"));
    EXPECT_THAT(fixture.view.rows(), IsEmpty());
    // A listing that is cut does not enable Pagelister again; that is left to whoever cut it, such
    // as the rescan further down.
    EXPECT_FALSE(fixture.view.pagelisterEnabled());
    const std::vector<ListingNumber> numbers = fixture.view.batchNumbers();
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_FALSE(fixture.listing.isCurrent(numbers.front()));
}

TEST(FolderFileListingTest, CloseDuringAListingLetsItRunToTheEnd) {
    ListingFixture fixture;
    addBigFolder(fixture.memory, "/c/big");
    FolderNode& folder = addFolderNode(fixture.root(), "big");
    fixture.fileSystem.holdAtFetch(kFetchInHand, fixture.gate);

    fixture.listing.listSelectedFolder(&folder, fixture.drive);
    ASSERT_TRUE(fixture.gate.waitForArrival());
    // Set with the listing under way: unlike cutShort it does not make the number out of date, so
    // the remaining rows still arrive and are shown.
    fixture.model.flags.ShutdownRequested = true;
    fixture.gate.release();
    fixture.listing.waitForListing();
    fixture.view.applyQueued();

    EXPECT_EQ(fixture.view.rows().size(), static_cast<std::size_t>(kFilesInBigFolder));
    EXPECT_EQ(fixture.view.lines().back(), "status Ready");
    EXPECT_TRUE(fixture.view.pagelisterEnabled());
    EXPECT_FALSE(fixture.model.flags.FileListRunning);
}

TEST(FolderFileListingTest, CloseBeforeTheListingStartsListsNothing) {
    ListingFixture fixture;
    fixture.memory.addFile("/c/f", 1);
    // Set before the start, the flag has another effect than in the middle of a listing. Clearing
    // the list, disabling Pagelister and noting the node happen all the same; the status text, the
    // path and the opening of the drive do not.
    fixture.model.flags.ShutdownRequested = true;

    fixture.list(&fixture.root());

    // Pagelister stays disabled while the program ends.
    EXPECT_THAT(fixture.view.lines(), ElementsAre("pagelister 0", "clear"));
    EXPECT_FALSE(fixture.view.pagelisterEnabled());
    EXPECT_EQ(fixture.listing.FileListPath(), "");
    EXPECT_EQ(fixture.model.ListedNode.load(), &fixture.root());
    EXPECT_FALSE(fixture.model.flags.FileListRunning);
    EXPECT_THAT(fixture.fileSystem.openedByPath(), IsEmpty());
}

// The scan's side of the main window, as far as a rescan during a listing matters: the status
// bar, Pagelister, and the moment the file list is emptied.
class ScanWindow final : public ScanView {
public:
    // Called by clearList with no lock held, so it is free to look at the listing and the file
    // list's view.
    std::function<void()> onFileListCleared;  // set while no scan runs

    void setCaption(Caption, const std::string&) override {}
    void setHint(Caption, const std::string&) override {}
    void setStatus(const std::string& text) override {
        std::lock_guard lock(mutex_);
        status_ = text;
    }
    void setEnabled(Control control, bool enabled) override {
        std::lock_guard lock(mutex_);
        if (control == Control::Pagelister)
            pagelisterEnabled_ = enabled;
    }
    void setTimerInterval(int) override {}
    void setTimerEnabled(bool) override {}
    void beginUpdate(ListControl) override {}
    void endUpdate(ListControl) override {}
    void clearList(ListControl list) override {
        if (list == ListControl::filelist && onFileListCleared)
            onFileListCleared();
    }
    void addDuplicateRows(std::vector<DuplicateRow>) override {}
    void fillTopTen(std::vector<TopTenRow>) override {}
    void showAnimationFrame(int) override {}
    void showErrorBox(const std::string&) override {}
    void terminate() override {}

    std::string status() const {
        std::lock_guard lock(mutex_);
        return status_;
    }
    bool pagelisterEnabled() const {
        std::lock_guard lock(mutex_);
        return pagelisterEnabled_;
    }

private:
    mutable std::mutex mutex_;
    std::string status_;
    bool pagelisterEnabled_ = true;
};

TEST(FolderFileListingTest, ARescanCutsTheListingShortBeforeItEmptiesTheTree) {
    MemoryFileSystem memory;
    memory.addFolder("/c");
    memory.setVolume("/c", FreeSpaceFigures{2, 512, 512, 4096});
    addBigFolder(memory, "/c/big");
    DriveTable drives;
    drives.add(Drive{'c', "/c", "ext4", "", DriveKind::Fixed});
    ScanModel model;
    ScanWindow scanWindow;
    const ValueFormat format;
    const SystemClock clock;
    Gate gate;
    WatchingFileSystem fileSystem(memory);
    WindowFileListView view;
    FolderFileListing listing(model, fileSystem, view, format);
    view.listing = &listing;
    // The scan reads the memory drive directly and not through the watching file system, so its
    // own fetches are not counted and cannot be held at the gate.
    ScanRun run(model, memory, drives, scanWindow, format, clock);
    // The link under test: the scan has to call this before it releases the tree, since the
    // listing was started from one of its nodes.
    run.setCutShortListing([&] { listing.cutShort(); });
    run.PrepareScan('c');
    // The tree may be read only once the scan's threads have ended.
    run.waitForThreads();
    // The folder listed below is taken from the front of the children, so there has to be one.
    ASSERT_EQ(model.root->children.size(), 1u);
    // Frees the listing thread when an assertion leaves the test early. It is declared after the
    // listing and so goes first, before the listing's destructor waits for that thread.
    struct ReleaseOnExit {
        Gate& gate;
        ~ReleaseOnExit() { gate.release(); }
    } releaseOnExit{gate};
    fileSystem.holdAtFetch(kFetchInHand, gate);

    listing.listSelectedFolder(model.root->children.front().get(), run.scanDrive());
    ASSERT_TRUE(gate.waitForArrival());
    // A list and not a single flag, so the check below also proves that the file list was emptied
    // exactly once.
    std::vector<bool> currentAtClearing;
    scanWindow.onFileListCleared = [&] {
        // A number is sure to be there: the batch of 2,000 rows was handed over before the thread
        // reached the gate.
        currentAtClearing.push_back(listing.isCurrent(view.batchNumbers().front()));
    };
    run.PrepareScan('c');  // the tree the listing was started from is released here
    scanWindow.onFileListCleared = nullptr;
    // Released only after the rescan has let go of the old tree, so the listing thread comes out
    // of its fetch with its folder node already gone and must not touch it again.
    gate.release();
    listing.waitForListing();
    run.waitForThreads();
    view.applyQueued();

    // False means that the number was already out of date when the list was emptied, so no late
    // batch could fill it again.
    EXPECT_THAT(currentAtClearing, ElementsAre(false));
    EXPECT_EQ(fileSystem.fetches(), kFetchInHand);
    EXPECT_FALSE(model.flags.FileListRunning);
    // A pointer kept from the old tree could equal the address of a new node, and selecting that
    // node would then be passed over as already listed.
    EXPECT_EQ(model.ListedNode.load(), nullptr);
    EXPECT_THAT(view.rows(), IsEmpty());
    EXPECT_THAT(view.lines(), ElementsAre("pagelister 0", "clear"));
    // The new scan owns Pagelister and the status bar, and ends with both as it should.
    EXPECT_EQ(scanWindow.status(), "Ready");
    EXPECT_TRUE(scanWindow.pagelisterEnabled());
}

TEST(FolderFileListingTest, ListsARealFolderWhosePathExceedsThePathLimit) {
    // A real folder 20 levels of 220 bytes deep: no call can take its path whole.
    TempTree deep;
    // Each level takes 221 bytes with its separator, so 20 levels make 4,420, above the 4,096 of
    // PATH_MAX on Linux.
    const std::vector<std::string> folderNames(20, std::string(220, 'd'));
    std::string way;
    for (const std::string& name : folderNames)
        way += name + "/";
    for (const char* file : {"one.txt", "two.txt"})
        deep.file(way + file, 0, 0600);
    LinuxFileSystem realFileSystem;
    DriveTable drives;
    drives.add(Drive{'c', deep.root(), "tmpfs", "", DriveKind::Memory});
    ScanModel model;
    // The tree is built by hand here, without a scan; each node holds one folder name, and the
    // listing has to go down the levels by those names.
    model.root = std::make_unique<FolderNode>();
    model.root->record.FolderName = "C:\\";
    FolderNode* folder = model.root.get();
    for (const std::string& name : folderNames)
        folder = &addFolderNode(*folder, name);
    ValueFormat format;
    WindowFileListView view;
    FolderFileListing listing(model, realFileSystem, view, format);
    view.listing = &listing;

    listing.listSelectedFolder(folder, resolveScanDrive('C', drives));
    listing.waitForListing();
    view.applyQueued();

    // Makes sure that the folder really lies past the limit; otherwise the test could pass without
    // proving anything.
    ASSERT_GT(deep.root().size() + listing.FileListPath().size(),
              static_cast<std::size_t>(PATH_MAX));
    std::vector<std::string> names = namesOf(view.rows());
    // A real folder gives its entries in no promised order, so the names are sorted before they
    // are compared.
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("one.txt", "two.txt"));
    EXPECT_EQ(view.status(), "Ready");
}

}  // namespace
}  // namespace vorlent
