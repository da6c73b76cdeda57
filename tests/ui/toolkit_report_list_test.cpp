// The report-style list: columns, byte texts decoded for display, bulk insertion, stable
// sorting that keeps the selection on its rows, removal notices, selection and focus signals.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/report_list_view.h"
#include "toolkit/row_block.h"
#include "toolkit/text.h"

namespace vorlent::toolkit {
namespace {

// Drives the report list through its own calls, its model and simulated mouse and key input, and
// checks rows, signals, selection and focus. Rows go in either as ListRow objects, built by
// makeRow, or in a RowBlock, built by blockOf, and both kinds must read alike afterwards. The sort
// tests keep numbers as text in the first sub-item, and the comparators parse them. TrackedData
// counts destructions, which shows when a row's attached data is released. The fixture shows the
// list before each test body, so that clicks and scrolling act on a laid-out window.
ListRow makeRow(std::string caption, std::string size) {
    ListRow row;
    row.caption = std::move(caption);
    row.subItems.push_back(std::move(size));
    return row;
}

// Counts the releases of the data attached to rows.
struct TrackedData : RowData {
    // The counter is kept by reference and is a local of the test, while the list belongs to the
    // fixture and is destroyed later. Data of this type therefore has to be released before the
    // test body ends, as the tests do by clearing, removing or taking it.
    explicit TrackedData(int& released) : released_(released) {}
    ~TrackedData() override { ++released_; }
    int& released_;
};

// Needs a first sub-item of plain digits: at() throws if there is none, and a text such as 1,024
// would be read as 1.
int sizeOf(const ListRow& row) {
    return std::stoi(row.subItems.at(0));
}

// A positive result puts the first row after the second: sizes 5 and 7 give 2, so 7 comes first.
// Equal sizes give 0, which leaves their order to the stable sort. The sizes sorted here are
// small, so the subtraction cannot overflow.
int bySizeDescending(const ListRow& first, const ListRow& second) {
    return sizeOf(second) - sizeOf(first);
}

class ReportListTest : public testing::Test {
protected:
    ReportListView list;

    void SetUp() override {
        list.setColumns({{QStringLiteral("Name"), 145, Qt::AlignLeft},
                         {QStringLiteral("Size"), 85, Qt::AlignRight}});
        list.resize(260, 300);
        list.show();
        // Lets the show and layout events run, so that row and header positions are valid when a
        // test works out where to click.
        QApplication::processEvents();
    }
    void addSizes(const std::vector<std::pair<std::string, std::string>>& rows) {
        std::vector<ListRow> made;
        for (const auto& [caption, size] : rows) {
            made.push_back(makeRow(caption, size));
        }
        list.addRows(std::move(made));
    }
    // Reads through the model and so gets the decoded text for display, whereas list.row gives the
    // stored bytes.
    QString shown(int row, int column) {
        return list.model()->data(list.model()->index(row, column)).toString();
    }
    std::vector<std::string> captions() {
        std::vector<std::string> all;
        for (int row = 0; row < list.rowCount(); ++row) {
            all.push_back(list.row(row).caption);
        }
        return all;
    }
    // The point is in viewport coordinates, so a row has to be scrolled into view before it can be
    // clicked there.
    QPoint centreOfRow(int row) { return list.visualRect(list.model()->index(row, 0)).center(); }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        // Sent to the viewport, not to the list, because an item view receives its mouse input
        // there.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, centreOfRow(row));
    }
};

TEST_F(ReportListTest, ShowsColumnsWithCaptionsWidthsAndAlignment) {
    QAbstractItemModel& model = *list.model();
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
    EXPECT_EQ(list.columnWidth(0), 145);
    EXPECT_EQ(list.columnWidth(1), 85);

    addSizes({{"a.txt", "1,024"}});
    const int alignment = model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt();
    // Tests the one flag, since the value may also hold a vertical alignment.
    EXPECT_TRUE(alignment & Qt::AlignRight);
    EXPECT_TRUE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);

    list.setColumnWidth(0, 200);
    EXPECT_EQ(list.columnWidth(0), 200);
    list.setColumnWidth(5, 10);  // no such column: ignored
    // A stretched last section would grow to fill the window and lose the width of 85 set for it.
    EXPECT_FALSE(list.header()->stretchLastSection());
}

TEST_F(ReportListTest, DecodesByteTextsOnlyForDisplay) {
    // The bytes c3 a9 are a valid UTF-8 letter, while fe cannot occur in UTF-8. On screen fe
    // becomes the replacement character U+FFFD, but the stored caption keeps its bytes, so it can
    // still name the same file.
    ListRow odd = makeRow(std::string("r\xc3\xa9sum\xc3\xa9\xfe.txt"), "3");
    // A second sub-item has no column in this two-column list; the row must accept it all the
    // same.
    odd.subItems.push_back("extra");
    list.addRow(std::move(odd));
    list.addRow(ListRow{"no sub-items", {}, nullptr});

    EXPECT_EQ(shown(0, 0), QStringLiteral("r\u00e9sum\u00e9\ufffd.txt"));
    EXPECT_EQ(list.row(0).caption, std::string("r\xc3\xa9sum\xc3\xa9\xfe.txt"));
    EXPECT_EQ(shown(1, 1), QString());  // a missing sub-item shows empty
    // Each stray continuation byte gets a replacement character of its own; the pair is not merged
    // into one.
    EXPECT_EQ(displayText(std::string("\x80\x80", 2)), QStringLiteral("\ufffd\ufffd"));
    // The expected text is split before the e because a hexadecimal escape takes in as many digits
    // as follow, and 9f followed by e would be read as 9fe.
    EXPECT_EQ(bytesOf(QStringLiteral("Gr\u00fc\u00dfe")),
              "Gr\xc3\xbc\xc3\x9f"
              "e");
}

TEST_F(ReportListTest, AddsAHundredThousandRowsInOneInsertion) {
    QSignalSpy inserts(list.model(), &QAbstractItemModel::rowsInserted);
    std::vector<ListRow> rows;
    for (int i = 0; i < 100'000; ++i) {
        rows.push_back(makeRow("file" + std::to_string(i), std::to_string(i % 977)));
    }
    list.addRows(std::move(rows));

    // One signal for the whole batch; inserting row by row would give 100,000 of them. Arguments 1
    // and 2 are the first and last new row, 0 and 99,999.
    ASSERT_EQ(inserts.count(), 1);
    EXPECT_EQ(inserts.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserts.at(0).at(2).toInt(), 99'999);
    ASSERT_EQ(list.rowCount(), 100'000);
    EXPECT_EQ(list.row(99'999).caption, "file99999");

    list.sortRows(bySizeDescending);
    for (int row = 1; row < list.rowCount(); ++row) {
        ASSERT_GE(sizeOf(list.row(row - 1)), sizeOf(list.row(row))) << row;
    }
    // The size is i % 977, so 976 first occurs at i = 976 and next at 976 + 977 = 1953. A stable
    // sort keeps these two in that order.
    EXPECT_EQ(list.row(0).caption, "file976");  // stable: the first of the size-976 rows
    EXPECT_EQ(list.row(1).caption, "file1953");
    // Rendering the viewport makes the list paint its sorted rows, which the checks above do not
    // do.
    list.viewport()->grab();
}

TEST_F(ReportListTest, SortsStablyAndKeepsSelectionAndFocusOnTheirRows) {
    // Watches the model's signals and indexes during the changes below and aborts at the first
    // inconsistency.
    QAbstractItemModelTester tester(list.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    addSizes({{"b", "5"}, {"a", "7"}, {"c", "5"}, {"d", "9"}, {"e", "5"}});
    // Has to come before the selections: in single mode, selecting d would take the selection from
    // c.
    list.setMultiSelection(true);
    list.setRowSelected(2, true);  // c
    list.setRowSelected(3, true);  // d
    list.setFocusedRow(4);         // e

    // Sizes 5, 7, 5, 9, 5 become 9, 7, 5, 5, 5, and b, c, e keep their order. Row d moves from 3
    // to 0, c from 2 to 3, and e stays at 4.
    list.sortRows(bySizeDescending);
    EXPECT_EQ(captions(), (std::vector<std::string>{"d", "a", "b", "c", "e"}));
    std::vector<std::string> selected;
    for (const int row : list.selectedRows()) {
        selected.push_back(list.row(row).caption);
    }
    // selectedRows goes by position and not by the order of selecting, so d comes before c.
    EXPECT_EQ(selected, (std::vector<std::string>{"d", "c"}));
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{0, 3}));
    EXPECT_EQ(list.row(list.focusedRow()).caption, "e");

    // The second sort starts from the result of the first, so selection and focus have to follow
    // their rows through two moves in a row.
    list.sortRows([](const ListRow& first, const ListRow& second) {
        return first.caption < second.caption ? -1 : first.caption > second.caption ? 1 : 0;
    });
    EXPECT_EQ(captions(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{2, 3}));
    EXPECT_EQ(list.focusedRow(), 4);
}

TEST_F(ReportListTest, ClearReleasesEveryRowAndNamesEachRemovedRow) {
    int released = 0;
    for (int i = 0; i < 3; ++i) {
        ListRow row = makeRow("row" + std::to_string(i), "1");
        row.data = std::make_unique<TrackedData>(released);
        list.addRow(std::move(row));
    }
    list.addRow(makeRow("without data", "2"));
    list.setRowSelected(1, true);
    // Clearing takes the selection from row 1, but rowChanged must stay silent, since the row it
    // would name no longer exists.
    QSignalSpy changes(&list, &ReportListView::rowChanged);
    std::vector<int> removed;
    std::vector<int> countsSeen;
    // The notices come after the list is already empty: each one sees a count of 0 and no
    // selection. The numbers are therefore the rows' old positions, 0 to 3, and cannot be used to
    // read a row.
    QObject::connect(&list, &ReportListView::rowRemoved, [&](int row) {
        removed.push_back(row);
        countsSeen.push_back(list.rowCount());
        EXPECT_TRUE(list.selectedRows().empty());
    });

    list.clear();
    EXPECT_EQ(removed, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(countsSeen, (std::vector<int>{0, 0, 0, 0}));
    // Three of the four rows had data attached, and the row without any is removed just the same.
    EXPECT_EQ(released, 3);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.focusedRow(), -1);
}

TEST_F(ReportListTest, RemovingARowReportsItOnceTheRowIsGone) {
    int released = 0;
    addSizes({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    list.listModel().row(1).data = std::make_unique<TrackedData>(released);
    list.setRowSelected(1, true);
    // Both values start as ones the checks below reject, so the test also fails if the notice does
    // not come.
    bool selectionLeftWhenNotified = true;
    int rowsLeftWhenNotified = -1;
    QObject::connect(&list, &ReportListView::rowRemoved, [&](int) {
        selectionLeftWhenNotified = !list.selectedRows().empty();
        rowsLeftWhenNotified = list.rowCount();
    });

    list.removeRow(1);
    // The notice comes after the removal: of three rows, two are left, and the selection that was
    // on the removed row has gone.
    EXPECT_EQ(rowsLeftWhenNotified, 2);
    EXPECT_FALSE(selectionLeftWhenNotified);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(captions(), (std::vector<std::string>{"a", "c"}));

    QSignalSpy removals(&list, &ReportListView::rowRemoved);
    // Row numbers outside the list are ignored without a notice.
    list.removeRow(7);  // no such row
    list.removeRow(-1);
    EXPECT_EQ(removals.count(), 0);
}

TEST_F(ReportListTest, RowDataCanBeTakenAndTextsReplaced) {
    int released = 0;
    list.addRow(makeRow("a", "1"));
    list.listModel().row(0).data = std::make_unique<TrackedData>(released);
    ASSERT_NE(list.rowData(0), nullptr);
    // Ownership passes to the caller and the row is left without data. The release happens at the
    // reset below, not when the data is taken.
    std::unique_ptr<RowData> taken = list.takeRowData(0);
    EXPECT_EQ(list.rowData(0), nullptr);
    taken.reset();
    EXPECT_EQ(released, 1);

    QSignalSpy changes(list.model(), &QAbstractItemModel::dataChanged);
    list.setRowTexts(0, "renamed", {"2"});
    EXPECT_EQ(shown(0, 0), QStringLiteral("renamed"));
    EXPECT_EQ(shown(0, 1), QStringLiteral("2"));
    // Caption and sub-item are replaced together and announced by one signal covering the row, not
    // one for each cell.
    EXPECT_EQ(changes.count(), 1);
}

// Both the row that loses the selection and the row that gains it are reported, the gaining one
// last. A listener that acts on the latest notice therefore ends up with the current row.
TEST_F(ReportListTest, AMoveOfTheSelectionEndsWithTheRowMovedTo) {
    addSizes({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    std::vector<int> changed;
    QObject::connect(&list, &ReportListView::rowChanged, [&](int row) { changed.push_back(row); });

    clickRow(0);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back(), 0);
    changed.clear();
    clickRow(2);
    EXPECT_EQ(changed.back(), 2);
    // Looks for row 0 anywhere in the list, because only the last notice has a fixed place.
    EXPECT_NE(std::find(changed.begin(), changed.end(), 0), changed.end());  // a lost it
    changed.clear();
    // The click left the list on row 2, so Up goes to row 1.
    QTest::keyClick(list.viewport(), Qt::Key_Up);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back(), 1);
    EXPECT_EQ(list.selectedRows(), std::vector<int>{1});
}

TEST_F(ReportListTest, SingleAndMultiSelection) {
    addSizes({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
    list.setRowSelected(0, true);
    list.setRowSelected(2, true);
    // In single mode the second call replaces the first selection.
    EXPECT_EQ(list.selectedRows(), std::vector<int>{2});

    // Changing the mode keeps row 2 selected. Row 0 is then added by call and row 3 by a click
    // with Control, which leaves the others selected and gives 0, 2, 3.
    list.setMultiSelection(true);
    list.setRowSelected(0, true);
    clickRow(3, Qt::ControlModifier);
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(list.isRowSelected(3));
    list.setRowSelected(2, false);
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{0, 3}));
    // A row number past the end counts as not selected and is no error.
    EXPECT_FALSE(list.isRowSelected(9));
}

TEST_F(ReportListTest, FocusMovesWithoutSelectingAndScrollsIntoView) {
    std::vector<ListRow> rows;
    for (int i = 0; i < 500; ++i) {
        rows.push_back(makeRow("row" + std::to_string(i), "1"));
    }
    list.addRows(std::move(rows));
    // Moving the focus does not select, so the focus can be restored without changing what the
    // user has chosen.
    list.setFocusedRow(450);
    EXPECT_EQ(list.focusedRow(), 450);
    EXPECT_TRUE(list.selectedRows().empty());
    list.scrollToRow(450);
    // Lets pending scroll and layout work finish before the row's position is read.
    QApplication::processEvents();
    EXPECT_TRUE(list.viewport()->rect().contains(centreOfRow(450)));
    list.setFocusedRow(-1);
    EXPECT_EQ(list.focusedRow(), -1);
}

TEST_F(ReportListTest, HeaderClicksNameTheColumnUnlessSwitchedOff) {
    addSizes({{"a", "1"}});
    QSignalSpy clicks(&list, &ReportListView::columnClicked);
    QHeaderView& header = *list.header();
    // Ten pixels into the second section, away from its edge, where a press would start a resize
    // instead of a click.
    const QPoint onSize(header.sectionViewportPosition(1) + 10, header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, onSize);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
    EXPECT_EQ(clicks.at(0).at(1).toString(), QStringLiteral("Size"));
    // The list reports the column but shows no sort mark by itself.
    EXPECT_FALSE(header.isSortIndicatorShown());

    list.setHeaderActionsEnabled(false);
    // The same click as before; the count staying at 1 shows that the switch stopped the signal.
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, onSize);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(list.row(0).caption, "a");
}

TEST_F(ReportListTest, ReportsDoubleClicksAndClicksAnywhere) {
    addSizes({{"a", "1"}, {"b", "2"}});
    QSignalSpy doubles(&list, &ReportListView::rowDoubleClicked);
    QSignalSpy clicks(&list, &ReportListView::listClicked);
    // A double click follows a first click on the same row.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOfRow(1));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centreOfRow(1));
    ASSERT_EQ(doubles.count(), 1);
    EXPECT_EQ(doubles.at(0).at(0).toInt(), 1);

    // The clicks on row 1 may have been counted already, so the check compares with the count at
    // this point.
    const int before = clicks.count();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      QPoint(20, list.viewport()->height() - 5));
    EXPECT_EQ(clicks.count(), before + 1);  // below the last row
}

TEST_F(ReportListTest, RepaintStaysOffAcrossNestedUpdates) {
    // The calls are counted: two begins and one end leave one open, so repainting is still off.
    // The second end turns it on. A further end must not take the count below zero, or the next
    // begin would not switch repainting off.
    list.beginUpdate();
    list.beginUpdate();
    list.endUpdate();
    EXPECT_FALSE(list.updatesEnabled());
    list.endUpdate();
    EXPECT_TRUE(list.updatesEnabled());
    list.endUpdate();  // unmatched: no effect
    EXPECT_TRUE(list.updatesEnabled());
    EXPECT_FALSE(list.isUpdating());
}

TEST_F(ReportListTest, SelectionShownUnfocusedOnlyWhenAsked) {
    // Read before any change, as the colour the inactive selection has to take on later.
    const QColor activeHighlight = list.palette().color(QPalette::Active, QPalette::Highlight);
    list.setSelectionShownUnfocused(false);
    // The selection is hidden by giving it the background colour while the window is inactive; the
    // rows themselves stay selected.
    EXPECT_EQ(list.palette().color(QPalette::Inactive, QPalette::Highlight),
              list.palette().color(QPalette::Inactive, QPalette::Base));
    list.setSelectionShownUnfocused(true);
    EXPECT_EQ(list.palette().color(QPalette::Inactive, QPalette::Highlight), activeHighlight);
}

// The rows of a block, as the long lists get them.
using BlockRows = std::vector<std::pair<std::string, std::vector<std::string>>>;

// addRow is given a braced list, whose length is fixed where it is written, so each number of
// sub-items needs a call of its own. The last branch passes two, which is the largest number the
// rows here have.
RowBlock blockOf(const BlockRows& rows) {
    RowBlock block;
    for (const auto& [caption, subItems] : rows) {
        switch (subItems.size()) {
            case 0:
                block.addRow(caption, {});
                break;
            case 1:
                block.addRow(caption, {subItems[0]});
                break;
            default:
                block.addRow(caption, {subItems[0], subItems[1]});
                break;
        }
    }
    return block;
}

// std::stoi takes a std::string, so the text is copied first. The row needs a first sub-item that
// starts with a number, or the conversion throws.
int sizeOfTexts(const RowTexts& row) {
    return std::stoi(std::string(row.subItem(0)));
}

TEST_F(ReportListTest, RowsOfABlockShowAndReadAsTheSameRowsAddedOneByOne) {
    // The rows cover one sub-item, more sub-items than columns, none, and one that is empty. The
    // last two look the same on screen but differ in subItemCount: 0 against 1.
    const BlockRows rows = {{"plain.txt", {"1,024"}},
                            {std::string("r\xc3\xa9sum\xc3\xa9\xfe.txt"), {"3", "extra"}},
                            {"no sub-items", {}},
                            {"", {""}},
                            {"last", {"7"}}};
    // The reference list gets the same texts as ListRow objects, and what it displays is the
    // expected result for the block rows.
    ReportListView oneByOne;
    oneByOne.setColumns(list.columns());
    for (const auto& [caption, subItems] : rows) {
        oneByOne.addRow({caption, subItems, nullptr});
    }
    // The block comes in two parts, as a listing's batches do.
    list.addRows(blockOf(BlockRows(rows.begin(), rows.begin() + 2)));
    // Rows 2 to 4 come from the second block, so row numbers have to run on across the border
    // between blocks.
    list.addRows(blockOf(BlockRows(rows.begin() + 2, rows.end())));

    ASSERT_EQ(list.rowCount(), static_cast<int>(rows.size()));
    for (int row = 0; row < list.rowCount(); ++row) {
        const auto& [caption, subItems] = rows[static_cast<std::size_t>(row)];
        // Column 2 lies past the two set columns; both lists must treat it alike, even for the row
        // with an extra sub-item.
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(shown(row, column),
                      oneByOne.model()->data(oneByOne.model()->index(row, column)).toString())
                << row << "," << column;
        }
        const RowTexts texts = list.rowTexts(row);
        EXPECT_EQ(texts.caption(), caption);
        ASSERT_EQ(texts.subItemCount(), subItems.size());
        for (std::size_t index = 0; index < subItems.size(); ++index) {
            EXPECT_EQ(texts.subItem(index), subItems[index]);
        }
        // One past the last sub-item gives an empty view and not an out-of-range read.
        EXPECT_EQ(texts.subItem(subItems.size()), std::string_view());
        EXPECT_EQ(list.rowData(row), nullptr);
        // The same row is now asked for as a ListRow and has to give the texts just read through
        // rowTexts.
        EXPECT_EQ(list.row(row).caption, caption);
        EXPECT_EQ(list.row(row).subItems, subItems);
    }

    // A row of the block takes data and new texts like any other row.
    EXPECT_EQ(list.takeRowData(4), nullptr);
    int released = 0;
    // A row that came from a block can be changed in place: it takes data, then new texts, and the
    // removal leaves exactly one release.
    list.listModel().row(4).data = std::make_unique<TrackedData>(released);
    list.setRowTexts(4, "renamed", {"8"});
    EXPECT_EQ(shown(4, 0), QStringLiteral("renamed"));
    EXPECT_EQ(list.rowTexts(4).subItem(0), "8");
    list.removeRow(4);
    EXPECT_EQ(released, 1);
}

TEST_F(ReportListTest, SortAndRemovalOnAHundredThousandBlockRowsKeepRowsSelectionAndFocus) {
    QAbstractItemModelTester tester(list.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    constexpr int kRows = 100'000;
    // Blocks of 60,000 and 40,000 rows make the sort mix rows from both.
    for (const auto& [first, end] : {std::pair{0, 60'000}, std::pair{60'000, kRows}}) {
        RowBlock block;
        for (int i = first; i < end; ++i) {
            block.addRow("file" + std::to_string(i), {std::to_string(i % 977)});
        }
        list.addRows(std::move(block));
    }
    ASSERT_EQ(list.rowCount(), kRows);
    list.setMultiSelection(true);
    // One selected row lies in each block, and the focused row is a third one, so the three can be
    // followed separately.
    list.setRowSelected(10, true);
    list.setRowSelected(kRows - 1, true);
    list.setFocusedRow(50'000);
    // Gives captions and not row numbers, because the rows move. Sorting them makes the result
    // independent of where the rows now stand.
    const auto selectedCaptions = [&] {
        std::vector<std::string> selected;
        for (const int row : list.selectedRows()) {
            selected.emplace_back(list.rowTexts(row).caption());
        }
        std::sort(selected.begin(), selected.end());
        return selected;
    };
    const auto focusedCaption = [&] { return list.rowTexts(list.focusedRow()).caption(); };

    // This comparator sees texts and not ListRow objects; it returns 0 for equal sizes, as
    // bySizeDescending does, so the same stable order is expected.
    list.sortRowsByTexts([](const RowTexts& first, const RowTexts& second) {
        return sizeOfTexts(second) - sizeOfTexts(first);
    });
    ASSERT_EQ(list.rowCount(), kRows);
    for (int row = 1; row < kRows; ++row) {
        ASSERT_GE(sizeOfTexts(list.rowTexts(row - 1)), sizeOfTexts(list.rowTexts(row))) << row;
    }
    EXPECT_EQ(list.rowTexts(0).caption(), "file976");  // stable: the first of the size-976 rows
    EXPECT_EQ(list.rowTexts(1).caption(), "file1953");
    EXPECT_EQ(selectedCaptions(), (std::vector<std::string>{"file10", "file99999"}));
    EXPECT_EQ(focusedCaption(), "file50000");
    EXPECT_EQ(shown(0, 1), QStringLiteral("976"));

    // A removal before the selected and focused rows moves them up by one; the removal of a
    // selected row leaves the other selected.
    std::vector<int> removed;
    QObject::connect(&list, &ReportListView::rowRemoved, [&](int row) { removed.push_back(row); });
    // Row 0 is file976, which is neither selected nor focused, so this removal should do no more
    // than shift the others.
    list.removeRow(0);
    // Looks the row up by caption, since its place after the sort and the first removal is not
    // obvious. The result of -1 is caught by the assertion before it is used.
    const int file10 = [&] {
        for (int row = 0; row < list.rowCount(); ++row) {
            if (list.rowTexts(row).caption() == "file10")
                return row;
        }
        return -1;
    }();
    ASSERT_GE(file10, 0);
    list.removeRow(file10);
    EXPECT_EQ(removed, (std::vector<int>{0, file10}));
    ASSERT_EQ(list.rowCount(), kRows - 2);
    EXPECT_EQ(list.rowTexts(0).caption(), "file1953");
    EXPECT_EQ(selectedCaptions(), (std::vector<std::string>{"file99999"}));
    EXPECT_EQ(focusedCaption(), "file50000");

    // A sort by ListRow makes rows of their own of the block's and keeps them in place too.
    list.sortRows([](const ListRow& first, const ListRow& second) {
        // Captions compare as bytes, so file0 and file1 come first, then file100, because file10
        // has been removed.
        return first.caption.compare(second.caption);
    });
    ASSERT_EQ(list.rowCount(), kRows - 2);
    for (int row = 1; row < list.rowCount(); ++row) {
        // Strictly less, because the captions are distinct; an equal pair would mean that a row
        // had been duplicated.
        ASSERT_LT(list.rowTexts(row - 1).caption(), list.rowTexts(row).caption()) << row;
    }
    EXPECT_EQ(list.row(0).caption, "file0");
    EXPECT_EQ(list.row(2).caption, "file100");  // file10 is gone
    EXPECT_EQ(selectedCaptions(), (std::vector<std::string>{"file99999"}));
    EXPECT_EQ(focusedCaption(), "file50000");
    list.viewport()->grab();
}

}  // namespace
}  // namespace vorlent::toolkit
