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
#include <vector>

#include "toolkit/report_list_view.h"
#include "toolkit/text.h"

namespace vorlent::toolkit {
namespace {

ListRow makeRow(std::string caption, std::string size) {
    ListRow row;
    row.caption = std::move(caption);
    row.subItems.push_back(std::move(size));
    return row;
}

// Counts the releases of the data attached to rows.
struct TrackedData : RowData {
    explicit TrackedData(int& released) : released_(released) {}
    ~TrackedData() override { ++released_; }
    int& released_;
};

int sizeOf(const ListRow& row) {
    return std::stoi(row.subItems.at(0));
}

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
        QApplication::processEvents();
    }
    void addSizes(const std::vector<std::pair<std::string, std::string>>& rows) {
        std::vector<ListRow> made;
        for (const auto& [caption, size] : rows) {
            made.push_back(makeRow(caption, size));
        }
        list.addRows(std::move(made));
    }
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
    QPoint centreOfRow(int row) { return list.visualRect(list.model()->index(row, 0)).center(); }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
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
    EXPECT_TRUE(alignment & Qt::AlignRight);
    EXPECT_TRUE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);

    list.setColumnWidth(0, 200);
    EXPECT_EQ(list.columnWidth(0), 200);
    list.setColumnWidth(5, 10);  // no such column: ignored
    EXPECT_FALSE(list.header()->stretchLastSection());
}

TEST_F(ReportListTest, DecodesByteTextsOnlyForDisplay) {
    ListRow odd = makeRow(std::string("r\xc3\xa9sum\xc3\xa9\xfe.txt"), "3");
    odd.subItems.push_back("extra");
    list.addRow(std::move(odd));
    list.addRow(ListRow{"no sub-items", {}, nullptr});

    EXPECT_EQ(shown(0, 0), QStringLiteral("r\u00e9sum\u00e9\ufffd.txt"));
    EXPECT_EQ(list.row(0).caption, std::string("r\xc3\xa9sum\xc3\xa9\xfe.txt"));
    EXPECT_EQ(shown(1, 1), QString());  // a missing sub-item shows empty
    EXPECT_EQ(displayText(std::string("\x80\x80", 2)), QStringLiteral("\ufffd\ufffd"));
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

    ASSERT_EQ(inserts.count(), 1);
    EXPECT_EQ(inserts.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserts.at(0).at(2).toInt(), 99'999);
    ASSERT_EQ(list.rowCount(), 100'000);
    EXPECT_EQ(list.row(99'999).caption, "file99999");

    list.sortRows(bySizeDescending);
    for (int row = 1; row < list.rowCount(); ++row) {
        ASSERT_GE(sizeOf(list.row(row - 1)), sizeOf(list.row(row))) << row;
    }
    EXPECT_EQ(list.row(0).caption, "file976");  // stable: the first of the size-976 rows
    EXPECT_EQ(list.row(1).caption, "file1953");
    list.viewport()->grab();
}

TEST_F(ReportListTest, SortsStablyAndKeepsSelectionAndFocusOnTheirRows) {
    QAbstractItemModelTester tester(list.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    addSizes({{"b", "5"}, {"a", "7"}, {"c", "5"}, {"d", "9"}, {"e", "5"}});
    list.setMultiSelection(true);
    list.setRowSelected(2, true);  // c
    list.setRowSelected(3, true);  // d
    list.setFocusedRow(4);         // e

    list.sortRows(bySizeDescending);
    EXPECT_EQ(captions(), (std::vector<std::string>{"d", "a", "b", "c", "e"}));
    std::vector<std::string> selected;
    for (const int row : list.selectedRows()) {
        selected.push_back(list.row(row).caption);
    }
    EXPECT_EQ(selected, (std::vector<std::string>{"d", "c"}));
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{0, 3}));
    EXPECT_EQ(list.row(list.focusedRow()).caption, "e");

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
    QSignalSpy changes(&list, &ReportListView::rowChanged);
    std::vector<int> removed;
    std::vector<int> countsSeen;
    QObject::connect(&list, &ReportListView::rowRemoved, [&](int row) {
        removed.push_back(row);
        countsSeen.push_back(list.rowCount());
        EXPECT_TRUE(list.selectedRows().empty());
    });

    list.clear();
    EXPECT_EQ(removed, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(countsSeen, (std::vector<int>{0, 0, 0, 0}));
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
    bool selectionLeftWhenNotified = true;
    int rowsLeftWhenNotified = -1;
    QObject::connect(&list, &ReportListView::rowRemoved, [&](int) {
        selectionLeftWhenNotified = !list.selectedRows().empty();
        rowsLeftWhenNotified = list.rowCount();
    });

    list.removeRow(1);
    EXPECT_EQ(rowsLeftWhenNotified, 2);
    EXPECT_FALSE(selectionLeftWhenNotified);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(captions(), (std::vector<std::string>{"a", "c"}));

    QSignalSpy removals(&list, &ReportListView::rowRemoved);
    list.removeRow(7);  // no such row
    list.removeRow(-1);
    EXPECT_EQ(removals.count(), 0);
}

TEST_F(ReportListTest, RowDataCanBeTakenAndTextsReplaced) {
    int released = 0;
    list.addRow(makeRow("a", "1"));
    list.listModel().row(0).data = std::make_unique<TrackedData>(released);
    ASSERT_NE(list.rowData(0), nullptr);
    std::unique_ptr<RowData> taken = list.takeRowData(0);
    EXPECT_EQ(list.rowData(0), nullptr);
    taken.reset();
    EXPECT_EQ(released, 1);

    QSignalSpy changes(list.model(), &QAbstractItemModel::dataChanged);
    list.setRowTexts(0, "renamed", {"2"});
    EXPECT_EQ(shown(0, 0), QStringLiteral("renamed"));
    EXPECT_EQ(shown(0, 1), QStringLiteral("2"));
    EXPECT_EQ(changes.count(), 1);
}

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
    EXPECT_NE(std::find(changed.begin(), changed.end(), 0), changed.end());  // a lost it
    changed.clear();
    QTest::keyClick(list.viewport(), Qt::Key_Up);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back(), 1);
    EXPECT_EQ(list.selectedRows(), std::vector<int>{1});
}

TEST_F(ReportListTest, SingleAndMultiSelection) {
    addSizes({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
    list.setRowSelected(0, true);
    list.setRowSelected(2, true);
    EXPECT_EQ(list.selectedRows(), std::vector<int>{2});

    list.setMultiSelection(true);
    list.setRowSelected(0, true);
    clickRow(3, Qt::ControlModifier);
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(list.isRowSelected(3));
    list.setRowSelected(2, false);
    EXPECT_EQ(list.selectedRows(), (std::vector<int>{0, 3}));
    EXPECT_FALSE(list.isRowSelected(9));
}

TEST_F(ReportListTest, FocusMovesWithoutSelectingAndScrollsIntoView) {
    std::vector<ListRow> rows;
    for (int i = 0; i < 500; ++i) {
        rows.push_back(makeRow("row" + std::to_string(i), "1"));
    }
    list.addRows(std::move(rows));
    list.setFocusedRow(450);
    EXPECT_EQ(list.focusedRow(), 450);
    EXPECT_TRUE(list.selectedRows().empty());
    list.scrollToRow(450);
    QApplication::processEvents();
    EXPECT_TRUE(list.viewport()->rect().contains(centreOfRow(450)));
    list.setFocusedRow(-1);
    EXPECT_EQ(list.focusedRow(), -1);
}

TEST_F(ReportListTest, HeaderClicksNameTheColumnUnlessSwitchedOff) {
    addSizes({{"a", "1"}});
    QSignalSpy clicks(&list, &ReportListView::columnClicked);
    QHeaderView& header = *list.header();
    const QPoint onSize(header.sectionViewportPosition(1) + 10, header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, onSize);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
    EXPECT_EQ(clicks.at(0).at(1).toString(), QStringLiteral("Size"));
    EXPECT_FALSE(header.isSortIndicatorShown());

    list.setHeaderActionsEnabled(false);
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

    const int before = clicks.count();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      QPoint(20, list.viewport()->height() - 5));
    EXPECT_EQ(clicks.count(), before + 1);  // below the last row
}

TEST_F(ReportListTest, RepaintStaysOffAcrossNestedUpdates) {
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
    const QColor activeHighlight = list.palette().color(QPalette::Active, QPalette::Highlight);
    list.setSelectionShownUnfocused(false);
    EXPECT_EQ(list.palette().color(QPalette::Inactive, QPalette::Highlight),
              list.palette().color(QPalette::Inactive, QPalette::Base));
    list.setSelectionShownUnfocused(true);
    EXPECT_EQ(list.palette().color(QPalette::Inactive, QPalette::Highlight), activeHighlight);
}

}  // namespace
}  // namespace vorlent::toolkit
