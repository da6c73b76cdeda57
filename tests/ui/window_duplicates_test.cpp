// The duplicate files dialog and the Duplicates page's double-click: the dialog's window and
// controls, the copies listed for a row of the page, the keys at its questions with real
// message boxes, Delete enabled by mouse clicks only, Close during a retrieval, one retrieval
// for a second name after the box was left ticked, and the re-scan that Close offers, which
// scans the dialog's drive and shows it in the main window's drive box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "duplicates/dup_file_info.h"
#include "duplicates/duplicates_page.h"
#include "tests/support/forwarding_file_system.h"
#include "tests/support/gate.h"
#include "tests/support/listing_dup_dialog_file_system.h"
#include "tests/ui/list_row_texts.h"
#include "tests/ui/window_fixture.h"
#include "toolkit/message_boxes.h"
#include "toolkit/report_list_view.h"

namespace vorlent {
namespace {

// Position of the Duplicates page in Pagelister. It selects the page and later checks that opening
// the dialog did not turn to another one.
constexpr int kDuplicatesPage = 3;

std::vector<std::string> rowsOf(const toolkit::ReportListView& list) {
    return testsupport::listRowTexts(list);
}

// visualRect answers in the viewport's coordinates, so a click at this point must go to
// list.viewport() and not to the list itself.
QPoint centreOfRow(const toolkit::ReportListView& list, int row) {
    return list.visualRect(list.model()->index(row, 0)).center();
}

// Goes through a real mouse event instead of selecting the row by a call, because the tests depend
// on the difference: a click enables Delete, a selection made otherwise does not.
// Qt::ControlModifier adds the row to the selection.
void clickRow(toolkit::ReportListView& list, int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, centreOfRow(list, row));
}

// Real message boxes, shown and answered by a key or a click on Yes, in the order queued;
// the answers they gave and their captions are noted.
class KeyedMessageBoxes final : public toolkit::MessageBoxes {
public:
    // Enter and Escape are sent as keys, so the answer they give is decided by the box's own
    // default and escape buttons. Yes clicks its button whatever the default is.
    enum class Press { Enter, Escape, Yes };

    // Taken from the front, one for each question. With the queue empty a question gets Enter, so
    // one that a test did not foresee is answered by its default button instead of blocking the
    // run.
    std::deque<Press> presses;
    std::vector<QString> captions;
    std::vector<toolkit::Answer> answers;
    // Error boxes and plain messages both land here, so an empty list shows that neither kind
    // appeared.
    std::vector<QString> messages;

    toolkit::Answer askYesNo(QWidget* parent, const QString& caption, const QString& text,
                             toolkit::Answer defaultButton) override {
        captions.push_back(caption);
        auto box = toolkit::makeQuestionBox(parent, caption, text, defaultButton);
        const Press press = presses.empty() ? Press::Enter : presses.front();
        if (!presses.empty())
            presses.pop_front();
        QMessageBox* shown = box.get();
        // The press must be queued before exec(), which does not return until the box is closed;
        // the timer fires inside the box's own event loop. With the box as the timer's context,
        // the call is dropped if the box is gone by then.
        QTimer::singleShot(0, shown, [shown, press] {
            if (press == Press::Yes) {
                shown->button(QMessageBox::Yes)->click();
            } else {
                QTest::keyClick(shown, press == Press::Enter ? Qt::Key_Return : Qt::Key_Escape);
            }
        });
        box->exec();
        // Read back from the box rather than derived from the press, so the noted answer is what
        // the key really did. Whatever is not the Yes button counts as No.
        answers.push_back(box->clickedButton() == box->button(QMessageBox::Yes)
                              ? toolkit::Answer::Yes
                              : toolkit::Answer::No);
        return answers.back();
    }
    void showErrorBox(const QString& message) override { messages.push_back(message); }
    void showPlainMessage(const QString& text) override { messages.push_back(text); }
};

// Passes every call on; counts the listings of the drive's root, and holds a listing at one
// entry until the gate opens.
class CountingFileSystem final : public testsupport::ForwardingFileSystem {
public:
    CountingFileSystem(FileSystem& inner, std::string root)
        : ForwardingFileSystem(inner), root_(std::move(root)) {}

    // Atomic because the walk runs on another thread than the test: the test thread waits for the
    // gate's arrival while the walk is blocked at it.
    std::atomic<int> rootListings{0};
    // Name of the entry to stop at, in whichever listed folder it turns up; empty means no stop.
    // Set it before the retrieval starts, since the walking thread reads it without a lock.
    std::string holdAt;
    testsupport::Gate gate;

    std::unique_ptr<DirectoryListing> openListing(const std::string& folder,
                                                  std::string_view pattern) override {
        // Only a listing opened for exactly the root's path is counted, so one retrieval that
        // starts at the root adds one, however many subfolders it goes through.
        if (folder == root_)
            ++rootListings;
        return testsupport::wrapListing<Listing>(inner().openListing(folder, pattern), *this);
    }

private:
    class Listing final : public testsupport::ForwardingListing {
    public:
        Listing(std::unique_ptr<DirectoryListing> inner, CountingFileSystem& owner)
            : ForwardingListing(std::move(inner)), owner_(owner) {}
        // The entry is fetched first and held before it is handed on. With holdAt "docs" the walk
        // therefore stops when docs has been read from the root but its caller has not yet seen
        // it.
        bool next(DirEntry& entry) override {
            if (!inner().next(entry))
                return false;
            if (!owner_.holdAt.empty() && entry.name == owner_.holdAt)
                owner_.gate.arriveAndWait();
            return true;
        }
        // Subfolders opened from a listing do not pass through openListing, so they are wrapped
        // here as well; otherwise holdAt would have no effect below the first folder. They leave
        // rootListings alone.
        std::unique_ptr<DirectoryListing> openSubfolder(std::string_view name,
                                                        std::string_view pattern) override {
            return testsupport::wrapListing<Listing>(inner().openSubfolder(name, pattern), owner_);
        }

    private:
        CountingFileSystem& owner_;
    };

    std::string root_;
};

// The dialog on its own, over an in-memory drive e (the folder /e), with real boxes.
// The dates the tests read are those of UTC.
void inUtc() {
    // tzset makes the C library read TZ again, so the new zone applies even if times were
    // converted before. The setting stays for the rest of the process.
    qputenv("TZ", "UTC");
    tzset();
}

class DialogBench {
public:
    DialogBench() {
        inUtc();
        // Thirty days after the epoch, shown in UTC as 01/31/70 00:00; the forty days of the next
        // file give 02/10/70. Files without a time show as 01/01/70. The distinct dates fix the
        // newest-first order that the tests expect.
        memory.addFile("/e/readme.txt", 10, {.modified = 86400 * 30});
        memory.addFile("/e/docs/README.TXT", 2000, {.modified = 86400 * 40});
        memory.addFile("/e/docs/readme.md", 5);
        // Read-only, so that deleting this copy asks a second question.
        memory.addFile("/e/old/readme.txt", 30, {.attributes = kArchive | kReadOnly});
        drives.add(Drive{'e', "/e", "ext4", "", DriveKind::Fixed});
        // Notes the drive letter and reports success; no scan runs in these tests.
        dialog.setRescan([this](char letter) {
            rescans.push_back(letter);
            return true;
        });
    }
    // Runs before the members are destroyed, so a walk still held at the gate when a failed ASSERT
    // leaves the test early can go on instead of staying blocked.
    ~DialogBench() { gateOpen(); }

    void gateOpen() { counting.gate.release(); }
    // Both conditions are needed: the retrieval has ended, and the dialog has processed that end
    // and says so in its status bar. Events are processed meanwhile, as the dialog lives on the
    // test's thread.
    bool waitForReady() {
        return processEventsUntil([this] {
            return !dialog.files().isRetrieving() &&
                   dialog.Status1->currentMessage() == QStringLiteral("Ready");
        });
    }
    // ShowDuplicates returns while the retrieval is still going on, so the rows may be read only
    // after the wait. The result is false if Ready was not reached.
    bool show(const std::string& name, std::int32_t count) {
        dialog.ShowDuplicates("e:", name, count);
        return waitForReady();
    }

    MemoryFileSystem memory;
    CountingFileSystem counting{memory, "/e"};
    ListingDupDialogFileSystem files{counting, memory};
    DriveTable drives;
    ValueFormat format;
    KeyedMessageBoxes boxes;
    std::vector<char> rescans;
    TDupFileInfo dialog{{files, drives, format, DateTimeSeparators{}, boxes, 1}};
};

TEST(DupFileInfoWindow, TheWindowAndItsControlsAtTheirPlaces) {
    DialogBench bench;
    TDupFileInfo& dialog = bench.dialog;
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Duplicate Files"));
    EXPECT_EQ(dialog.size(), QSize(497, 240));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(dialog.isModal());

    EXPECT_EQ(dialog.filelist->geometry(), QRect(0, 0, 396, 221));
    EXPECT_EQ(dialog.Delete->geometry(), QRect(402, 21, 92, 25));
    EXPECT_EQ(dialog.Close->geometry(), QRect(402, 51, 92, 25));
    EXPECT_EQ(dialog.CheckBox1->geometry(), QRect(405, 192, 15, 27));
    // At its designed place, grown upward when its face needs more lines than two.
    const QRect label = dialog.Label1->geometry();
    EXPECT_EQ(label.left(), 422);
    EXPECT_EQ(label.width(), 69);
    // The bottom edge stays at 219 whatever the height. A label 39 pixels high, for instance, has
    // its top at 180 instead of 192.
    EXPECT_EQ(label.top() + label.height(), 192 + 27);
    EXPECT_GE(label.height(), dialog.Label1->heightForWidth(69));
    EXPECT_GE(label.height(), 27);
    EXPECT_EQ(dialog.Status1->geometry(), QRect(0, 221, 497, 19));

    EXPECT_EQ(dialog.Delete->text(), QStringLiteral("Delete"));
    EXPECT_EQ(dialog.Close->text(), QStringLiteral("Close"));
    EXPECT_TRUE(dialog.CheckBox1->text().isEmpty());
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Same name, any extension."));
    EXPECT_TRUE(dialog.Label1->wordWrap());
    EXPECT_TRUE(dialog.Status1->currentMessage().isEmpty());
    EXPECT_FALSE(dialog.Delete->isEnabled());
    EXPECT_TRUE(dialog.Close->isEnabled());
    EXPECT_FALSE(dialog.CheckBox1->isChecked());
    // In a Qt dialog a default or auto-default button can be pressed by Enter from another
    // control. With both off, Enter in the list cannot set off a deletion.
    for (QPushButton* button : {dialog.Delete, dialog.Close}) {
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }

    const auto& columns = dialog.filelist->columns();
    ASSERT_EQ(columns.size(), 4u);
    const QString captions[] = {"Name", "In Location", "Size", "Date/Time"};
    const int widths[] = {75, 100, 85, 90};
    const bool right[] = {false, false, true, true};
    for (std::size_t column = 0; column < 4; ++column) {
        EXPECT_EQ(columns[column].caption, captions[column]);
        EXPECT_EQ(dialog.filelist->columnWidth(static_cast<int>(column)), widths[column]);
        EXPECT_EQ((columns[column].alignment & Qt::AlignRight) != 0, right[column]);
    }
    EXPECT_EQ(dialog.filelist->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(dialog.filelist->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(dialog.filelist->header()->sectionsClickable());
    // Before the first retrieval the list holds one placeholder row.
    EXPECT_EQ(rowsOf(*dialog.filelist), std::vector<std::string>{"Filename | N/A | N/A | N/A"});

    // Tab order: the list, Close, Delete, the check box.
    std::vector<QWidget*> tabOrder{dialog.filelist};
    // The focus chain is a ring that also holds widgets Tab does not stop at, so those are
    // skipped. With too few tab stops the walk comes round to the list again, and the comparison
    // below fails.
    for (QWidget* at = dialog.filelist; tabOrder.size() < 4;) {
        at = at->nextInFocusChain();
        if ((at->focusPolicy() & Qt::TabFocus) != 0)
            tabOrder.push_back(at);
    }
    EXPECT_EQ(tabOrder, (std::vector<QWidget*>{dialog.filelist, dialog.Close, dialog.Delete,
                                               dialog.CheckBox1}));
}

TEST(DupFileInfoWindow, ShownCentredInFrontWithTheCopiesNewestFirst) {
    DialogBench bench;
    ASSERT_TRUE(bench.show("readme.txt", 3));
    TDupFileInfo& dialog = bench.dialog;
    EXPECT_TRUE(dialog.isVisible());
    const QRect screen = dialog.screen()->geometry();
    // Centred on the whole screen, not on the area left by panels. On a screen of 1920 by 1080 at
    // the origin this is (711, 420), the half pixel being cut off.
    EXPECT_EQ(dialog.pos(), QPoint(screen.left() + (screen.width() - 497) / 2,
                                   screen.top() + (screen.height() - 240) / 2));
    // The copy in docs is stored as README.TXT: the search ignores case, and the row shows the
    // name that was asked for.
    EXPECT_EQ(rowsOf(*dialog.filelist),
              (std::vector<std::string>{"readme.txt | e:\\docs | 2,000 | 02/10/70 00:00",
                                        "readme.txt | e:\\ | 10 | 01/31/70 00:00",
                                        "readme.txt | e:\\old | 30 | 01/01/70 00:00"}));
    EXPECT_TRUE(dialog.CheckBox1->isEnabled());
    EXPECT_FALSE(dialog.Delete->isEnabled());

    // Moved away and shown again: it stays where the user put it.
    dialog.move(10, 20);
    dialog.hide();
    ASSERT_TRUE(bench.show("readme.md", 1));
    EXPECT_EQ(dialog.pos(), QPoint(10, 20));
}

TEST(DupFileInfoWindow, EnterAnswersNoAtBothDeleteQuestionsAndYesAtTheReScan) {
    using Press = KeyedMessageBoxes::Press;
    DialogBench bench;
    ASSERT_TRUE(bench.show("readme.txt", 3));
    TDupFileInfo& dialog = bench.dialog;
    toolkit::ReportListView& list = *dialog.filelist;

    clickRow(list, 2);  // e:\old, read-only
    ASSERT_TRUE(dialog.Delete->isEnabled());
    bench.boxes.presses = {Press::Enter};
    QTest::mouseClick(dialog.Delete, Qt::LeftButton);
    EXPECT_EQ(list.rowCount(), 3);

    bench.boxes.presses = {Press::Yes, Press::Enter};
    QTest::mouseClick(dialog.Delete, Qt::LeftButton);
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_FALSE(list.isRowSelected(2));
    // No row is left selected: Delete is disabled.
    EXPECT_FALSE(dialog.Delete->isEnabled());
    EXPECT_GE(bench.memory.fileAttributes("/e/old/readme.txt"), 0);

    clickRow(list, 1);  // e:\, no question of its own
    bench.boxes.presses = {Press::Yes};
    QTest::mouseClick(dialog.Delete, Qt::LeftButton);
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_LT(bench.memory.fileAttributes("/e/readme.txt"), 0);

    bench.boxes.presses = {Press::Enter};
    QTest::mouseClick(dialog.Close, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    using Answer = toolkit::Answer;
    EXPECT_EQ(bench.boxes.answers,
              (std::vector<Answer>{Answer::No, Answer::Yes, Answer::No, Answer::Yes, Answer::Yes}));
    EXPECT_EQ(bench.boxes.captions.back(), QStringLiteral("Drive Information Changed"));
    EXPECT_EQ(bench.rescans, std::vector<char>{'e'});
    EXPECT_TRUE(bench.boxes.messages.empty());
}

TEST(DupFileInfoWindow, DeleteIsEnabledByAClickNotByTheKeyboard) {
    DialogBench bench;
    ASSERT_TRUE(bench.show("readme.txt", 3));
    TDupFileInfo& dialog = bench.dialog;
    toolkit::ReportListView& list = *dialog.filelist;
    list.setFocus();
    QTest::keyClick(list.viewport(), Qt::Key_Down);
    QTest::keyClick(list.viewport(), Qt::Key_Down, Qt::ShiftModifier);
    // Without a selection the next check would prove nothing, as Delete starts out disabled.
    ASSERT_FALSE(list.selectedRows().empty());
    EXPECT_FALSE(dialog.Delete->isEnabled());

    clickRow(list, 0);
    EXPECT_TRUE(dialog.Delete->isEnabled());
    clickRow(list, 1, Qt::ControlModifier);
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{0, 1}));
    // Escape at the question: No.
    bench.boxes.presses = {KeyedMessageBoxes::Press::Escape};
    QTest::mouseClick(dialog.Delete, Qt::LeftButton);
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_TRUE(dialog.Delete->isEnabled());

    // One Yes covers both selected rows, neither of them read-only. The read-only copy in e:\old
    // is the row that remains.
    bench.boxes.presses = {KeyedMessageBoxes::Press::Yes};
    QTest::mouseClick(dialog.Delete, Qt::LeftButton);
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_FALSE(dialog.Delete->isEnabled());
}

// Two rows, the second read-only: Yes deletes the first, No keeps the second, deselected. No
// removal follows the No, yet Delete ends disabled, and pressed anyway it asks nothing.
TEST(DupFileInfoWindow, DeleteEndsDisabledWhenNoRowIsLeftSelected) {
    using Press = KeyedMessageBoxes::Press;
    DialogBench bench;
    ASSERT_TRUE(bench.show("readme.txt", 3));
    TDupFileInfo& dialog = bench.dialog;
    toolkit::ReportListView& list = *dialog.filelist;
    clickRow(list, 1);                       // e:\readme.txt
    clickRow(list, 2, Qt::ControlModifier);  // e:\old\readme.txt, read-only
    ASSERT_EQ(list.selectedRows(), (std::vector<int>{1, 2}));
    ASSERT_TRUE(dialog.Delete->isEnabled());

    bench.boxes.presses = {Press::Yes, Press::Enter};
    QTest::mouseClick(dialog.Delete, Qt::LeftButton);
    EXPECT_LT(bench.memory.fileAttributes("/e/readme.txt"), 0);
    EXPECT_GE(bench.memory.fileAttributes("/e/old/readme.txt"), 0);
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_TRUE(list.selectedRows().empty());
    EXPECT_FALSE(dialog.Delete->isEnabled());

    dialog.DeleteClick();
    EXPECT_EQ(bench.boxes.captions.size(), 2u);
}

// Space on the check box starts a retrieval, which disables the box for its time; the focus
// waits on the dialog and comes back to the box, so a second Space clears it again.
TEST(DupFileInfoWindow, SpaceOnTheCheckBoxKeepsTheFocusOnTheBox) {
    DialogBench bench;
    ASSERT_TRUE(bench.show("readme.txt", 3));
    TDupFileInfo& dialog = bench.dialog;
    QApplication::setActiveWindow(&dialog);
    dialog.CheckBox1->setFocus();
    ASSERT_EQ(dialog.focusWidget(), dialog.CheckBox1);

    bench.counting.holdAt = "docs";
    QTest::keyClick(dialog.CheckBox1, Qt::Key_Space);
    ASSERT_TRUE(bench.counting.gate.waitForArrival());
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.CheckBox1->isChecked());
    EXPECT_FALSE(dialog.CheckBox1->isEnabled());
    // Not in the list, where a Space would select a row.
    EXPECT_NE(dialog.focusWidget(), dialog.filelist);
    bench.gateOpen();
    ASSERT_TRUE(bench.waitForReady());
    EXPECT_EQ(dialog.focusWidget(), dialog.CheckBox1);

    QTest::keyClick(dialog.focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(bench.waitForReady());
    EXPECT_FALSE(dialog.CheckBox1->isChecked());
    EXPECT_EQ(dialog.files().SearchName(), "readme.txt");
    EXPECT_EQ(dialog.focusWidget(), dialog.CheckBox1);
}

// While a retrieval searches, the list is drawn, empty: on the first opening (no black list)
// and on a later one (no rows of the last name).
TEST(DupFileInfoWindow, TheListIsDrawnEmptyWhileARetrievalSearches) {
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first opening" : "later opening");
        DialogBench bench;
        if (!first) {
            ASSERT_TRUE(bench.show("readme.txt", 3));
            ASSERT_EQ(bench.dialog.filelist->rowCount(), 3);
        }
        bench.counting.holdAt = "docs";
        bench.dialog.ShowDuplicates("e:", "readme.md", 1);
        ASSERT_TRUE(bench.counting.gate.waitForArrival());
        QCoreApplication::processEvents();
        toolkit::ReportListView& list = *bench.dialog.filelist;
        EXPECT_EQ(list.rowCount(), 0);
        EXPECT_TRUE(list.updatesEnabled());
        EXPECT_TRUE(list.viewport()->updatesEnabled());
        EXPECT_TRUE(list.header()->isVisible());
        EXPECT_EQ(bench.dialog.Status1->currentMessage(),
                  QStringLiteral("Retrieving information for all [readme.md] files"));
        bench.gateOpen();
        ASSERT_TRUE(bench.waitForReady());
        EXPECT_EQ(list.rowCount(), 1);
    }
}

TEST(DupFileInfoWindow, EscapeAndTheCloseBoxOnlyHide) {
    DialogBench bench;
    ASSERT_TRUE(bench.show("readme.txt", 3));
    TDupFileInfo& dialog = bench.dialog;
    clickRow(*dialog.filelist, 1);
    bench.boxes.presses = {KeyedMessageBoxes::Press::Yes};
    QTest::mouseClick(dialog.Delete, Qt::LeftButton);
    // The deletion has made the re-scan question due, so its absence below is down to the way the
    // dialog is closed.
    ASSERT_TRUE(dialog.files().DriveChanged());
    // Drops the caption of the delete question, so that any caption found later comes from hiding
    // the dialog.
    bench.boxes.captions.clear();

    QTest::keyClick(dialog.filelist->viewport(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    dialog.showInFront();
    // This is the widget's own close(), as the title bar's close box calls it, not the Close
    // button, which would ask about the re-scan.
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(bench.boxes.captions.empty());
    EXPECT_TRUE(dialog.files().DriveChanged());
}

TEST(DupFileInfoWindow, CloseDuringARetrievalHidesAtOnce) {
    DialogBench bench;
    bench.counting.holdAt = "docs";
    bench.dialog.ShowDuplicates("e:", "readme.txt", 3);
    ASSERT_TRUE(bench.counting.gate.waitForArrival());
    EXPECT_FALSE(bench.dialog.CheckBox1->isEnabled());

    // The walk is still blocked at the gate here, so the dialog can only be hidden if Close does
    // not wait for the retrieval.
    QTest::mouseClick(bench.dialog.Close, Qt::LeftButton);
    EXPECT_FALSE(bench.dialog.isVisible());

    bench.gateOpen();
    ASSERT_TRUE(bench.waitForReady());
    EXPECT_FALSE(bench.dialog.isVisible());
    // The retrieval ran on to its end and filled the hidden dialog's list, without showing the
    // dialog again.
    EXPECT_EQ(bench.dialog.filelist->rowCount(), 3);
}

TEST(DupFileInfoWindow, ASecondNameAfterTheBoxWasLeftTickedRunsOneRetrieval) {
    DialogBench bench;
    ASSERT_TRUE(bench.show("readme.txt", 3));
    // The middle of the check box, which is 15 by 27 pixels.
    QTest::mouseClick(bench.dialog.CheckBox1, Qt::LeftButton, {}, QPoint(7, 13));
    ASSERT_TRUE(bench.dialog.CheckBox1->isChecked());
    ASSERT_TRUE(bench.waitForReady());
    // The three copies of readme.txt and, with any extension allowed, readme.md.
    EXPECT_EQ(bench.dialog.filelist->rowCount(), 4);
    QTest::mouseClick(bench.dialog.Close, Qt::LeftButton);
    const int listed = bench.counting.rootListings;

    ASSERT_TRUE(bench.show("readme.md", 1));
    // Showing another name clears the tick, and that change must not start a retrieval of its own;
    // if it did, the root would be listed twice here.
    EXPECT_EQ(bench.counting.rootListings, listed + 1);
    EXPECT_FALSE(bench.dialog.CheckBox1->isChecked());
    EXPECT_FALSE(bench.dialog.files().AnyExtension());
    EXPECT_EQ(rowsOf(*bench.dialog.filelist),
              std::vector<std::string>{"readme.md | e:\\docs | 5 | 01/01/70 00:00"});
}

// The page: a double-click on a row opens the dialog for its name and count on the drive the
// drive box holds.
TEST(DuplicatesPageWindow, ADoubleClickListsTheCopiesInTheDialog) {
    inUtc();
    WindowBench bench;
    TVorlentForm& form = bench.begin('d');
    ASSERT_TRUE(bench.waitForScanEnd());
    form.Pagelister->setCurrentIndex(kDuplicatesPage);
    toolkit::ReportListView& duplist = *form.duplist;
    ASSERT_EQ(duplist.rowCount(), 1);
    // The page works on the selected row, so the row is selected by a click before the
    // double-click.
    clickRow(duplist, 0);
    QTest::mouseDClick(duplist.viewport(), Qt::LeftButton, {}, centreOfRow(duplist, 0));

    TDupFileInfo& dialog = bench.app->dupFileInfo();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(processEventsUntil(
        [&] { return dialog.Status1->currentMessage() == QStringLiteral("Ready"); }));
    EXPECT_EQ(dialog.files().SearchRoot(), "d:");
    EXPECT_EQ(dialog.files().SearchName(), "readme.txt");
    EXPECT_EQ(dialog.files().ExpectedCount(), 2);
    EXPECT_EQ(rowsOf(*dialog.filelist),
              (std::vector<std::string>{"readme.txt | d:\\ | 10 | 01/01/70 00:00",
                                        "readme.txt | d:\\games | 20 | 01/01/70 00:00"}));
    EXPECT_EQ(form.Pagelister->currentIndex(), kDuplicatesPage);
    dialog.hide();
}

TEST(DuplicatesPageWindow, ACountThatIsNoNumberGoesToTheErrorBox) {
    WindowBench bench;
    TVorlentForm& form = bench.begin('d');
    ASSERT_TRUE(bench.waitForScanEnd());
    // Shows no box either: the single box counted at the end comes from the second call.
    form.TabSheet4->duplistDblClick();  // no row selected
    EXPECT_FALSE(bench.app->dupFileInfo().isVisible());
    form.duplist->clear();
    // A selected row whose count is "N/A" makes the conversion to a number fail, and the dialog
    // must then stay closed.
    form.duplist->addRow({"Filename", {"N/A"}, nullptr});
    form.duplist->setRowSelected(0, true);
    form.TabSheet4->duplistDblClick();
    EXPECT_FALSE(bench.app->dupFileInfo().isVisible());
    ASSERT_EQ(bench.boxes->boxes().size(), 1u);
    EXPECT_EQ(bench.boxes->boxes()[0].text, QStringLiteral("'N/A' is not a valid integer value."));
}

// After a deletion, Yes at Close's question scans the dialog's drive, shown first in the drive
// box, which starts no second scan of its own; a Yes during a scan leaves the question due.
TEST(DuplicatesPageWindow, TheReScanScansTheDialogsDriveAndTheDriveBoxShowsIt) {
    WindowBench bench;
    TVorlentForm& form = bench.begin('d');
    ASSERT_TRUE(bench.waitForScanEnd());
    TDupFileInfo& dialog = bench.app->dupFileInfo();
    dialog.ShowDuplicates("d:", "readme.txt", 2);
    ASSERT_TRUE(processEventsUntil(
        [&] { return dialog.Status1->currentMessage() == QStringLiteral("Ready"); }));
    // The user turns to drive c meanwhile.
    ASSERT_TRUE(form.DriveSelection->setLetter('c'));
    ASSERT_TRUE(bench.waitForScanEnd());
    ASSERT_EQ(bench.app->model().root->record.FolderName, "C:\\");

    clickRow(*dialog.filelist, 1);
    // Answers the delete question only; the later question at Close gets no queued answer and
    // takes its default.
    bench.boxes->queueAnswer(toolkit::Answer::Yes);
    QTest::mouseClick(dialog.Delete, Qt::LeftButton);
    ASSERT_LT(bench.memory.fileAttributes("/d/games/readme.txt"), 0);

    // Held in a folder that the deletion below does not pass.
    bench.holdWalkAt("/d/work");
    // Created after the scan of c has ended, so only messages from the re-scan onwards are
    // recorded.
    QSignalSpy statuses(&form, &TVorlentForm::statusChanged);
    QTest::mouseClick(dialog.Close, Qt::LeftButton);  // Yes, the default
    ASSERT_TRUE(bench.gate.waitForArrival());
    EXPECT_EQ(form.DriveSelection->letter(), 'd');
    // The scan has begun, so the question is settled although the walk is still held.
    EXPECT_FALSE(dialog.files().DriveChanged());

    // While that scan runs, another deletion and a Yes start nothing.
    ASSERT_EQ(dialog.filelist->rowCount(), 1);
    clickRow(*dialog.filelist, 0);
    bench.boxes->queueAnswer(toolkit::Answer::Yes);
    QTest::mouseClick(dialog.Delete, Qt::LeftButton);
    QTest::mouseClick(dialog.Close, Qt::LeftButton);
    // The Yes could not start a scan while one was running, so the change stays noted and the
    // question is still due.
    EXPECT_TRUE(dialog.files().DriveChanged());

    bench.gate.release();
    ASSERT_TRUE(bench.waitForScanEnd());
    // One scan, of d.
    int preparations = 0;
    // Each match adds one. If moving the drive box to d had started a scan besides the one asked
    // for, the message would appear twice.
    for (const QList<QVariant>& status : statuses)
        preparations +=
            status.at(0).toString() == QStringLiteral("Preparing for new drive scan...");
    EXPECT_EQ(preparations, 1);
    EXPECT_EQ(bench.app->model().root->record.FolderName, "D:\\");
    EXPECT_EQ(form.DriveSelection->letter(), 'd');
}

}  // namespace
}  // namespace vorlent
