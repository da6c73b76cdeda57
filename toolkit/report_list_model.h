#pragma once
// The rows of a ReportListView as a Qt table model. Rows come in two kinds: rows of a block
// (texts end to end in one buffer, no data), added a block at a time, and rows of their own
// (ListRow, with data), kept one by one. The shown order is a vector of places, so sorting and
// removing move small entries only; texts are decoded when a cell is shown, so a hundred
// thousand rows cost no decoding until seen.

#include <QAbstractTableModel>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/list_row.h"
#include "toolkit/row_block.h"

namespace vorlent::toolkit {

class ReportListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using RowComparison = std::function<int(const ListRow&, const ListRow&)>;
    using RowTextComparison = std::function<int(const RowTexts&, const RowTexts&)>;

    explicit ReportListModel(QObject* parent = nullptr);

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

    int count() const { return static_cast<int>(places_.size()); }
    // The row as a ListRow; a row of the block becomes a row of its own on the first call.
    // References stay valid while the row stays in the model.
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

private:
    // Where a shown row is held: the index of a block row or of a row of its own.
    struct Place {
        std::uint32_t index;
        bool own;
    };

    const Place& placeOf(int row) const { return places_.at(static_cast<std::size_t>(row)); }
    ListRow& ownRow(int row) const;
    void reorder(const std::vector<int>& order);

    std::vector<ListColumn> columns_;
    // In the shown order; a row of the block turns into a row of its own when asked for as a
    // ListRow, even through a const model.
    mutable std::vector<Place> places_;
    RowBlock block_;
    // Rows of their own; a deque, so that making one keeps references to the others. A removed
    // row leaves an empty ListRow behind, its data released.
    mutable std::deque<ListRow> ownRows_;
};

}  // namespace vorlent::toolkit
