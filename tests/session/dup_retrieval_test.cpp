// The duplicate files dialog's retrieval: its nine steps in order, the rows newest first, the
// any-extension box, a second ShowDuplicates (after the box was left ticked, or while a
// retrieval runs), the enabling of Delete by mouse clicks and row removals, Close with its
// re-scan question, and the end of the program during a retrieval.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tests/session/dup_files_fixture.h"

namespace vorlent {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

int retrievalsStarted(const RecordingDupFileView& view) {
    return static_cast<int>(std::count_if(view.lines.begin(), view.lines.end(),
                                          [](const auto& l) { return l.starts_with("begin "); }));
}

TEST_F(DupFilesTest, TheRetrievalsStepsInOrder) {
    memory.addFile("/c/readme.txt", 10);
    memory.addFile("/c/docs/README.TXT", 20);

    show("readme.txt", 2);

    EXPECT_THAT(view.lines,
                ElementsAre("checked off", "show",
                            "status 1 Retrieving information for all [readme.txt] files",
                            "checkbox 1 off", "begin 1", "clear 1", "delete off", "rows 1 2",
                            "status 1 Ready", "end 1", "checkbox 1 on"));
    EXPECT_THAT(view.captions(), ElementsAre("readme.txt @ c:\\", "readme.txt @ c:\\docs"));
    EXPECT_EQ(files.SearchRoot(), "c:");
    EXPECT_EQ(files.SearchName(), "readme.txt");
    EXPECT_EQ(files.ExpectedCount(), 2);
    EXPECT_FALSE(files.AnyExtension());
    EXPECT_FALSE(view.deleteEnabled);
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.status, "Ready");
}

TEST_F(DupFilesTest, CopiesADayOrMoreApartStandNewestFirstOthersAsFound) {
    memory.addFile("/c/readme.txt", 1, {.modified = 100 * kDaySeconds});
    memory.addFile("/c/a/readme.txt", 1, {.modified = 100 * kDaySeconds + 3600});
    memory.addFile("/c/b/readme.txt", 1, {.modified = 103 * kDaySeconds});
    memory.addFile("/c/c/readme.txt", 1, {.modified = 101 * kDaySeconds + 60});

    show("readme.txt", 4);

    EXPECT_THAT(view.captions(), ElementsAre("readme.txt @ c:\\b", "readme.txt @ c:\\c",
                                             "readme.txt @ c:\\", "readme.txt @ c:\\a"));
}

TEST_F(DupFilesTest, AnEmptyRootOrNameSearchesNothingAndEndsReady) {
    memory.addFile("/c/readme.txt", 1);
    for (const auto& [root, name] : {std::pair<std::string, std::string>{"", "readme.txt"},
                                     std::pair<std::string, std::string>{"c:", ""}}) {
        const int opened = holding.listingsOpened;
        show(name, 2, root);
        EXPECT_THAT(view.rows, IsEmpty());
        EXPECT_EQ(view.status, "Ready");
        EXPECT_EQ(holding.listingsOpened, opened);
    }
}

TEST_F(DupFilesTest, TheBoxWidensTheSearchToAnyExtensionAndBack) {
    memory.addFile("/c/readme.txt", 1, {.modified = 5 * kDaySeconds});
    memory.addFile("/c/README", 1);
    memory.addFile("/c/x/readme.md", 1);
    memory.addFile("/c/y/readme.txt", 1, {.modified = 9 * kDaySeconds});
    memory.addFile("/c/z/readme.txt", 1);
    show("readme.txt", 2);
    EXPECT_THAT(view.captions(), ElementsAre("readme.txt @ c:\\y", "readme.txt @ c:\\"));

    toggle(true);
    EXPECT_TRUE(files.AnyExtension());
    EXPECT_EQ(files.SearchName(), "readme.*");
    EXPECT_EQ(files.SavedName(), "readme.txt");
    EXPECT_THAT(view.linesFrom("status 2"),
                ElementsAre("status 2 Retrieving information for all [readme.*] files",
                            "checkbox 2 off", "begin 2", "clear 2", "delete off", "delete off",
                            "rows 2 5", "status 2 Ready", "end 2", "checkbox 2 on"));
    // Names ascending, each name's rows newest first; the whole drive, past the count.
    EXPECT_THAT(view.captions(),
                ElementsAre("readme @ c:\\", "readme.md @ c:\\x", "readme.txt @ c:\\y",
                            "readme.txt @ c:\\", "readme.txt @ c:\\z"));

    toggle(false);
    EXPECT_FALSE(files.AnyExtension());
    EXPECT_EQ(files.SearchName(), "readme.txt");
    EXPECT_EQ(files.ExpectedCount(), 2);
    EXPECT_THAT(view.linesFrom("status 3").front(),
                "status 3 Retrieving information for all [readme.txt] files");
    EXPECT_THAT(view.captions(), ElementsAre("readme.txt @ c:\\y", "readme.txt @ c:\\"));
}

TEST_F(DupFilesTest, ASecondNameAfterTheBoxWasLeftTickedRunsOneExactRetrieval) {
    memory.addFile("/c/readme.txt", 1);
    memory.addFile("/c/setup.exe", 1);
    memory.addFile("/c/d/setup.exe", 1);
    memory.addFile("/c/d/setup.ini", 1);
    show("readme.txt", 2);
    toggle(true);
    view.lines.clear();

    show("setup.exe", 2);

    EXPECT_FALSE(files.AnyExtension());
    EXPECT_EQ(files.SearchName(), "setup.exe");
    EXPECT_FALSE(view.checked);
    EXPECT_EQ(retrievalsStarted(view), 1);
    EXPECT_THAT(view.captions(), ElementsAre("setup.exe @ c:\\", "setup.exe @ c:\\d"));
}

// The first retrieval has searched and handed over its rows, which still wait for the window
// thread: they never reach the list once the second has started.
TEST_F(DupFilesTest, NoRowOfAnEndedRetrievalReachesTheList) {
    memory.addFile("/c/readme.txt", 1);
    memory.addFile("/c/setup.exe", 1);
    files.ShowDuplicates("c:", "readme.txt", 1);
    files.waitForRetrieval();
    files.ShowDuplicates("c:", "setup.exe", 1);
    view.finishRetrieval();

    EXPECT_THAT(view.captions(), ElementsAre("setup.exe @ c:\\"));
    for (const std::string& line : view.lines)
        EXPECT_FALSE(line.starts_with("rows 1") || line.starts_with("status 1 Ready")) << line;
}

// A ShowDuplicates while a retrieval searches ends it at its next stop test, then starts the
// new one.
TEST_F(DupFilesTest, ShowDuplicatesWhileOneRunsEndsItFirst) {
    memory.addFile("/c/a/readme.txt", 1);
    for (int folder = 0; folder < 20; ++folder)
        memory.addFile("/c/f" + std::to_string(folder) + "/setup.exe", 1);
    holding.holdAt("readme.txt");
    files.ShowDuplicates("c:", "readme.txt", 5);
    ASSERT_TRUE(holding.gate.waitForArrival());
    EXPECT_TRUE(files.isRetrieving());
    const int openedWhenHeld = holding.listingsOpened;

    std::thread releaser([this] {
        while (files.isCurrent(1))
            std::this_thread::yield();
        holding.gate.release();
    });
    files.ShowDuplicates("c:", "setup.exe", 20);
    releaser.join();
    view.finishRetrieval();

    EXPECT_EQ(view.captions().size(), 20u);
    EXPECT_EQ(view.status, "Ready");
    // The first retrieval opened nothing more once it was let go.
    EXPECT_EQ(holding.listingsOpened, openedWhenHeld + 22);
    EXPECT_THAT(view.linesFrom("rows"),
                ElementsAre("rows 2 20", "status 2 Ready", "end 2", "checkbox 2 on"));
}

TEST_F(DupFilesTest, DeleteIsEnabledByAClickOnASelectedRowAndDisabledWhenNoneIsLeft) {
    memory.addFile("/c/readme.txt", 1);
    memory.addFile("/c/d/readme.txt", 1);
    show("readme.txt", 2);
    view.lines.clear();

    view.selectRows({1});  // with the keyboard
    EXPECT_FALSE(view.deleteEnabled);
    view.clickRows({});  // a click beside the rows
    EXPECT_FALSE(view.deleteEnabled);
    view.clickRows({0, 1});
    EXPECT_TRUE(view.deleteEnabled);
    view.clickRows({});  // a click that leaves no row selected disables
    EXPECT_FALSE(view.deleteEnabled);

    view.clickRows({0});
    view.removeRow(1);  // a row goes while another is selected
    EXPECT_TRUE(view.deleteEnabled);
    view.selectRows({});
    view.removeRow(0);
    EXPECT_FALSE(view.deleteEnabled);
    EXPECT_THAT(view.lines, ElementsAre("delete on", "delete off", "delete on", "remove 1",
                                        "remove 0", "delete off"));
}

TEST_F(DupFilesTest, WhileARetrievalSearchesDeleteStaysUnavailable) {
    memory.addFile("/c/readme.txt", 1);
    memory.addFile("/c/d/readme.txt", 1);
    show("readme.txt", 2);
    holding.holdAt("d");
    files.ShowDuplicates("c:", "readme.txt", 2);
    ASSERT_TRUE(holding.gate.waitForArrival());

    view.rows.push_back(DupRow{});  // even a row that were there could not be deleted
    view.clickRows({0});
    files.DeleteClick();
    EXPECT_FALSE(view.deleteEnabled);
    EXPECT_THAT(view.questions, IsEmpty());

    holding.gate.release();
    view.finishRetrieval();
    EXPECT_FALSE(files.isRetrieving());
}

TEST_F(DupFilesTest, CloseDuringARetrievalHidesAtOnceAndTheRowsStillArrive) {
    memory.addFile("/c/readme.txt", 1);
    memory.addFile("/c/d/readme.txt", 1);
    holding.holdAt("d");
    files.ShowDuplicates("c:", "readme.txt", 2);
    ASSERT_TRUE(holding.gate.waitForArrival());

    files.CloseClick();
    EXPECT_FALSE(view.shown);
    EXPECT_THAT(view.questions, IsEmpty());

    holding.gate.release();
    view.finishRetrieval();
    EXPECT_FALSE(view.shown);
    EXPECT_EQ(view.rows.size(), 2u);
}

// After a deletion Close asks to re-scan (Yes the default); Yes starts the scan of SearchRoot's
// drive and the question is settled; No, or a Yes that starts no scan, keeps it due.
TEST_F(DupFilesTest, CloseOffersAReScanAfterADeletionUntilOneStarts) {
    memory.addFile("/c/readme.txt", 1);
    memory.addFile("/c/d/readme.txt", 1);
    std::vector<char> rescans;
    bool scanStarts = false;
    files.setRescan([&](char letter) {
        rescans.push_back(letter);
        return scanStarts;
    });
    show("readme.txt", 2, "C:");
    files.CloseClick();
    EXPECT_THAT(view.questions, IsEmpty());

    files.ShowDuplicates("C:", "readme.txt", 2);
    view.finishRetrieval();
    view.clickRows({1});
    view.answers = {DupAnswer::Yes};
    files.DeleteClick();
    ASSERT_TRUE(files.DriveChanged());
    view.questions.clear();

    view.answers = {DupAnswer::No};
    files.CloseClick();
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0].caption, "Drive Information Changed");
    EXPECT_EQ(view.questions[0].text, "The contents of the drive have changed, re-scan drive now?");
    EXPECT_EQ(view.questions[0].defaultAnswer, DupAnswer::Yes);
    EXPECT_THAT(rescans, IsEmpty());
    EXPECT_TRUE(files.DriveChanged());

    files.CloseClick();  // Yes, the default, while a scan is being prepared
    EXPECT_THAT(rescans, ElementsAre('c'));
    EXPECT_TRUE(files.DriveChanged());

    scanStarts = true;
    files.CloseClick();
    EXPECT_THAT(rescans, ElementsAre('c', 'c'));
    EXPECT_FALSE(files.DriveChanged());
    EXPECT_EQ(view.questions.size(), 3u);

    files.CloseClick();
    EXPECT_EQ(view.questions.size(), 3u);
    EXPECT_FALSE(view.shown);
}

TEST_F(DupFilesTest, TheStateOutlastsTheOpenings) {
    memory.addFile("/c/readme.txt", 1);
    memory.addFile("/c/d/readme.txt", 1);
    show("readme.txt", 2);
    toggle(true);
    files.CloseClick();
    EXPECT_EQ(files.SearchName(), "readme.*");
    EXPECT_EQ(files.SavedName(), "readme.txt");
    EXPECT_EQ(view.rows.size(), 2u);
    show("readme.txt", 2);
    EXPECT_EQ(files.SavedName(), "readme.txt");
    EXPECT_TRUE(view.shown);
}

// The end of the program ends a retrieval that searches and waits for its thread, which opens
// nothing more and shows nothing.
TEST(DupFilesEnd, TheProgramsEndStopsARunningRetrievalAndWaitsForIt) {
    MemoryFileSystem memory;
    for (int folder = 0; folder < 50; ++folder)
        memory.addFile("/c/f" + std::to_string(folder) + "/readme.txt", 1);
    HoldingFileSystem holding(memory);
    ListingDupDialogFileSystem listed(holding, memory);
    DriveTable drives;
    drives.add(Drive{'c', "/c", "ext4", "", DriveKind::Fixed});
    ValueFormat format;
    RecordingDupFileView view;
    holding.holdAt("f3");
    int openedWhenHeld = 0;
    std::thread releaser;
    {
        DuplicateFiles files({listed, drives, format, DateTimeSeparators{}, 1}, view);
        view.files = &files;
        files.ShowDuplicates("c:", "readme.txt", 50);
        ASSERT_TRUE(holding.gate.waitForArrival());
        openedWhenHeld = holding.listingsOpened;
        releaser = std::thread([&files, &holding] {
            while (files.isCurrent(1))
                std::this_thread::yield();
            holding.gate.release();
        });
        view.files = nullptr;  // no call reaches the dialog from now on
    }
    releaser.join();
    EXPECT_EQ(holding.listingsOpened, openedWhenHeld);
    view.applyQueued();
    EXPECT_THAT(view.linesFrom("rows"), IsEmpty());
}

}  // namespace
}  // namespace vorlent
