#include "session/scan/scan_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/session/scan_test_fixture.h"

namespace vorlent {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace std::chrono_literals;

// Root: a.txt 100, e (empty), b.bin 700, S; S: a.txt 50, T; T: d.dat 3. Listed in that order,
// so the root's children e and s change places when they are ordered.
void addSmallTree(MemoryFileSystem& memory) {
    // The sizes add up to 853 bytes. a.txt occurs in two folders with different sizes, which makes
    // it the one duplicate name.
    memory.addFile("/c/a.txt", 100);
    memory.addFolder("/c/e");
    memory.addFile("/c/b.bin", 700);
    memory.addFile("/c/S/a.txt", 50);
    memory.addFile("/c/S/T/d.dat", 3);
}

std::vector<std::string> childTexts(const FolderNode& node) {
    std::vector<std::string> texts;
    for (const auto& child : node.children)
        texts.push_back(folderCaption(*child, ValueFormat()));
    return texts;
}

// What ClearScan shows: the tree, the file list and the Top 20 list emptied, each inside an
// update, and the Top 20 space back at "0".
const std::vector<std::string> kClearScanLines = {
    "begin DirTree", "clear DirTree", "end DirTree",  "begin filelist", "clear filelist",
    "end filelist",  "begin TopTen",  "clear TopTen", "end TopTen",     "caption ttsize 0",
};

TEST(ScanRunTest, PrepareScanAndScanThreadTakeTheirStepsInOrder) {
    ScanBench bench;
    addSmallTree(bench.memory);
    bench.fileSystem.onOpen = [&](const std::string& folder) {
        if (folder == "/c")
            bench.clock.advance(7s);
    };
    // What the model holds at some of the calls, seen from the thread that made them.
    std::vector<std::string> seen;
    bench.view.onCall = [&](const std::string& line) {
        const ScanModel& model = bench.model;
        if (line == "begin DirTree") {
            seen.push_back(std::string(line) + (model.root ? " with a tree" : " without a tree"));
        } else if (line == "end DirTree" && model.root) {
            seen.push_back("end DirTree showing " + bench.captionOf(*model.root));
        } else if (line == "enable DriveSelection 1") {
            seen.push_back(std::string("last step, scan running ") +
                           (model.flags.ScanRunning ? "1" : "0"));
        }
    };

    bench.scan('c');

    std::vector<std::string> expected = kClearScanLines;
    for (const char* line : {
             // PrepareScan
             "enable DriveSelection 0",
             "status Preparing for new drive scan...",
             "caption filecountlabel 0",
             "caption foldercountlabel 0",
             "caption sizelabel 4.0 mb",
             "caption availablelabel 512.0 kb",
             "caption availablelabel2 512.0 kb",
             // ScanThread up to the walk
             "enable Pagelister 0",
             "begin DirTree",
             "caption fifoldercount 0",
             "caption fifolderspace 0",
             "caption fifilecount 0",
             "caption fifilespace 0",
             "caption folderslacklabel 0",
             "caption FileSlackLabel 0",
             "enable savebutton 0",
             "status Scanning drive...",
             "interval 188",
             "begin duplist",
             "clear duplist",
             "timer 1",
             // after the walk
             "duplicates 1 rows",
             "end duplist",
             // publishing
             "timer 0",
             "caption scantime 00:00:07",
             "caption dupfcount 2",
             "caption driveusedlabel 853 b",
             "caption filecountlabel 4",
             "caption foldercountlabel 3",
             "caption folderslacklabel 3.0 kb",
             "caption FileSlackLabel 3.2 kb",
             "top20 4 rows",
             "caption ttsize 853 b",
             "enable Pagelister 1",
             "end DirTree",
             "enable savebutton 1",
             "status Ready",
             "enable DriveSelection 1",
         }) {
        expected.push_back(line);
    }
    EXPECT_THAT(bench.view.lines(), ElementsAreArray(expected));
    EXPECT_THAT(seen, ElementsAre("begin DirTree without a tree", "begin DirTree without a tree",
                                  "end DirTree showing C:\\ - 853 b", "last step, scan running 1"));
    EXPECT_FALSE(bench.model.flags.ScanRunning);
    EXPECT_FALSE(bench.model.flags.StartupQuiet);
    EXPECT_FALSE(bench.model.flags.ClearRunning);
    EXPECT_FALSE(bench.model.flags.ClearDone);
    EXPECT_EQ(bench.memory.openListings(), 0);
}

TEST(ScanRunTest, PublishesTheTreeTheTopTwentyAndTheDuplicates) {
    ScanBench bench;
    addSmallTree(bench.memory);

    bench.scan('c');

    const ScanModel& model = bench.model;
    ASSERT_TRUE(model.root);
    const FolderNode& root = *model.root;
    EXPECT_EQ(bench.captionOf(root), "C:\\ - 853 b");
    EXPECT_EQ(root.record.FolderName, "C:\\");
    EXPECT_EQ(root.imageIndex, kClosedFolder);
    EXPECT_EQ(root.selectedImageIndex, kOpenFolder);
    EXPECT_THAT(childTexts(root), ElementsAre("s - 53 b", "e - 0 b"));
    EXPECT_EQ(root.children[0]->row, 0u);
    EXPECT_EQ(root.children[1]->row, 1u);
    EXPECT_THAT(childTexts(*root.children[0]), ElementsAre("t - 3 b"));
    EXPECT_EQ(root.children[0]->record.FolderName, "S");

    EXPECT_EQ(model.totals.TotalFiles.get(), 4);
    EXPECT_EQ(model.totals.TotalFolders.get(), 3);
    EXPECT_EQ(model.totals.FileSlackSum, 924 + 324 + 974 + 1021);
    EXPECT_EQ(model.totals.DuplicateCount, 2);
    EXPECT_TRUE(model.duplicates.empty());
    EXPECT_EQ(model.drive.ClusterSize, 1024);

    struct Row {
        std::string name, sizeText, folderPath;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows;
    for (const TopTenRow& row : bench.view.topTenRows()) {
        rows.push_back({row.name, row.sizeText, row.folderPath});
    }
    EXPECT_THAT(rows, ElementsAre(Row{"b.bin", "700 b", "C:"}, Row{"a.txt", "100 b", "C:"},
                                  Row{"a.txt", "50 b", "C:\\S"}, Row{"d.dat", "3 b", "C:\\S\\T"}));

    const std::vector<DuplicateRow> duplicates = bench.view.duplicateRows();
    ASSERT_EQ(duplicates.size(), 1u);
    EXPECT_EQ(duplicates[0].name, "a.txt");
    EXPECT_EQ(duplicates[0].count, 2);

    EXPECT_EQ(bench.view.status(), "Ready");
    EXPECT_FALSE(bench.view.timerEnabled());
    EXPECT_EQ(bench.view.timerInterval(), 188);
    for (ListControl list :
         {ListControl::DirTree, ListControl::filelist, ListControl::TopTen, ListControl::duplist}) {
        EXPECT_EQ(bench.view.updateDepth(list), 0) << listName(list);
    }
}

TEST(ScanRunTest, DriveNotReadyWalksNothingAndPublishesEmptyFigures) {
    struct Case {
        const char* what;
        bool mountPointExists;
        const char* rootText;
    };
    for (const Case& c : {
             // The volume has gone: neither its figures nor its root can be reached.
             Case{"volume gone", false, "d:\\ - Drive not ready"},
             // The root can be entered, but the volume's figures cannot be read.
             Case{"figures unreadable", true, "D:\\ - Drive not ready"},
         }) {
        SCOPED_TRACE(c.what);
        ScanBench bench;
        addSmallTree(bench.memory);
        if (c.mountPointExists)
            bench.memory.addFile("/d/x.dat", 5);
        bench.drives.add(Drive{'d', "/d", "ext4", "", DriveKind::Fixed});
        bench.fileSystem.onOpen = [&](const std::string&) { ADD_FAILURE() << "walked"; };

        bench.scan('d');

        const RecordingScanView& view = bench.view;
        for (auto [label, text] : std::vector<std::pair<Caption, std::string>>{
                 {Caption::sizelabel, "n/a"},
                 {Caption::availablelabel, "n/a"},
                 {Caption::availablelabel2, "n/a"},
                 {Caption::scantime, "00:00:00"},
                 {Caption::dupfcount, "0"},
                 {Caption::driveusedlabel, "0 b"},
                 {Caption::filecountlabel, "0"},
                 {Caption::foldercountlabel, "0"},
                 {Caption::folderslacklabel, "0 b"},
                 {Caption::FileSlackLabel, "0 b"},
                 {Caption::ttsize, "0 b"},
             }) {
            EXPECT_EQ(view.caption(label), text) << captionName(label);
        }
        EXPECT_EQ(view.status(), "Ready");
        EXPECT_TRUE(view.topTenRows().empty());
        EXPECT_TRUE(view.duplicateRows().empty());
        EXPECT_TRUE(view.isEnabled(Control::DriveSelection));
        EXPECT_TRUE(view.isEnabled(Control::Pagelister));
        EXPECT_TRUE(view.isEnabled(Control::savebutton));

        const ScanModel& model = bench.model;
        ASSERT_TRUE(model.root);
        EXPECT_EQ(bench.captionOf(*model.root), c.rootText);
        EXPECT_EQ(model.root->imageIndex, kDriveNotReady);
        EXPECT_EQ(model.root->selectedImageIndex, kDriveNotReady);
        EXPECT_TRUE(model.root->children.empty());
        EXPECT_EQ(model.root->record.total(), 0);
        EXPECT_EQ(model.root->record.FileCount.get(), 0);
        EXPECT_EQ(model.root->record.SubFolderCount.get(), 0);
        EXPECT_EQ(model.drive.DriveSize, -1);
        EXPECT_EQ(model.drive.ClusterSize, 1);
        for (const TopFileEntry& slot : model.topFiles)
            EXPECT_EQ(slot.FileSize, -1);
        EXPECT_FALSE(model.flags.ScanRunning);
    }
}

TEST(ScanRunTest, RootProbeUpperCasesAnEnterableRootAndStaysWhereItStarted) {
    struct Case {
        const char* what;
        bool rootEnterable;
        bool startEnterable;
        const char* rootText;
    };
    for (const Case& c : {
             Case{"enterable root", true, true, "C:\\ - 853 b"},
             // Walked all the same; only the letter stays as received.
             Case{"root not enterable", false, true, "c:\\ - 853 b"},
             // A starting folder that could not be entered again changes nothing: the probe
             // never leaves it.
             Case{"no way back", true, false, "C:\\ - 853 b"},
         }) {
        SCOPED_TRACE(c.what);
        ScanBench bench;
        addSmallTree(bench.memory);
        bench.memory.addFolder("/home/user");
        ASSERT_TRUE(bench.memory.setCurrentDirectory("/home/user"));
        bench.memory.setNotEnterable("/c", !c.rootEnterable);
        bench.memory.setNotEnterable("/home/user", !c.startEnterable);

        bench.scan('c');

        ASSERT_TRUE(bench.model.root);
        EXPECT_EQ(bench.captionOf(*bench.model.root), c.rootText);
        EXPECT_EQ(bench.memory.currentDirectory(), "/home/user");
        EXPECT_EQ(bench.model.totals.TotalFiles.get(), 4);
        if (!bench.view.topTenRows().empty()) {
            EXPECT_EQ(bench.view.topTenRows()[0].folderPath, std::string(c.rootText).substr(0, 2));
        }
    }
}

TEST(ScanRunTest, SecondScanStartsFromEmptyTreeListsAndFigures) {
    for (char second : {'c', 'e'}) {
        SCOPED_TRACE(std::string("second scan of ") + second);
        ScanBench bench;
        addSmallTree(bench.memory);
        bench.addDrive('e', "/e", FreeSpaceFigures{8, 512, 10, 100});  // clusters of 4096
        bench.memory.addFile("/e/x.dat", 2000);
        bench.scan('c');
        bench.view.takeLines();

        std::vector<std::string> seen;
        bench.view.onCall = [&](const std::string& line) {
            if (line == "begin DirTree" || line == "clear DirTree") {
                seen.push_back(line + (bench.model.root ? " with a tree" : " without a tree"));
            }
            if (line == "status Preparing for new drive scan...") {
                seen.push_back("preparing, " + std::to_string(bench.model.totals.TotalFiles.get()) +
                               " files");
            }
        };
        bench.scan(second);

        // The old tree is still there when the view is told to let go of it, and gone by the
        // time the tree is emptied and the new scan begins.
        EXPECT_THAT(seen, ElementsAre("begin DirTree with a tree", "clear DirTree without a tree",
                                      "preparing, 0 files", "begin DirTree without a tree"));
        const std::vector<std::string> lines = bench.view.lines();
        ASSERT_GE(lines.size(), kClearScanLines.size());
        EXPECT_TRUE(std::equal(kClearScanLines.begin(), kClearScanLines.end(), lines.begin()));

        const ScanModel& model = bench.model;
        const std::vector<TopTenRow> rows = bench.view.topTenRows();
        if (second == 'c') {
            EXPECT_EQ(model.totals.FileSlackSum, 924 + 324 + 974 + 1021);
            EXPECT_EQ(model.totals.DuplicateCount, 2);
            EXPECT_EQ(model.totals.TotalFiles.get(), 4);
            EXPECT_EQ(rows.size(), 4u);
            EXPECT_EQ(bench.view.duplicateRows().size(), 1u);
            EXPECT_EQ(bench.captionOf(*model.root), "C:\\ - 853 b");
            EXPECT_THAT(childTexts(*model.root), ElementsAre("s - 53 b", "e - 0 b"));
        } else {
            EXPECT_EQ(model.totals.FileSlackSum, 4096 - 2000);
            EXPECT_EQ(model.totals.DuplicateCount, 0);
            EXPECT_EQ(model.totals.TotalFiles.get(), 1);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].name, "x.dat");
            EXPECT_EQ(rows[0].folderPath, "E:");
            EXPECT_TRUE(bench.view.duplicateRows().empty());
            EXPECT_EQ(bench.view.caption(Caption::dupfcount), "0");
            EXPECT_EQ(bench.view.caption(Caption::FileSlackLabel), "2.0 kb");
            EXPECT_EQ(bench.view.caption(Caption::ttsize), "2.0 kb");
            EXPECT_EQ(bench.captionOf(*model.root), "E:\\ - 2.0 kb");
            EXPECT_TRUE(model.root->children.empty());
            for (std::size_t slot = 1; slot < kTopFileSlots; ++slot) {
                EXPECT_EQ(model.topFiles[slot].FileSize, -1);
                EXPECT_EQ(model.topFiles[slot].FileName, "");
            }
        }
    }
}

// PrepareScan calls the hook before its first view call and while the old tree exists. The order
// matters because the clearing that follows frees the tree's nodes.
TEST(ScanRunTest, ListingUnderWayIsCutShortBeforeAnythingIsEmptied) {
    ScanBench bench;
    addSmallTree(bench.memory);
    bench.scan('c');
    bench.view.takeLines();
    std::vector<std::string> seen;
    // takeLines also empties the record here, so the lines read after the scan begin with the
    // first call made after the hook.
    bench.run.setCutShortListing([&] {
        seen.push_back(std::to_string(bench.view.takeLines().size()) + " lines since, " +
                       (bench.model.root ? "tree kept" : "tree gone"));
    });
    bench.scan('c');
    EXPECT_THAT(seen, ElementsAre("0 lines since, tree kept"));
    EXPECT_EQ(bench.view.lines().front(), "begin DirTree");
}

TEST(ScanRunTest, CloseDuringTheWalkSkipsPublishingAndTheShutdownClears) {
    ScanBench bench;
    addSmallTree(bench.memory);
    bench.holdWalkAt("/c/S");

    bench.run.PrepareScan('c');
    ASSERT_TRUE(bench.gate.waitForArrival());
    for (int tick = 0; tick < 4; ++tick)
        bench.control.Timer1Timer();
    const std::string runningFiles = bench.view.caption(Caption::filecountlabel);
    EXPECT_EQ(runningFiles, "2");
    bench.control.ClosebuttonClick();
    bench.control.Timer1Timer();  // the walk still runs: nothing happens
    bench.view.takeLines();
    bench.gate.release();
    bench.run.waitForThreads();

    // After the walk the duplicate list closes its update; no label changes, the tree stays
    // in its update and the timer keeps running for the shutdown.
    EXPECT_THAT(bench.view.lines(), ElementsAre("duplicates 0 rows", "end duplist"));
    EXPECT_FALSE(bench.model.flags.ScanRunning);
    EXPECT_EQ(bench.view.updateDepth(ListControl::DirTree), 1);
    EXPECT_TRUE(bench.view.timerEnabled());
    EXPECT_EQ(bench.view.status(), "Shutting down...");
    EXPECT_FALSE(bench.view.isEnabled(Control::DriveSelection));
    EXPECT_FALSE(bench.view.isEnabled(Control::Pagelister));
    EXPECT_FALSE(bench.view.isEnabled(Control::savebutton));
    ASSERT_TRUE(bench.model.root);
    EXPECT_EQ(bench.memory.openListings(), 0);
    EXPECT_TRUE(bench.model.duplicates.empty());

    bench.view.takeLines();
    bench.control.Timer1Timer();  // starts the clearing thread
    bench.run.waitForThreads();
    EXPECT_THAT(bench.view.lines(), ElementsAreArray(kClearScanLines));
    EXPECT_TRUE(bench.model.flags.ClearDone);
    EXPECT_TRUE(bench.model.flags.ClearRunning);
    EXPECT_FALSE(bench.model.root);
    EXPECT_EQ(bench.model.totals.TotalFiles.get(), 0);
    EXPECT_EQ(bench.view.caption(Caption::filecountlabel), runningFiles);

    bench.view.takeLines();
    bench.control.Timer1Timer();
    EXPECT_THAT(bench.view.lines(), ElementsAre("timer 0", "terminate"));
}

// The time shown is the distance between two clock readings, cut to whole seconds: 999 ms gives 0
// and 9.9 s gives 9. The second case passes midnight, where subtracting times of day would give a
// negative result.
TEST(ScanRunTest, ElapsedTimeIsWholeSecondsOnTheSteadyClock) {
    struct Case {
        std::chrono::seconds start;
        std::chrono::nanoseconds walk;
        const char* shown;
    };
    for (const Case& c : {
             Case{ManualClock::timeOfDay(10, 0, 0), 65s, "00:01:05"},
             // From 23:59:50 to 00:00:20.
             Case{ManualClock::timeOfDay(23, 59, 50), 30s, "00:00:30"},
             Case{ManualClock::timeOfDay(8, 0, 0), 999ms, "00:00:00"},
             Case{ManualClock::timeOfDay(8, 0, 0), 2h + 5min + 9s + 900ms, "02:05:09"},
         }) {
        SCOPED_TRACE(c.shown);
        ScanBench bench;
        addSmallTree(bench.memory);
        bench.clock.set(c.start);
        // Adds the whole duration at the root alone; doing so at each folder would count it four
        // times for this tree.
        bench.fileSystem.onOpen = [&](const std::string& folder) {
            if (folder == "/c")
                bench.clock.advance(c.walk);
        };
        bench.scan('c');
        EXPECT_EQ(bench.view.caption(Caption::scantime), c.shown);
    }
}

// Each node owns its children, so destroying the root in the ordinary way would nest one
// destructor call in another for each of the 200000 levels and could exhaust the stack. ClearScan
// has to take the tree apart without such nesting. It runs on the calling thread here, so there is
// nothing to wait for.
TEST(ScanRunTest, ClearScanReleasesAVeryDeepTree) {
    ScanBench bench;
    bench.model.root = std::make_unique<FolderNode>();
    FolderNode* node = bench.model.root.get();
    for (int level = 0; level < 200000; ++level) {
        // addChild returns the node just added, so each round goes one level deeper and node ends
        // at the lowest one.
        node = &node->addChild(std::make_unique<FolderNode>());
    }
    bench.model.totals.TotalFiles.set(12);
    // Points into the tree about to be freed; ClearScan must set it to null or it would dangle.
    bench.model.ListedNode = node;

    bench.run.ClearScan();

    EXPECT_FALSE(bench.model.root);
    EXPECT_EQ(bench.model.ListedNode.load(), nullptr);
    EXPECT_EQ(bench.model.totals.TotalFiles.get(), 0);
    EXPECT_FALSE(bench.model.flags.ClearRunning);
    EXPECT_FALSE(bench.model.flags.ClearDone);
    EXPECT_THAT(bench.view.lines(), ElementsAreArray(kClearScanLines));
}

}  // namespace
}  // namespace vorlent
