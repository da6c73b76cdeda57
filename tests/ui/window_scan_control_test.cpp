// The main window during and between scans: what a scan shows in it, the progress tick, F5
// and the drive box, "Close" and the window manager's close request, the change of page and
// the Help button.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

#include "report/top_ten_page.h"
#include "tests/ui/window_fixture.h"
#include "toolkit/folder_tree_view.h"
#include "toolkit/help_viewer.h"
#include "toolkit/report_list_view.h"

namespace vorlent {
namespace {

using namespace std::chrono_literals;

// Gives an empty string unless the tree has exactly one top-level row, so a missing or doubled
// root fails the caller's comparison of texts.
std::string rootText(TVorlentForm& form) {
    const auto& tree = form.DirTree->folderModel();
    if (tree.rowCount() != 1)
        return {};
    return tree.index(0, 0).data().toString().toStdString();
}

// Sends the event straight to the widget. sendEvent returns only after delivery, so the test needs
// neither the keyboard focus nor an active window.
void releaseF5(QWidget* widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               bool autoRepeat = false) {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F5, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(widget, &release);
}

// The slack figures follow from clusters of 4096 bytes. The 40,000-byte file takes ten clusters,
// 40,960 bytes, and leaves 960 unused; the files of 10, 20 and 700 bytes take one each and leave
// 4086, 4076 and 3396. Each of the two folders counts as one whole cluster.
TEST(WindowScanTest, PublishedFiguresReachTheirLabelsAndLists) {
    WindowBench bench;
    TVorlentForm& form = bench.begin('d');
    ASSERT_TRUE(bench.waitForScanEnd());
    // The expected texts come from the same formatter that the window is given, so the test checks
    // which figure reaches which label and not how sizes are written.
    const ValueFormat& format = bench.app->windowServices().format;

    // Drive d: 8192 clusters of 4096 bytes, 100 free; 4 files of 40,730 bytes in 2 folders.
    const std::pair<QLabel*, std::string> shown[] = {
        {form.sizelabel, format.FormatSize(8192 * 4096)},
        {form.availablelabel, format.FormatSize(100 * 4096)},
        {form.availablelabel2, format.FormatSize(100 * 4096)},
        {form.filecountlabel, "4"},
        {form.foldercountlabel, "2"},
        {form.driveusedlabel, format.FormatSize(40730)},
        {form.folderslacklabel, format.FormatSize(2 * 4096)},
        {form.FileSlackLabel, format.FormatSize(4086 + 960 + 4076 + 3396)},
        {form.scantime, "00:00:00"},
        {form.dupfcount, "2"},
        {form.ttsize, format.FormatSize(40730)},
    };
    for (const auto& [label, text] : shown) {
        // The labels share one check, so the object name in the message tells which of them is
        // wrong.
        EXPECT_EQ(label->text().toStdString(), text) << label->objectName().toStdString();
    }
    EXPECT_EQ(rootText(form), "D:\\ - " + format.FormatSize(40730));
    EXPECT_TRUE(form.Pagelister->isEnabled());
    EXPECT_TRUE(form.savebutton->isEnabled());
    EXPECT_FALSE(form.Timer1->isActive());

    // Stops the test on a wrong count, because rows 0 and 3 are read below.
    ASSERT_EQ(form.TopTen->rowCount(), 4);
    EXPECT_EQ(form.TopTen->row(0).caption, "doom.wad");
    EXPECT_EQ(form.TopTen->row(0).subItems, std::vector<std::string>{format.FormatSize(40000)});
    // The cast gives null when the row carries no data or data of another type; the assertion
    // after it ends the test before the pointer is used.
    auto* folder = dynamic_cast<TopTenRowData*>(form.TopTen->rowData(0));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->folderPath, "D:\\games");
    // The last row is the smallest file, the one in the root. Its folder path is "D:" without a
    // backslash, while the tree's root reads "D:\".
    auto* root = dynamic_cast<TopTenRowData*>(form.TopTen->rowData(3));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->folderPath, "D:");

    // Two files named readme.txt share one row with the count 2, while the dupfcount label above
    // shows 2 for that single row.
    ASSERT_EQ(form.duplist->rowCount(), 1);
    EXPECT_EQ(form.duplist->row(0).caption, "readme.txt");
    EXPECT_EQ(form.duplist->row(0).subItems, std::vector<std::string>{"2"});
    EXPECT_EQ(form.filelist->rowCount(), 0);
}

TEST(WindowScanTest, ProgressTickShowsTimeAnimationAndCounts) {
    WindowBench bench;
    // The hold is set before the scan begins; set later, the walk could already have passed the
    // folder.
    bench.holdWalkAt("/d/work");
    TVorlentForm& form = bench.begin('d');
    ASSERT_TRUE(bench.gate.waitForArrival());
    // The walk's arrival at the gate does not mean that the window has handled its own part of the
    // scan's start. Events run here until the timer has its scanning interval, and the checks
    // below rely on that state.
    ASSERT_TRUE(processEventsUntil([&] { return form.Timer1->interval() == 188; }));
    // While the walk runs the tree shows nothing of the nodes that the walk is changing.
    EXPECT_TRUE(form.DirTree->isUpdating());
    EXPECT_EQ(form.DirTree->model()->rowCount(), 0);
    EXPECT_FALSE(form.DriveSelection->isEnabled());
    EXPECT_FALSE(form.Pagelister->isEnabled());
    EXPECT_FALSE(form.savebutton->isEnabled());
    EXPECT_EQ(form.statusText(), "Scanning drive...");

    const ValueFormat& format = bench.app->windowServices().format;
    // With the timer stopped, the ticks are the direct calls below and can be counted; a tick of
    // the timer's own would shift the animation against the loop's index.
    form.Timer1->stop();
    // The bench's clock moves by hand, so 65 seconds pass without waiting and must show as
    // 00:01:05.
    bench.clock->advance(65s);
    // Tick 1 shows icon 0 and tick 4 shows icon 3. The fifth call after the loop is back at icon
    // 0, so the animation repeats after four pictures.
    for (int tick = 1; tick <= 4; ++tick) {
        form.Timer1Timer();
        EXPECT_EQ(form.Image1->pixmap().toImage(), form.AnimationIcons[tick - 1].toImage());
    }
    EXPECT_EQ(form.scantime->text(), "00:01:05");
    // The fourth tick shows the counts so far.
    const ScanTotals& totals = bench.app->model().totals;
    EXPECT_EQ(form.filecountlabel->text().toStdString(),
              format.FormatCount(totals.TotalFiles.get()));
    EXPECT_EQ(form.foldercountlabel->text().toStdString(),
              format.FormatCount(totals.TotalFolders.get()));
    // Rules out that the label and the total agree merely because both are zero.
    EXPECT_GT(totals.TotalFiles.get(), 0);
    form.Timer1Timer();
    EXPECT_EQ(form.Image1->pixmap().toImage(), form.AnimationIcons[0].toImage());

    // The held walk cannot finish until the gate opens, so the release has to come before the
    // wait.
    bench.gate.release();
    ASSERT_TRUE(bench.waitForScanEnd());
    EXPECT_EQ(form.DirTree->model()->rowCount(), 1);
}

TEST(WindowScanTest, F5WaitsForTheFirstScanAndForTheRunningOne) {
    WindowBench bench;
    {
        // Between the window's creation and the first scan F5 and the drive box do nothing.
        // The window is made over a model of its own: its end stops the scans of its model.
        WindowBench quietBench;
        // Built directly from the services, without the start dialog's "Begin", so no scan has
        // been asked for yet.
        WiredMainWindow wired(quietBench.app->windowServices(), {0, 0});
        TVorlentForm& quiet = wired.form();
        quiet.show();
        releaseF5(quiet.DirTree);
        quiet.DriveSelection->setLetter('d');
        // Gives queued events a chance to run, so that a scan requested through one of them would
        // show in the list of scanned roots.
        QCoreApplication::processEvents();
        EXPECT_TRUE(quietBench.scannedRoots().empty());
        EXPECT_EQ(quiet.statusText(), "");
    }

    bench.holdWalkAt("/d/games");
    TVorlentForm& form = bench.begin('d');
    ASSERT_TRUE(bench.gate.waitForArrival());
    // All three releases arrive while the walk is held. The single root counted after the scan's
    // end shows that they neither started a scan nor left one waiting to follow.
    for (auto modifiers : {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier}) {
        releaseF5(form.Closebutton, modifiers);
    }
    bench.gate.release();
    ASSERT_TRUE(bench.waitForScanEnd());
    EXPECT_EQ(bench.scannedRoots().size(), 1u);

    // After the scan F5 rescans the drive shown, whatever the modifiers and wherever the
    // focus; a held key's repeated releases do not count.
    releaseF5(form.DirTree, Qt::NoModifier, true);
    EXPECT_EQ(bench.scannedRoots().size(), 1u);
    const std::pair<QWidget*, Qt::KeyboardModifiers> presses[] = {
        {form.DirTree, Qt::NoModifier},
        {form.Closebutton, Qt::ShiftModifier},
        {&form, Qt::ControlModifier},
    };
    // Raised before each comparison, so the three presses expect 2, 3 and 4 scans.
    std::size_t scans = 1;
    for (const auto& [widget, modifiers] : presses) {
        releaseF5(widget, modifiers);
        // Each scan must end before the next press, since F5 is ignored while one runs.
        ASSERT_TRUE(bench.waitForScanEnd());
        EXPECT_EQ(bench.scannedRoots().size(), ++scans);
        EXPECT_EQ(bench.scannedRoots().back(), "/d");
        EXPECT_EQ(form.statusText(), "Ready");
    }
}

TEST(WindowScanTest, DriveBoxRescansOnlyOnARealChange) {
    WindowBench bench;
    TVorlentForm& form = bench.begin('d');
    ASSERT_TRUE(bench.waitForScanEnd());

    // The box already stands on d, so setting d again must leave the single first scan.
    form.DriveSelection->setLetter('d');
    QCoreApplication::processEvents();
    EXPECT_EQ(bench.scannedRoots(), std::vector<std::string>{"/d"});

    form.DriveSelection->setLetter('c');
    ASSERT_TRUE(bench.waitForScanEnd());
    EXPECT_EQ(bench.scannedRoots(), (std::vector<std::string>{"/d", "/c"}));
    // Six characters cover the drive and the separator and leave out the size that follows.
    EXPECT_EQ(rootText(form).substr(0, 6), "C:\\ - ");
    // The previous scan's rows are gone; only drive c's file stands in the Top 20.
    ASSERT_EQ(form.TopTen->rowCount(), 2);
    EXPECT_EQ(form.TopTen->row(0).caption, "command.com");
}

TEST(WindowScanTest, CloseDuringAScanEndsTheProgramOnceTheTreeAndListsAreEmpty) {
    WindowBench bench;
    bench.holdWalkAt("/d/games");
    TVorlentForm& form = bench.begin('d');
    ASSERT_TRUE(bench.gate.waitForArrival());
    std::vector<int> shownAtExit;
    // Samples the row counts at the moment the exit is requested. The vector starts empty, so it
    // differs from three zeros if the request never comes.
    bench.onExitRequest = [&] {
        shownAtExit = {form.DirTree->model()->rowCount(), form.filelist->rowCount(),
                       form.TopTen->rowCount()};
    };

    QTest::mouseClick(form.Closebutton, Qt::LeftButton);
    // A second click during the shutdown must change nothing; the one exit code checked below
    // shows that the program is ended once.
    QTest::mouseClick(form.Closebutton, Qt::LeftButton);
    EXPECT_EQ(form.statusText(), "Shutting down...");
    // After Close neither F5 nor a change of drive starts a scan.
    releaseF5(form.DirTree);
    form.DriveSelection->setLetter('c');
    // Released only now, so that "Close", F5 and the change of drive all meet a running scan.
    bench.gate.release();

    ASSERT_TRUE(bench.tickUntilExit());
    EXPECT_EQ(bench.exitCodes, std::vector<int>{0});
    EXPECT_EQ(shownAtExit, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(bench.scannedRoots(), std::vector<std::string>{"/d"});
    // The walk stopped: nothing was published.
    EXPECT_EQ(form.driveusedlabel->text(), "0");
    EXPECT_FALSE(form.Timer1->isActive());
}

TEST(WindowScanTest, WindowManagersCloseRequestRunsTheOrderlyShutdown) {
    WindowBench bench;
    TVorlentForm& form = bench.begin('d');
    ASSERT_TRUE(bench.waitForScanEnd());
    // The window declines the request: it stays visible, and no exit is asked for until later
    // ticks have carried the shutdown through.
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.statusText(), "Shutting down...");
    EXPECT_TRUE(bench.exitCodes.empty());
    ASSERT_TRUE(bench.tickUntilExit());
    EXPECT_EQ(bench.exitCodes, std::vector<int>{0});
    EXPECT_EQ(form.DirTree->model()->rowCount(), 0);
    EXPECT_EQ(form.TopTen->rowCount(), 0);
}

TEST(WindowScanTest, EveryChangeOfPageResetsTheColumnsAndSaysReady) {
    WindowBench bench;
    TVorlentForm& form = bench.begin('d');
    ASSERT_TRUE(bench.waitForScanEnd());
    // Each page differs from the one before it, because QTabWidget reports a change of page only
    // when the index really changes.
    for (int page : {1, 2, 3, 1, 0, 1}) {
        // Every round first moves one column in each list off its standard width and replaces the
        // status text, so the values checked afterwards must have been set again by this change of
        // page.
        form.filelist->header()->resizeSection(0, 300);
        form.TopTen->header()->resizeSection(1, 20);
        form.duplist->header()->resizeSection(0, 60);
        form.setStatusText(QStringLiteral("D:\\games"));
        form.Pagelister->setCurrentIndex(page);
        EXPECT_EQ(form.statusText(), "Ready") << page;
        // All three lists are checked in every round, whichever page is in front.
        for (toolkit::ReportListView* list : {form.filelist, form.TopTen, form.duplist}) {
            EXPECT_EQ(list->header()->sectionSize(0), 145) << page;
            EXPECT_EQ(list->header()->sectionSize(1), 85) << page;
        }
    }
}

TEST(WindowScanTest, HelpShowsTheHelpContents) {
    WindowBench bench;
    TVorlentForm& form = bench.begin('d');
    ASSERT_TRUE(bench.waitForScanEnd());
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // The name is in capitals here, while it is in small letters before a main window exists.
    EXPECT_EQ(bench.app->settings().helpFile, "VORLENT.HLP");
    toolkit::HelpViewer* viewer = nullptr;
    // The viewer is a window of its own, so it is looked for among the application's top-level
    // widgets by its type.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* help = qobject_cast<toolkit::HelpViewer*>(window))
            viewer = help;
    }
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    // An empty record means that the help opened without a message box.
    EXPECT_TRUE(bench.boxes->boxes().empty());
    // "Help" and "Close" stay enabled whatever runs.
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_TRUE(form.Closebutton->isEnabled());
}

// Enter (either key) on a focused button of the main window presses it, as Space does; Close
// comes last, since it ends the program.
TEST(WindowScanTest, EnterPressesTheFocusedButton) {
    WindowBench bench;
    TVorlentForm& form = bench.begin('d');
    ASSERT_TRUE(bench.waitForScanEnd());
    for (QPushButton* button : {form.Button1, form.savebutton, form.Closebutton}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(button->text().toStdString() + (key == Qt::Key_Enter ? " Enter" : ""));
            QSignalSpy clicks(button, &QPushButton::clicked);
            button->setFocus();
            QTest::keyClick(button, key);
            EXPECT_EQ(clicks.size(), 1);
        }
    }
    EXPECT_TRUE(bench.app->model().flags.ShutdownRequested);
    EXPECT_TRUE(bench.tickUntilExit());
}

}  // namespace
}  // namespace vorlent
