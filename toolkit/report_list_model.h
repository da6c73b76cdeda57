#pragma once
// The rows of a ReportListView as a Qt table model. Rows come in two kinds: rows of a block
// (texts end to end in one buffer, no data), added a block at a time, and rows of their own
// (ListRow, with data), kept one by one. The shown order is a vector of places, so sorting and
// removing move small entries only; texts are decoded when a cell is shown, so a hundred
// thousand rows cost no decoding until seen. A long list is sorted on a thread of its own
// (RowSort) and takes its new order in one layout change when the order is ready.

#include <QAbstractTableModel>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/threads/thread_starter.h"
#include "toolkit/list_row.h"
#include "toolkit/row_block.h"
#include "toolkit/row_sort.h"

namespace vorlent::toolkit {

class ReportListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using RowComparison = std::function<int(const ListRow&, const ListRow&)>;
    using RowTextComparison = std::function<int(const RowTexts&, const RowTexts&)>;

    // Lists of up to this many rows are sorted at once on the window thread: a few
    // milliseconds, less than starting a thread and waiting for its answer costs.
    static constexpr int kRowsSortedAtOnce = 10'000;

    explicit ReportListModel(QObject* parent = nullptr);
    // Stops a sort under way and waits for its thread.
    ~ReportListModel() override;

    void setColumns(std::vector<ListColumn> columns);
    const std::vector<ListColumn>& columns() const { return columns_; }

    void addRows(std::vector<ListRow> rows);
    // Appends the block's rows in one insertion.
    void addRows(RowBlock rows);
    void removeRow(int row);
    // Empties the model in one reset.
    void clear();
    // Stable sort; negative puts the first row before the second. Views keep their
    // selection and current row on the same rows. Rows of the block become rows of their own.
    void sortRows(const RowComparison& compare);
    // The same, reading the rows where they are: no row is made anew.
    void sortRowsByTexts(const RowTextComparison& compare);
    // The same sort without holding up the window thread: a list of more than
    // kRowsSortedAtOnce rows is sorted on a thread of its own (started through the model's
    // thread starter; without a thread, at once) and keeps its order until the new one is
    // ready, then takes it in one layout change with the selection and current row on the
    // same rows. rowsSorted tells of the end. Any change to the rows meanwhile (rows added or
    // removed, a row made a row of its own) stops that sort, which starts again over the rows
    // as they then are at the window thread's next turn; a later sort replaces it, and
    // clear ends it. The comparison is called on the sorting thread.
    void sortRowsByTextsAway(RowTextComparison compare);
    // Whether a sort of sortRowsByTextsAway has yet to end.
    bool isSorting() const { return static_cast<bool>(sortCompare_); }
    // Where the threads of the sorts come from; the system's threads by default. The starter
    // must outlive the model.
    void setThreadStarter(ThreadStarter& threads) { threads_ = &threads; }

    int count() const { return static_cast<int>(places_.size()); }
    // The row as a ListRow; a row of the block becomes a row of its own on the first call.
    // References stay valid while the row stays in the model. The row may be changed through
    // the reference that the non-const form gives, so that one always counts as a change.
    const ListRow& row(int row) const;
    ListRow& row(int row);
    RowTexts rowTexts(int row) const;
    // The row's data, nullptr when it has none; a row of the block never has any.
    RowData* rowData(int row) const;
    // Tells the views that a row's texts changed.
    void rowTextsChanged(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A sort of sortRowsByTextsAway began or ended (finished, or ended by clear).
    void sortingChanged(bool sorting);
    // The rows stand in the order of the last sortRowsByTextsAway.
    void rowsSorted();

private:
    // Where a shown row is held: the index of a block row or of a row of its own.
    struct Place {
        std::uint32_t index;
        bool own;
    };

    const Place& placeOf(int row) const { return places_.at(static_cast<std::size_t>(row)); }
    ListRow& ownRow(int row) const;
    void reorder(const std::vector<int>& order);
    void startSort();
    // Before any change to the rows: a sort under way stops and is due again at the next turn.
    void holdSort() const;
    void restartSort();
    void sortFinished(std::uint64_t number);
    // A sort by other means supersedes the one under way.
    void dropSort();

    std::vector<ListColumn> columns_;
    // In the shown order; a row of the block turns into a row of its own when asked for as a
    // ListRow, even through a const model.
    mutable std::vector<Place> places_;
    RowBlock block_;
    // Rows of their own; a deque, so that making one keeps references to the others. A removed
    // row leaves an empty ListRow behind, its data released.
    mutable std::deque<ListRow> ownRows_;

    ThreadStarter* threads_;
    // The comparison of the sort yet to end; empty when none is due.
    RowTextComparison sortCompare_;
    // The sort under way, if any; stopped by holdSort, even through a const model.
    mutable std::unique_ptr<RowSort> sort_;
    // Numbers the sorts, so that the answer of one stopped or replaced is ignored.
    mutable std::uint64_t sortNumber_ = 0;
    mutable bool restartDue_ = false;
};

}  // namespace vorlent::toolkit
