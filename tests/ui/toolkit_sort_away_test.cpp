// The sort of a long list on a thread of its own: the same order as the sort at once, the
// selection and focus kept on their rows, the list unchanged until the order is ready, and a
// change to the rows, a clear or a second sort while it runs.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/gate.h"
#include "tests/support/refusing_starter.h"
#include "toolkit/report_list_view.h"
#include "toolkit/row_block.h"

namespace vorlent::toolkit {
namespace {

constexpr int kLongList = ReportListModel::kRowsSortedAtOnce + 5'000;

int sizeOf(const RowTexts& row) {
    return std::stoi(std::string(row.subItem(0)));
}

// Largest first; equal sizes keep their order.
int bySizeDescending(const RowTexts& first, const RowTexts& second) {
    return sizeOf(second) - sizeOf(first);
}

int bySizeAscending(const RowTexts& first, const RowTexts& second) {
    return sizeOf(first) - sizeOf(second);
}

RowBlock rowsOfSizes(int first, int end) {
    RowBlock block;
    for (int row = first; row < end; ++row)
        block.addRow("file" + std::to_string(row), {std::to_string((row * 7919) % 1009)});
    return block;
}

// A comparison that holds the sorting thread at its first call until the test lets it go.
class HeldComparison {
public:
    ReportListModel::RowTextComparison comparison(ReportListModel::RowTextComparison inner) {
        return [this, inner = std::move(inner)](const RowTexts& first, const RowTexts& second) {
            if (!held_.exchange(true))
                gate_.arriveAndWait();
            return inner(first, second);
        };
    }
    testsupport::Gate& gate() { return gate_; }

private:
    std::atomic<bool> held_{false};
    testsupport::Gate gate_;
};

class SortAwayTest : public testing::Test {
protected:
    ReportListView list;
    QAbstractItemModelTester tester{list.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal};

    void SetUp() override {
        list.setColumns({{QStringLiteral("Name"), 145, Qt::AlignLeft},
                         {QStringLiteral("Size"), 85, Qt::AlignRight}});
        list.setMultiSelection(true);
        list.resize(260, 300);
        list.show();
        QApplication::processEvents();
    }
    std::vector<std::string> captions(const ReportListView& of) const {
        std::vector<std::string> all;
        for (int row = 0; row < of.rowCount(); ++row)
            all.emplace_back(of.rowTexts(row).caption());
        return all;
    }
    // The captions the rows would stand in, sorted at once from the list's present order.
    std::vector<std::string> sortedAtOnce(const ReportListModel::RowTextComparison& compare) {
        ReportListView other;
        other.setColumns(list.columns());
        RowBlock copy;
        for (int row = 0; row < list.rowCount(); ++row) {
            const RowTexts texts = list.rowTexts(row);
            copy.addRow(texts.caption(), {texts.subItem(0)});
        }
        other.addRows(std::move(copy));
        other.sortRowsByTexts(compare);
        return captions(other);
    }
    // The bound only keeps a failing test from hanging; a sanitizer build sorts slowly.
    [[nodiscard]] bool waitForSortEnd() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (list.isSorting() && std::chrono::steady_clock::now() < until) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return !list.isSorting();
    }
};

TEST_F(SortAwayTest, ALongListTakesTheOrderOfTheSortAtOnceAndKeepsSelectionAndFocus) {
    list.addRows(rowsOfSizes(0, kLongList));
    list.setRowSelected(10, true);
    list.setRowSelected(kLongList - 1, true);
    list.setFocusedRow(3'000);
    const std::vector<std::string> before = captions(list);
    const std::vector<std::string> expected = sortedAtOnce(bySizeDescending);
    QSignalSpy sorted(&list, &ReportListView::rowsSorted);

    list.sortRowsByTextsAway(bySizeDescending);
    // The rows keep their order, and the list shows it is busy, until the order is ready.
    EXPECT_TRUE(list.isSorting());
    EXPECT_EQ(captions(list), before);
    EXPECT_EQ(list.viewport()->cursor().shape(), Qt::BusyCursor);
    // The user may move the selection meanwhile; it stays on the rows chosen.
    list.setRowSelected(20, true);

    ASSERT_TRUE(waitForSortEnd());
    EXPECT_EQ(sorted.count(), 1);
    EXPECT_EQ(captions(list), expected);
    std::vector<std::string> selected;
    for (const int row : list.selectedRows())
        selected.emplace_back(list.rowTexts(row).caption());
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::string>{"file10", "file14999", "file20"}));
    EXPECT_EQ(list.rowTexts(list.focusedRow()).caption(), "file3000");
    EXPECT_NE(list.viewport()->cursor().shape(), Qt::BusyCursor);
}

TEST_F(SortAwayTest, AShortListAndAListWithoutAThreadAreSortedAsWell) {
    // A short list is sorted before the call returns; without a thread the long one is sorted
    // on the window thread, and either way the order is that of the sort at once.
    for (const int rows : {ReportListModel::kRowsSortedAtOnce, kLongList}) {
        RefusingStarter noThreads(0);
        list.clear();
        list.listModel().setThreadStarter(noThreads);
        list.addRows(rowsOfSizes(0, rows));
        const std::vector<std::string> expected = sortedAtOnce(bySizeAscending);
        QSignalSpy sorted(&list, &ReportListView::rowsSorted);
        list.sortRowsByTextsAway(bySizeAscending);
        if (rows <= ReportListModel::kRowsSortedAtOnce) {
            EXPECT_FALSE(list.isSorting()) << rows;
        }
        ASSERT_TRUE(waitForSortEnd()) << rows;
        EXPECT_EQ(sorted.count(), 1) << rows;
        EXPECT_EQ(captions(list), expected) << rows;
        EXPECT_EQ(noThreads.refusals(), rows <= ReportListModel::kRowsSortedAtOnce ? 0 : 1);
        list.listModel().setThreadStarter(systemThreads());
    }
}

TEST_F(SortAwayTest, RowsAddedOrRemovedDuringTheSortAreSortedWithTheOthers) {
    struct Case {
        const char* change;
        std::function<void(ReportListView&)> apply;
    };
    const std::vector<Case> cases{
        {"rows added",
         [](ReportListView& of) { of.addRows(rowsOfSizes(kLongList, kLongList + 300)); }},
        {"a row removed", [](ReportListView& of) { of.removeRow(0); }},
        {"a row of the block made a row of its own",
         [](ReportListView& of) { static_cast<void>(of.row(9)); }},
        {"the texts of a row of its own replaced",
         [](ReportListView& of) { of.setRowTexts(5, "renamed", {"2000"}); }},
    };
    for (const Case& change : cases) {
        list.clear();
        list.addRows(rowsOfSizes(0, kLongList));
        static_cast<void>(list.listModel().row(5));  // a row of its own from the start
        HeldComparison held;
        QSignalSpy sorted(&list, &ReportListView::rowsSorted);
        list.sortRowsByTextsAway(held.comparison(bySizeDescending));
        ASSERT_TRUE(held.gate().waitForArrival()) << change.change;
        held.gate().release();
        change.apply(list);

        ASSERT_TRUE(waitForSortEnd()) << change.change;
        EXPECT_EQ(sorted.count(), 1) << change.change;
        EXPECT_EQ(captions(list), sortedAtOnce(bySizeDescending)) << change.change;
    }
    EXPECT_EQ(list.rowTexts(0).caption(), "renamed");
}

TEST_F(SortAwayTest, AClearDuringTheSortEndsItAndNoOrderReachesTheNewRows) {
    list.addRows(rowsOfSizes(0, kLongList));
    HeldComparison held;
    QSignalSpy sorted(&list, &ReportListView::rowsSorted);
    QSignalSpy sorting(&list.listModel(), &ReportListModel::sortingChanged);
    list.sortRowsByTextsAway(held.comparison(bySizeDescending));
    ASSERT_TRUE(held.gate().waitForArrival());
    held.gate().release();
    // A new scan empties the list and fills it again before the window thread's next turn.
    list.clear();
    EXPECT_FALSE(list.isSorting());
    list.addRows(rowsOfSizes(0, kLongList));
    const std::vector<std::string> added = captions(list);

    for (int turn = 0; turn < 50; ++turn)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    EXPECT_EQ(sorted.count(), 0);
    EXPECT_EQ(captions(list), added);
    ASSERT_EQ(sorting.count(), 2);
    EXPECT_EQ(sorting.at(1).at(0).toBool(), false);
    EXPECT_NE(list.viewport()->cursor().shape(), Qt::BusyCursor);
}

TEST_F(SortAwayTest, ASecondSortReplacesTheOneUnderWay) {
    list.addRows(rowsOfSizes(0, kLongList));
    const std::vector<std::string> expected = sortedAtOnce(bySizeAscending);
    HeldComparison held;
    QSignalSpy sorted(&list, &ReportListView::rowsSorted);
    list.sortRowsByTextsAway(held.comparison(bySizeDescending));
    ASSERT_TRUE(held.gate().waitForArrival());
    held.gate().release();
    list.sortRowsByTextsAway(bySizeAscending);

    ASSERT_TRUE(waitForSortEnd());
    EXPECT_EQ(sorted.count(), 1);
    EXPECT_EQ(captions(list), expected);
    // A sort at once replaces one under way as well.
    list.sortRowsByTextsAway(bySizeDescending);
    list.sortRowsByTexts(bySizeAscending);
    EXPECT_FALSE(list.isSorting());
    for (int turn = 0; turn < 50; ++turn)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    EXPECT_EQ(captions(list), expected);
}

TEST_F(SortAwayTest, AListGoneDuringItsSortStopsTheSort) {
    auto gone = std::make_unique<ReportListView>();
    gone->setColumns(list.columns());
    gone->addRows(rowsOfSizes(0, kLongList));
    HeldComparison held;
    gone->sortRowsByTextsAway(held.comparison(bySizeDescending));
    ASSERT_TRUE(held.gate().waitForArrival());
    held.gate().release();
    gone.reset();
    // Nothing of the sort reaches a list that is no more: its answer, if it came, is dropped.
    for (int turn = 0; turn < 50; ++turn)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    EXPECT_EQ(list.rowCount(), 0);
}

}  // namespace
}  // namespace vorlent::toolkit
