// The Top 20 page: the rows a completed scan leaves, the space they use, the status bar that
// follows the selected row, headers that do nothing, and an empty list while a rescan runs.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <string>
#include <vector>

#include "report/top_ten_page.h"
#include "session/scan/scan_control.h"
#include "tests/ui/window_fixture.h"
#include "toolkit/report_list_view.h"
#include "ui/folder_views.h"

namespace vorlent {
namespace {

// Tests that click rows bring this page to the front first, so that the rows are laid out and
// visible.
constexpr int kTopTenPage = 2;

// One row as plain texts. The defaulted comparison lets a test compare whole lists of rows at
// once, and the order of the rows counts.
struct ShownRow {
    std::string name;
    std::string sizeText;
    std::string folderPath;
    bool operator==(const ShownRow&) const = default;
};

// GoogleTest finds this function through the type's namespace and prints the three texts when a
// comparison fails, instead of the object's raw bytes.
void PrintTo(const ShownRow& row, std::ostream* out) {
    *out << "{" << row.name << ", " << row.sizeText << ", " << row.folderPath << "}";
}

// Never fails on an odd row but marks it: "?" stands for a row without exactly one sub-item,
// "(none)" for one without Top 20 data. The mark then shows in the failed comparison.
std::vector<ShownRow> shownRows(const toolkit::ReportListView& list) {
    std::vector<ShownRow> rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        const toolkit::ListRow& shown = list.row(row);
        const auto* folder = dynamic_cast<const TopTenRowData*>(list.rowData(row));
        rows.push_back({shown.caption, shown.subItems.size() == 1 ? shown.subItems[0] : "?",
                        folder ? folder->folderPath : "(none)"});
    }
    return rows;
}

// The rows that the scan's table gives, in table order.
std::vector<ShownRow> tableRows(const ScanModel& model, const ValueFormat& format) {
    std::vector<ShownRow> rows;
    for (const TopFileEntry& slot : model.topFiles) {
        // A negative size marks a slot that holds no file. A file of 0 bytes still gives a row.
        if (slot.FileSize >= 0)
            rows.push_back({slot.FileName, format.FormatSize(slot.FileSize), slot.FolderPath});
    }
    return rows;
}

std::vector<std::string> captions(const toolkit::ReportListView& list) {
    std::vector<std::string> shown;
    for (int row = 0; row < list.rowCount(); ++row)
        shown.push_back(list.row(row).caption);
    return shown;
}

// The point is in the coordinates of the list's viewport, which is why clickRow sends its click
// there and not to the list itself.
QPoint centreOfRow(toolkit::ReportListView& list, int row) {
    return list.visualRect(list.model()->index(row, 0)).center();
}

void clickRow(toolkit::ReportListView& list, int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, centreOfRow(list, row));
}

TEST(TopTenTest, RowsOfACompletedScanInTableOrder) {
    // Drive c holds three files; drive d is not ready.
    WindowBench bench([](MemoryFileSystem& memory) {
        memory.addFile("/c/dos/edit.com", 700);
        // A volume without figures makes the drive not ready.
        memory.setVolume("/d", std::nullopt);
    });
    TVorlentForm& form = bench.begin('c');
    ASSERT_TRUE(bench.waitForScanEnd());
    const ValueFormat& format = bench.app->windowServices().format;

    const std::vector<ShownRow> threeFiles{{"command.com", format.FormatSize(5000), "C:\\dos"},
                                           {"edit.com", "700 b", "C:\\dos"},
                                           {"autoexec.bat", "300 b", "C:"}};
    EXPECT_EQ(shownRows(*form.TopTen), threeFiles);
    // 5000 + 700 + 300 bytes, the sum of the rows above.
    EXPECT_EQ(form.ttsize->text().toStdString(), format.FormatSize(6000));

    // The scan of the drive that is not ready also comes to an end. It must clear the rows and the
    // total of drive c and leave nothing in their place.
    form.DriveSelection->setLetter('d');
    ASSERT_TRUE(bench.waitForScanEnd());
    EXPECT_EQ(form.TopTen->rowCount(), 0);
    EXPECT_EQ(form.ttsize->text().toStdString(), format.FormatSize(0));
}

TEST(TopTenTest, FilesOfEqualSizeStandAsTheTableGivesThem) {
    // 777 bytes lie between command.com's 5000 and autoexec.bat's 300, so the three equal files
    // take rows 1 to 3 of five.
    WindowBench bench([](MemoryFileSystem& memory) {
        memory.addFile("/c/one/same.dat", 777);
        memory.addFile("/c/two/same.dat", 777);
        memory.addFile("/c/two/also.dat", 777);
    });
    TVorlentForm& form = bench.begin('c');
    ASSERT_TRUE(bench.waitForScanEnd());
    const ValueFormat& format = bench.app->windowServices().format;

    const std::vector<ShownRow> rows = shownRows(*form.TopTen);
    // Compares with the scan's own table, so a list that sorted equal sizes by name or folder
    // would fail here.
    EXPECT_EQ(rows, tableRows(bench.app->model(), format));
    // Of files of one size, the one found later stands first.
    ASSERT_EQ(rows.size(), 5u);
    // The three rows stand in the reverse of the order in which the files were added above.
    EXPECT_EQ(rows[1], (ShownRow{"also.dat", "777 b", "C:\\two"}));
    EXPECT_EQ(rows[2], (ShownRow{"same.dat", "777 b", "C:\\two"}));
    EXPECT_EQ(rows[3], (ShownRow{"same.dat", "777 b", "C:\\one"}));
}

TEST(TopTenTest, StatusBarShowsTheFolderOfTheRowThatChanged) {
    WindowBench bench;
    TVorlentForm& form = bench.begin('d');
    ASSERT_TRUE(bench.waitForScanEnd());
    form.Pagelister->setCurrentIndex(kTopTenPage);
    toolkit::ReportListView& list = *form.TopTen;
    // The row numbers used below depend on this order, so the test stops if it differs.
    ASSERT_EQ(captions(list),
              (std::vector<std::string>{"doom.wad", "notes.txt", "readme.txt", "readme.txt"}));

    // Row 1 is notes.txt, the one file of the four that lies in D:\work.
    clickRow(list, 1);
    EXPECT_EQ(form.statusText(), "D:\\work");
    // A file in the root: the drive letter and colon alone.
    clickRow(list, 3);
    EXPECT_EQ(form.statusText(), "D:");
    // The selection moves: the status bar ends with the newly selected row's folder.
    QTest::keyClick(list.viewport(), Qt::Key_Up);
    // The selection was on row 3, so the Up key takes it to row 2, the readme.txt in D:\games.
    EXPECT_EQ(list.selectedRows(), std::vector<int>{2});
    EXPECT_EQ(form.statusText(), "D:\\games");
    // The focus alone moving counts too.
    list.setFocusedRow(0);
    // Rows 2 and 0 both lie in D:\games, so the text stays the same here. The next step, to row 1,
    // is the one that shows the text following the focus.
    EXPECT_EQ(form.statusText(), "D:\\games");
    list.setFocusedRow(1);
    EXPECT_EQ(form.statusText(), "D:\\work");

    // Removing the selection leaves the last folder path; a change of page says "Ready".
    clickRow(list, 1);
    // A click with Ctrl on a selected row takes it out of the selection, which is why the row is
    // clicked plainly first.
    clickRow(list, 1, Qt::ControlModifier);
    EXPECT_TRUE(list.selectedRows().empty());
    EXPECT_EQ(form.statusText(), "D:\\work");
    form.Pagelister->setCurrentIndex(0);
    EXPECT_EQ(form.statusText(), "Ready");
}

TEST(TopTenTest, RowWithoutAFolderPathLeavesTheStatusBarAlone) {
    // The page as the window creates it: one placeholder row with no folder path.
    TopTenPage page;
    // The page stands alone, without a main window, so it needs a size and must be shown before a
    // row has a place to click.
    page.resize(267, 341);
    page.show();
    QSignalSpy shown(&page, &TopTenPage::showStatus);
    ASSERT_EQ(page.TopTen->rowCount(), 1);
    clickRow(*page.TopTen, 0);
    EXPECT_EQ(page.TopTen->selectedRows(), std::vector<int>{0});
    // Calls the handler directly with the placeholder's row and then with 1, which is past the end
    // of a list of one row. Neither may send a status text.
    page.TopTenChange(0);
    page.TopTenChange(1);
    EXPECT_EQ(shown.count(), 0);
}

TEST(TopTenTest, HeaderClicksChangeNothing) {
    // At 50,000 bytes zz.txt stands before doom.wad with its 40,000. The table's order is
    // therefore not alphabetical, and a sort by name would be noticed.
    WindowBench bench([](MemoryFileSystem& memory) { memory.addFile("/d/zz.txt", 50000); });
    TVorlentForm& form = bench.begin('d');
    ASSERT_TRUE(bench.waitForScanEnd());
    form.Pagelister->setCurrentIndex(kTopTenPage);
    toolkit::ReportListView& list = *form.TopTen;
    // Gives the list a selection and the status bar a folder, so that the test can see whether a
    // header click disturbs either.
    clickRow(list, 2);
    const std::vector<ShownRow> before = shownRows(list);
    const QString status = form.statusText();

    QSignalSpy clicks(&list, &toolkit::ReportListView::columnClicked);
    QHeaderView& header = *list.header();
    // The second column is clicked twice in a row, so a sort that turns round on a repeated click
    // would show as well.
    for (int column : {0, 1, 1, 0}) {
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionViewportPosition(column) + 10, header.height() / 2));
    }
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(shownRows(list), before);
    EXPECT_EQ(list.selectedRows(), std::vector<int>{2});
    EXPECT_EQ(form.statusText(), status);
    // The folder views keep a sort direction of their own, and clicks on this header must not
    // reach it.
    EXPECT_EQ(bench.app->wiredMainWindow()->folderViews().sortDirection(), 0);
    EXPECT_FALSE(header.isSortIndicatorShown());
}

TEST(TopTenTest, NoRowsWhileARescanRuns) {
    WindowBench bench;
    TVorlentForm& form = bench.begin('d');
    ASSERT_TRUE(bench.waitForScanEnd());
    ASSERT_EQ(form.TopTen->rowCount(), 4);

    // Set after the first scan has ended; otherwise that scan would be the one held.
    bench.holdWalkAt("/d/work");
    form.FormKeyUp(kF5Key, Qt::NoModifier);
    ASSERT_TRUE(bench.gate.waitForArrival());
    // Lets the window handle what the start of the rescan has queued before its rows are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(form.TopTen->rowCount(), 0);
    EXPECT_EQ(form.ttsize->text(), "0");

    bench.gate.release();
    ASSERT_TRUE(bench.waitForScanEnd());
    // The same four files come back, so the empty list belonged to the running scan alone.
    EXPECT_EQ(form.TopTen->rowCount(), 4);
}

}  // namespace
}  // namespace vorlent
