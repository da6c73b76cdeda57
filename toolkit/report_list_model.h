#pragma once
// The rows of a ReportListView as a Qt table model. Rows live in one vector; texts are
// decoded when a cell is shown, so a hundred thousand rows cost no decoding until seen.

#include <QAbstractTableModel>
#include <functional>
#include <vector>

#include "toolkit/list_row.h"

namespace vorlent::toolkit {

class ReportListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using RowComparison = std::function<int(const ListRow&, const ListRow&)>;

    explicit ReportListModel(QObject* parent = nullptr);

    void setColumns(std::vector<ListColumn> columns);
    const std::vector<ListColumn>& columns() const { return columns_; }

    void addRows(std::vector<ListRow> rows);
    void removeRow(int row);
    // Empties the model in one reset.
    void clear();
    // Stable sort; negative puts the first row before the second. Views keep their
    // selection and current row on the same rows.
    void sortRows(const RowComparison& compare);

    int count() const { return static_cast<int>(rows_.size()); }
    const ListRow& row(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    ListRow& row(int row) { return rows_.at(static_cast<std::size_t>(row)); }
    // Tells the views that a row's texts changed.
    void rowTextsChanged(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<ListColumn> columns_;
    std::vector<ListRow> rows_;
};

}  // namespace vorlent::toolkit
