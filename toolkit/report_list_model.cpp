#include "toolkit/report_list_model.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "toolkit/text.h"

namespace vorlent::toolkit {

ReportListModel::ReportListModel(QObject* parent)
    : QAbstractTableModel(parent), threads_(&systemThreads()) {}

ReportListModel::~ReportListModel() = default;

// The rows stay, but the reset makes attached views drop their selection and current row.
void ReportListModel::setColumns(std::vector<ListColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

void ReportListModel::addRows(std::vector<ListRow> rows) {
    if (rows.empty()) {
        return;
    }
    holdSort();
    const int first = count();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    for (ListRow& row : rows) {
        places_.push_back({static_cast<std::uint32_t>(ownRows_.size()), true});
        ownRows_.push_back(std::move(row));
    }
    endInsertRows();
}

void ReportListModel::addRows(RowBlock rows) {
    if (rows.empty()) {
        return;
    }
    holdSort();
    const int first = count();
    const std::size_t firstBlockRow = block_.size();
    const std::size_t added = rows.size();
    beginInsertRows({}, first, first + static_cast<int>(added) - 1);
    block_.append(std::move(rows));
    for (std::size_t row = firstBlockRow; row < firstBlockRow + added; ++row) {
        places_.push_back({static_cast<std::uint32_t>(row), false});
    }
    endInsertRows();
}

void ReportListModel::removeRow(int row) {
    if (row < 0 || row >= count()) {
        return;
    }
    holdSort();
    beginRemoveRows({}, row, row);
    const Place gone = placeOf(row);
    places_.erase(places_.begin() + row);
    if (gone.own) {
        ownRows_[gone.index] = ListRow();  // releases its data now
    }
    endRemoveRows();
}

void ReportListModel::clear() {
    const bool wasSorting = isSorting();
    sort_.reset();
    sortCompare_ = {};
    ++sortNumber_;
    beginResetModel();
    places_.clear();
    ownRows_.clear();
    block_ = RowBlock();
    endResetModel();
    if (wasSorting)
        emit sortingChanged(false);
}

ListRow& ReportListModel::ownRow(int row) const {
    Place& place = places_.at(static_cast<std::size_t>(row));
    if (!place.own) {
        holdSort();
        const std::size_t blockRow = place.index;
        ListRow made;
        made.caption = block_.caption(blockRow);
        const std::size_t subItems = block_.subItemCount(blockRow);
        made.subItems.reserve(subItems);
        for (std::size_t index = 0; index < subItems; ++index) {
            made.subItems.emplace_back(block_.subItem(blockRow, index));
        }
        place = {static_cast<std::uint32_t>(ownRows_.size()), true};
        ownRows_.push_back(std::move(made));
    }
    return ownRows_[place.index];
}

const ListRow& ReportListModel::row(int row) const {
    return ownRow(row);
}

ListRow& ReportListModel::row(int row) {
    // The caller may change the row through the reference.
    holdSort();
    return ownRow(row);
}

RowTexts ReportListModel::rowTexts(int row) const {
    const Place& place = placeOf(row);
    return place.own ? RowTexts(ownRows_[place.index]) : block_.texts(place.index);
}

// Looks the data up without converting the row, so asking a block row costs no copy.
RowData* ReportListModel::rowData(int row) const {
    const Place& place = placeOf(row);
    return place.own ? ownRows_[place.index].data.get() : nullptr;
}

void ReportListModel::sortRows(const RowComparison& compare) {
    dropSort();
    if (places_.size() < 2) {
        return;
    }
    for (int row = 0; row < count(); ++row) {
        ownRow(row);
    }
    std::vector<int> order(places_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int first, int second) {
        return compare(ownRows_[placeOf(first).index], ownRows_[placeOf(second).index]) < 0;
    });
    reorder(order);
}

void ReportListModel::sortRowsByTexts(const RowTextComparison& compare) {
    dropSort();
    if (places_.size() < 2) {
        return;
    }
    // Sort positions with the texts beside them rather than rows, so that the old-to-new map
    // for the views' persistent indexes (selection, current row) comes for free and a
    // comparison finds its texts at once.
    struct Entry {
        RowTexts texts;
        int row;
    };
    std::vector<Entry> entries;
    entries.reserve(places_.size());
    for (int row = 0; row < count(); ++row) {
        entries.push_back({rowTexts(row), row});
    }
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& first, const Entry& second) {
        return compare(first.texts, second.texts) < 0;
    });
    std::vector<int> order;
    order.reserve(entries.size());
    for (const Entry& entry : entries) {
        order.push_back(entry.row);
    }
    reorder(order);
}

void ReportListModel::sortRowsByTextsAway(RowTextComparison compare) {
    const bool wasSorting = isSorting();
    sort_.reset();
    ++sortNumber_;
    sortCompare_ = std::move(compare);
    if (!wasSorting)
        emit sortingChanged(true);
    startSort();
}

void ReportListModel::startSort() {
    if (count() <= kRowsSortedAtOnce) {
        const RowTextComparison compare = std::exchange(sortCompare_, {});
        sortRowsByTexts(compare);
        emit sortingChanged(false);
        emit rowsSorted();
        return;
    }
    const std::uint64_t number = ++sortNumber_;
    // Posted to the window thread; a model gone by then takes no call.
    auto finished = [this, number] {
        QMetaObject::invokeMethod(
            this, [this, number] { sortFinished(number); }, Qt::QueuedConnection);
    };
    sort_ = std::make_unique<RowSort>(
        static_cast<std::uint32_t>(count()),
        [this](std::uint32_t row) { return rowTexts(static_cast<int>(row)); }, sortCompare_,
        std::move(finished), *threads_);
}

void ReportListModel::holdSort() const {
    if (!sort_)
        return;
    sort_.reset();
    ++sortNumber_;
    if (restartDue_)
        return;
    restartDue_ = true;
    auto* model = const_cast<ReportListModel*>(this);
    QMetaObject::invokeMethod(
        model, [model] { model->restartSort(); }, Qt::QueuedConnection);
}

void ReportListModel::restartSort() {
    restartDue_ = false;
    if (sortCompare_ && !sort_)
        startSort();
}

void ReportListModel::sortFinished(std::uint64_t number) {
    if (!sort_ || number != sortNumber_)
        return;
    const std::vector<std::uint32_t> sorted = sort_->takeOrder();
    sort_.reset();
    sortCompare_ = {};
    reorder(std::vector<int>(sorted.begin(), sorted.end()));
    emit sortingChanged(false);
    emit rowsSorted();
}

void ReportListModel::dropSort() {
    if (!isSorting())
        return;
    sort_.reset();
    sortCompare_ = {};
    ++sortNumber_;
    emit sortingChanged(false);
}

// Takes the old row for each new position and builds the inverse for the views. With order {2, 0,
// 1}, newRowOf is {1, 2, 0}: a selection on old row 2 follows it to row 0. The order must name
// each row exactly once.
void ReportListModel::reorder(const std::vector<int>& order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(places_.size());
    std::vector<Place> sorted;
    sorted.reserve(places_.size());
    for (std::size_t position = 0; position < order.size(); ++position) {
        newRowOf[static_cast<std::size_t>(order[position])] = static_cast<int>(position);
        sorted.push_back(places_[static_cast<std::size_t>(order[position])]);
    }
    places_ = std::move(sorted);

    // Fetched after layoutAboutToBeChanged, because views and selection models may create
    // persistent indexes while handling that signal.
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
    // Names the display role alone, as alignment belongs to the column and does not change with a
    // row's texts.
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)), {Qt::DisplayRole});
}

int ReportListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children; otherwise a tree view would find the
    // whole list again below each row.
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
            const RowTexts shown = rowTexts(index.row());
            if (column == 0) {
                return displayText(shown.caption());
            }
            // Sub-items start at column 1. With two sub-items, column 2 shows subItem(1) and
            // column 3 is empty.
            return column <= shown.subItemCount() ? displayText(shown.subItem(column - 1))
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
    // The last flag tells views that they need not look for children.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace vorlent::toolkit
