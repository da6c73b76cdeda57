// Start-up and the start dialog: the windows that exist from the start, where the start
// dialog and the main window open, "Begin" and "Cancel" with their keys.

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <memory>
#include <stdexcept>

#include "duplicates/dup_file_info.h"
#include "report/saveform.h"
#include "tests/ui/window_fixture.h"
#include "toolkit/folder_tree_view.h"
#include "toolkit/message_boxes.h"
#include "toolkit/report_list_view.h"
#include "ui/window_placement.h"

namespace vorlent {
namespace {

// Half of the free space on each axis, with the remainder dropped, places the dialog, and a fifth
// of that places the main window. For 640 by 480, (640 - 191) / 2 gives 224 and (480 - 159) / 2
// gives 160; a fifth of these is 44 and 32. With the panel, (744 - 159) / 2 is 292, and the area's
// top of 24 makes it 316.
TEST(WindowPlacementTest, MainWindowOpensAtAFifthOfTheCentredStartDialog) {
    struct Case {
        QRect available;
        QPoint opener;
        QPoint mainWindow;
    };
    const Case cases[] = {
        {{0, 0, 640, 480}, {224, 160}, {44, 32}},
        {{0, 0, 800, 600}, {304, 220}, {60, 44}},
        {{0, 0, 1024, 768}, {416, 304}, {83, 60}},
        // A panel along the top takes its height from the area the dialog is centred on.
        {{0, 24, 1024, 744}, {416, 316}, {83, 63}},
        // A screen smaller than the dialog puts it at the corner, never beyond it.
        {{0, 0, 150, 100}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const QPoint opener = centredPlacement(c.available, {191, 159});
        EXPECT_EQ(opener, c.opener) << c.available.width() << "x" << c.available.height();
        // Takes the position just computed and not the expected one, so the two functions are
        // tested as a chain.
        EXPECT_EQ(mainWindowPlacement(opener), c.mainWindow);
    }
}

TEST(WindowPlacementTest, WindowsOpenWhereTheScreenPutsThem) {
    WindowBench bench;
    // The size of the screen depends on where the test runs, so the expected positions are
    // computed from it instead of being written out.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint opener = centredPlacement(available, {191, 159});
    EXPECT_EQ(bench.opener().pos(), opener);
    TVorlentForm& form = bench.begin('c');
    // The division is repeated here by hand, so the window's position is checked without relying
    // on mainWindowPlacement.
    EXPECT_EQ(form.pos(), QPoint(opener.x() / 5, opener.y() / 5));
    // Lets the scan that "Begin" started finish before the bench is taken down.
    EXPECT_TRUE(bench.waitForScanEnd());
}

TEST(WindowStartupTest, StartsWithTheStartDialogAndTwoHiddenDialogs) {
    WindowBench bench;
    EXPECT_EQ(QCoreApplication::applicationName(), "Hadrin's Vorlent");
    EXPECT_EQ(bench.app->settings().helpFile, "vorlent.hlp");
    // The application's error box: its title, the stop icon, OK, the message and ".".
    const auto errorBox = toolkit::makeErrorBox(QStringLiteral("Disk full"));
    EXPECT_EQ(errorBox->windowTitle(), QCoreApplication::applicationName());
    // The caller passes the message without a full stop; the box adds it.
    EXPECT_EQ(errorBox->text(), "Disk full.");
    EXPECT_EQ(errorBox->icon(), QMessageBox::Critical);
    EXPECT_EQ(errorBox->standardButtons(), QMessageBox::Ok);

    // The class name from the meta-object is that of the object's real type, namespace included,
    // whatever type the accessor returns. These three windows exist before start() is called.
    EXPECT_STREQ(bench.app->saveform().metaObject()->className(), "vorlent::Tsaveform");
    EXPECT_STREQ(bench.app->dupFileInfo().metaObject()->className(), "vorlent::TDupFileInfo");
    EXPECT_STREQ(bench.opener().metaObject()->className(), "vorlent::TOpener");
    EXPECT_EQ(bench.app->mainWindow(), nullptr);

    // start() shows the start dialog alone; the main window does not exist until "Begin".
    bench.app->start();
    EXPECT_TRUE(bench.opener().isVisible());
    EXPECT_FALSE(bench.app->saveform().isVisible());
    EXPECT_FALSE(bench.app->dupFileInfo().isVisible());
    EXPECT_EQ(bench.app->mainWindow(), nullptr);
}

// The duplicate files dialog's file system is the one way to change the disk: the application
// has no stand-in for it and does not start without one.
TEST(WindowStartupTest, TheApplicationRefusesToStartWithoutTheDialogsFileSystem) {
    MemoryFileSystem memory;
    memory.addFolder("/c");
    DriveTable drives;
    drives.add(Drive{'c', "/c", "ext4", "", DriveKind::Fixed});
    AppParts parts{std::make_unique<testsupport::WatchingFileSystem>(memory),
                   std::move(drives),
                   std::make_unique<testsupport::ManualClock>(std::chrono::hours(9)),
                   ValueFormat(),
                   std::make_unique<toolkit::RecordingMessageBoxes>(),
                   [](int) {},
                   nullptr};
    EXPECT_THROW(VorlentApp{std::move(parts)}, std::invalid_argument);
}

TEST(WindowStartupTest, DriveBoxesStartOnTheDriveOfTheCurrentDirectory) {
    // The function prepares the file system before the program is built on it. This matters
    // because the drive box has its letter as soon as the bench exists, without start().
    WindowBench onD([](MemoryFileSystem& memory) { memory.setCurrentDirectory("/d/games"); });
    EXPECT_EQ(onD.opener().drivestart->letter(), 'd');
    // Neither drive holds the root directory: the box starts on c.
    WindowBench elsewhere;
    EXPECT_EQ(elsewhere.opener().drivestart->letter(), 'c');
}

// Whether or not the main window's drive box starts on the chosen drive, "Begin" scans the
// chosen drive, once.
TEST(WindowStartupTest, BeginScansTheChosenDriveExactlyOnce) {
    struct Case {
        char chosen;
        const char* root;
        const char* rootText;
    };
    // The main window's box starts on c here, so c leaves it unchanged and d changes it. The
    // change must not add a second scan to the one that "Begin" asks for.
    for (const Case& c : {Case{'c', "/c", "C:\\ - "}, Case{'d', "/d", "D:\\ - "}}) {
        WindowBench bench;
        bench.app->start();
        TVorlentForm& form = bench.begin(c.chosen);
        EXPECT_FALSE(bench.opener().isVisible());
        EXPECT_TRUE(form.isVisible());
        ASSERT_TRUE(bench.waitForScanEnd());
        // A second scan, set off by the box through a queued event, would begin here and show in
        // the roots below.
        QCoreApplication::processEvents();

        EXPECT_EQ(bench.scannedRoots(), std::vector<std::string>{c.root}) << c.chosen;
        EXPECT_EQ(form.DriveSelection->letter(), c.chosen);
        EXPECT_EQ(form.statusText(), "Ready");
        const auto& tree = form.DirTree->folderModel();
        ASSERT_EQ(tree.rowCount(), 1);
        // Compares the beginning only, as the size of the drive's files follows.
        EXPECT_TRUE(tree.index(0, 0).data().toString().startsWith(QString::fromLatin1(c.rootText)));
        for (toolkit::ReportListView* list : {form.TopTen, form.filelist}) {
            EXPECT_EQ(list->header()->sectionSize(0), 145);
            EXPECT_EQ(list->header()->sectionSize(1), 85);
        }
        // The start dialog is gone for good: "Begin" again opens nothing.
        TVorlentForm* first = bench.app->mainWindow();
        // Calls the handler directly, because the dialog is hidden by now. The same window pointer
        // and the single scanned root show that the call had no effect.
        bench.opener().Button1Click();
        EXPECT_EQ(bench.app->mainWindow(), first);
        EXPECT_EQ(bench.scannedRoots().size(), 1u);
    }
}

TEST(WindowStartupTest, EnterBeginsAndEscapeCancels) {
    {
        WindowBench bench;
        bench.app->start();
        // The dialog must be on the screen before keys are sent to it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bench.opener()));
        // The key goes to the drive box and not to a button, so the dialog itself has to turn it
        // into "Begin".
        QTest::keyClick(bench.opener().drivestart, Qt::Key_Return);
        // No events are run in between: the main window must exist by the time the key press has
        // been handled.
        ASSERT_NE(bench.app->mainWindow(), nullptr);
        EXPECT_TRUE(bench.waitForScanEnd());
        EXPECT_TRUE(bench.exitCodes.empty());
    }
    {
        WindowBench bench;
        bench.app->start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bench.opener()));
        QTest::keyClick(bench.opener().drivestart, Qt::Key_Escape);
        // The exit is requested within the key press, with no tick or wait as in the main window's
        // shutdown.
        EXPECT_EQ(bench.exitCodes, std::vector<int>{0});
        EXPECT_EQ(bench.app->mainWindow(), nullptr);
    }
}

TEST(WindowStartupTest, CancelAndTheCloseRequestEndTheProgramAtOnce) {
    const std::function<void(TOpener&)> ways[] = {
        [](TOpener& opener) { QTest::mouseClick(opener.Button2, Qt::LeftButton); },
        [](TOpener& opener) { opener.close(); },
    };
    // Each way gets a fresh bench, since the first one has already ended its program.
    for (const auto& cancel : ways) {
        WindowBench bench;
        bench.app->start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bench.opener()));
        cancel(bench.opener());
        EXPECT_EQ(bench.exitCodes, std::vector<int>{0});
        EXPECT_EQ(bench.app->mainWindow(), nullptr);
        EXPECT_TRUE(bench.scannedRoots().empty());
        // Cancelling asks no question and reports nothing.
        EXPECT_TRUE(bench.boxes->boxes().empty());
    }
}

TEST(WindowStartupTest, CancelEndsTheMessageLoopWithExitCodeZero) {
    // Uses the real exit action in place of the bench's recorder, because this test needs the
    // message loop to end and not just a note that it should.
    WindowBench bench(nullptr, AppParts::ofThisMachine().exit);
    bench.app->start();
    // The click waits in a zero timer until exec() is running. An exit requested before the loop
    // starts would not end it, and the test would hang.
    QTimer::singleShot(0, bench.opener().Button2, &QPushButton::click);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(bench.app->mainWindow(), nullptr);
}

}  // namespace
}  // namespace vorlent
