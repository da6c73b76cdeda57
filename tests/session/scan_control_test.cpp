#include "session/scan/scan_control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/session/scan_test_fixture.h"

namespace vorlent {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

constexpr const char* kPreparing = "status Preparing for new drive scan...";

// Root: a.txt 100, e (empty), b.bin 700, S; S: a.txt 50.
void addSmallTree(MemoryFileSystem& memory) {
    memory.addFile("/c/a.txt", 100);
    memory.addFolder("/c/e");
    memory.addFile("/c/b.bin", 700);
    memory.addFile("/c/S/a.txt", 50);
}

long countOf(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

// The frame runs 1, 2, 3, 4 and back to 1, while a separate counter makes every fourth tick add
// the two count captions. Neither restarts with a new scan: three ticks before it, two during it
// and three after it make eight, so both end where they began.
TEST(ScanControlTest, ProgressTickAnimatesAcrossScansAndCountsEveryFourthTick) {
    ScanBench bench;
    addSmallTree(bench.memory);
    bench.clock.advance(3s);
    for (int tick = 0; tick < 3; ++tick)
        bench.control.Timer1Timer();
    // Before the first scan the time counts from the window's creation.
    EXPECT_THAT(bench.view.takeLines(),
                ElementsAre("caption scantime 00:00:03", "frame 1", "caption scantime 00:00:03",
                            "frame 2", "caption scantime 00:00:03", "frame 3"));

    // The walk stops on reaching S, after a.txt, e and b.bin, so the counts stay at 2 files and 1
    // folder while the ticks run.
    bench.holdWalkAt("/c/S");
    bench.run.PrepareScan('c');
    ASSERT_TRUE(bench.gate.waitForArrival());
    bench.view.takeLines();
    bench.clock.advance(2s);
    bench.control.Timer1Timer();
    bench.control.Timer1Timer();
    // The fourth tick since the counts were last shown falls in the new scan: its counts
    // (a.txt and b.bin, the finished folder e) appear after its first tick.
    EXPECT_THAT(bench.view.takeLines(),
                ElementsAre("caption scantime 00:00:02", "frame 4", "caption filecountlabel 2",
                            "caption foldercountlabel 1", "caption scantime 00:00:02", "frame 1"));
    bench.gate.release();
    bench.run.waitForThreads();

    bench.view.takeLines();
    for (int tick = 0; tick < 3; ++tick)
        bench.control.Timer1Timer();
    // The clock has not moved since the walk was held, so the time stays at 2 s. One tick during
    // the scan and these three make four, so the counts are shown again, now with S and its file.
    EXPECT_THAT(bench.view.takeLines(),
                ElementsAre("caption scantime 00:00:02", "frame 2", "caption scantime 00:00:02",
                            "frame 3", "caption scantime 00:00:02", "frame 4",
                            "caption filecountlabel 3", "caption foldercountlabel 2"));
    // This is the frame the next tick will show; the last one shown was 4.
    EXPECT_EQ(bench.control.animationFrame(), 1);
    EXPECT_EQ(bench.control.refreshTicks(), 0);
}

TEST(ScanControlTest, TickShowsTheTimeSinceTheScanStarted) {
    ScanBench bench;
    addSmallTree(bench.memory);
    // Set before the control below is built. The bench's own control was created at an earlier
    // clock value, so a second one is needed to count from 23:59:40.
    bench.clock.set(ManualClock::timeOfDay(23, 59, 40));
    // The window is created at 23:59:40; a tick before the first scan counts from then.
    ScanControl control(bench.model, bench.run, bench.view, bench.format, bench.clock);
    bench.clock.advance(4s);
    control.Timer1Timer();
    EXPECT_EQ(bench.view.caption(Caption::scantime), "00:00:04");

    bench.clock.set(ManualClock::timeOfDay(23, 59, 50));
    bench.holdWalkAt("/c");
    bench.run.PrepareScan('c');
    ASSERT_TRUE(bench.gate.waitForArrival());
    bench.clock.advance(15s);  // 00:00:05 on the wall clock
    control.Timer1Timer();
    EXPECT_EQ(bench.view.caption(Caption::scantime), "00:00:15");
    // 15 s plus 3600 s, 65 s and 0.999 s make 3680.999 s; the fraction is dropped and 3680 s reads
    // 01:01:20.
    bench.clock.advance(1h + 65s + 999ms);
    control.Timer1Timer();
    EXPECT_EQ(bench.view.caption(Caption::scantime), "01:01:20");
    bench.gate.release();
    bench.run.waitForThreads();
}

// Each case brings the bench into one state, drops the lines so far and sends one key, so a
// preparing line found afterwards comes from that key. The scans before it are of c while the key
// brings the letter e, which shows that a rescan takes the letter passed in and not the drive
// scanned last.
TEST(ScanControlTest, F5RescansOnlyWhenTheDriveBoxIsUsable) {
    struct Case {
        const char* what;
        std::function<void(ScanBench&)> before;
        int key;
        bool rescans;
    };
    const auto scanned = [](ScanBench& bench) { bench.scan('c'); };
    const std::vector<Case> cases = {
        {"before the first scan", [](ScanBench&) {}, kF5Key, false},
        {"while a scan runs",
         [](ScanBench& bench) {
             bench.holdWalkAt("/c/S");
             bench.run.PrepareScan('c');
             ASSERT_TRUE(bench.gate.waitForArrival());
         },
         kF5Key, false},
        {"after a scan", scanned, kF5Key, true},
        {"another key after a scan", scanned, 115, false},
        {"after Close",
         [](ScanBench& bench) {
             bench.scan('c');
             bench.control.ClosebuttonClick();
         },
         kF5Key, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanBench bench;
        addSmallTree(bench.memory);
        bench.addDrive('e', "/e", FreeSpaceFigures{2, 512, 10, 100});
        c.before(bench);
        bench.view.takeLines();

        // The window passes only the key code: Shift+F5 and Ctrl+F5 arrive as F5 does.
        bench.control.FormKeyUp(c.key, 'e', bench.view.isEnabled(Control::DriveSelection));
        // Matters to the case that holds the walk: its scan must still be running when the key
        // arrives, and must be let go before waitForThreads can return.
        bench.gate.release();
        bench.run.waitForThreads();

        const std::vector<std::string> lines = bench.view.lines();
        EXPECT_EQ(countOf(lines, kPreparing), c.rescans ? 1 : 0);
        if (c.rescans) {
            ASSERT_TRUE(bench.model.root);
            EXPECT_EQ(bench.model.root->record.FolderName, "E:\\");
            EXPECT_EQ(bench.view.status(), "Ready");
        }
    }
}

TEST(ScanControlTest, DriveChangeRescansTheNewDriveUnlessQuietOrClosing) {
    struct Case {
        const char* what;
        std::function<void(ScanBench&)> before;
        bool rescans;
    };
    const std::vector<Case> cases = {
        // "Begin" sets the drive box before the first scan is prepared.
        {"before the first scan", [](ScanBench&) {}, false},
        {"after a scan", [](ScanBench& bench) { bench.scan('c'); }, true},
        {"after Close",
         [](ScanBench& bench) {
             bench.scan('c');
             bench.control.ClosebuttonClick();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanBench bench;
        addSmallTree(bench.memory);
        bench.addDrive('e', "/e", FreeSpaceFigures{2, 512, 10, 100});
        c.before(bench);
        bench.view.takeLines();

        // The drive box reports real changes only, so every report is a new drive.
        bench.control.DriveSelectionChange('e');
        bench.run.waitForThreads();

        EXPECT_EQ(countOf(bench.view.lines(), kPreparing), c.rescans ? 1 : 0);
        if (c.rescans) {
            EXPECT_EQ(bench.captionOf(*bench.model.root), "E:\\ - 0 b");
        }
    }
}

// The shutdown advances by timer ticks. A tick does nothing while the scan, the listing or the
// clearing runs; otherwise it starts the clearing or, once that is done, stops the timer and ends
// the program. Clearing has to wait because it empties the tree and the lists.
TEST(ScanControlTest, ShutdownWaitsForScanAndListingThenClearsThenEnds) {
    ScanBench bench;
    addSmallTree(bench.memory);
    bench.holdWalkAt("/c/S");
    bench.run.PrepareScan('c');
    ASSERT_TRUE(bench.gate.waitForArrival());
    bench.model.flags.FileListRunning = true;  // a folder's files are being listed
    bench.view.takeLines();

    bench.control.ClosebuttonClick();
    EXPECT_THAT(bench.view.takeLines(), ElementsAre("timer 1", "status Shutting down..."));
    EXPECT_TRUE(bench.model.flags.ShutdownRequested);

    bench.control.Timer1Timer();  // the scan runs
    EXPECT_THAT(bench.view.takeLines(), IsEmpty());
    EXPECT_FALSE(bench.model.flags.ClearRunning);

    bench.gate.release();
    bench.run.waitForThreads();
    bench.view.takeLines();
    bench.control.Timer1Timer();  // the listing runs
    EXPECT_THAT(bench.view.takeLines(), IsEmpty());
    EXPECT_FALSE(bench.model.flags.ClearRunning);

    bench.model.flags.FileListRunning = false;
    // Runs on the clearing thread and stops it at its first view call, so that a tick can be made
    // while the clearing is under way. A second clearing started by that tick would add ten more
    // lines.
    bench.view.onCall = [&](const std::string& line) {
        if (line == "begin DirTree")
            bench.viewGate.arriveAndWait();
    };
    bench.control.Timer1Timer();  // starts the clearing thread
    ASSERT_TRUE(bench.viewGate.waitForArrival());
    EXPECT_TRUE(bench.model.flags.ClearRunning);
    bench.control.Timer1Timer();  // the clearing runs
    bench.viewGate.release();
    bench.run.waitForThreads();
    EXPECT_TRUE(bench.model.flags.ClearDone);
    EXPECT_FALSE(bench.view.terminated());
    bench.view.onCall = nullptr;

    const std::vector<std::string> clearingLines = bench.view.takeLines();
    EXPECT_EQ(clearingLines.size(), 10u);  // the clearing's own lines, nothing from the tick
    EXPECT_EQ(clearingLines.front(), "begin DirTree");
    EXPECT_EQ(clearingLines.back(), "caption ttsize 0");
    bench.control.Timer1Timer();
    EXPECT_THAT(bench.view.takeLines(), ElementsAre("timer 0", "terminate"));
}

TEST(ScanControlTest, CloseTwiceEndsOnceAtTheSecondTick) {
    ScanBench bench;
    addSmallTree(bench.memory);
    bench.scan('c');
    bench.control.ClosebuttonClick();
    bench.control.ClosebuttonClick();
    bench.control.Timer1Timer();
    bench.run.waitForThreads();
    bench.control.Timer1Timer();

    const std::vector<std::string> lines = bench.view.lines();
    EXPECT_EQ(countOf(lines, "clear filelist"), 2);  // the scan's preparation and the shutdown
    EXPECT_EQ(countOf(lines, "terminate"), 1);
    EXPECT_EQ(lines.back(), "terminate");
    EXPECT_FALSE(bench.view.timerEnabled());
    EXPECT_FALSE(bench.model.root);
}

// F5 is tried before and after the clearing, the drive box before it. The one preparing line
// belongs to the first scan; a second would mean that a scan had refilled the tree during the
// shutdown.
TEST(ScanControlTest, AfterCloseNothingRescansAndTheProgramStillEnds) {
    ScanBench bench;
    addSmallTree(bench.memory);
    bench.scan('c');
    bench.control.ClosebuttonClick();
    bench.pressF5('c');
    bench.control.DriveSelectionChange('c');
    bench.control.Timer1Timer();
    bench.run.waitForThreads();
    bench.pressF5('c');
    bench.control.Timer1Timer();

    const std::vector<std::string> lines = bench.view.lines();
    EXPECT_EQ(countOf(lines, kPreparing), 1);
    EXPECT_EQ(lines.back(), "terminate");
}

}  // namespace
}  // namespace vorlent
