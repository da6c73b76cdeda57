#include "toolkit/report_list_model.h"

#include <algorithm>
#include <numeric>

#include "toolkit/text.h"

namespace vorlent::toolkit {

ReportListModel::ReportListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ReportListModel::setColumns(std::vector<ListColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

void ReportListModel::addRows(std::vector<ListRow> rows) {
    if (rows.empty()) {
        return;
    }
    const int first = count();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    rows_.reserve(rows_.size() + rows.size());
    std::move(rows.begin(), rows.end(), std::back_inserter(rows_));
    endInsertRows();
}

void ReportListModel::removeRow(int row) {
    if (row < 0 || row >= count()) {
        return;
    }
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void ReportListModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void ReportListModel::sortRows(const RowComparison& compare) {
    if (rows_.size() < 2) {
        return;
    }
    // Sort positions rather than rows, so that the old-to-new map for the views' persistent
    // indexes (selection, current row) comes for free.
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int first, int second) {
        return compare(rows_[static_cast<std::size_t>(first)],
                       rows_[static_cast<std::size_t>(second)]) < 0;
    });

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(rows_.size());
    std::vector<ListRow> sorted;
    sorted.reserve(rows_.size());
    for (std::size_t position = 0; position < order.size(); ++position) {
        newRowOf[static_cast<std::size_t>(order[position])] = static_cast<int>(position);
        sorted.push_back(std::move(rows_[static_cast<std::size_t>(order[position])]));
    }
    rows_ = std::move(sorted);

    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        after.append(index.isValid() ? createIndex(newRowOf[static_cast<std::size_t>(index.row())],
                                                   index.column())
                                     : QModelIndex{});
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ReportListModel::rowTextsChanged(int row) {
    if (row < 0 || row >= count()) {
        return;
    }
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)), {Qt::DisplayRole});
}

int ReportListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int ReportListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count() || index.column() >= columnCount()) {
        return {};
    }
    const auto column = static_cast<std::size_t>(index.column());
    switch (role) {
        case Qt::DisplayRole: {
            const ListRow& shown = rows_[static_cast<std::size_t>(index.row())];
            if (column == 0) {
                return displayText(shown.caption);
            }
            return column <= shown.subItems.size() ? displayText(shown.subItems[column - 1])
                                                   : QString();
        }
        case Qt::TextAlignmentRole:
            return (columns_[column].alignment | Qt::AlignVCenter).toInt();
        default:
            return {};
    }
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return {};
    }
    const ListColumn& column = columns_[static_cast<std::size_t>(section)];
    switch (role) {
        case Qt::DisplayRole:
            return column.caption;
        case Qt::TextAlignmentRole:
            return (column.alignment | Qt::AlignVCenter).toInt();
        default:
            return {};
    }
}

Qt::ItemFlags ReportListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace vorlent::toolkit
