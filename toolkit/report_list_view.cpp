#include "toolkit/report_list_view.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>
#include <set>
#include <utility>

namespace vorlent::toolkit {

ReportListView::ReportListView(QWidget* parent)
    : QTreeView(parent), listModel_(new ReportListModel(this)) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setSortingEnabled(false);
    setModel(listModel_);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);

    connect(header(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (!headerActions_ || section < 0 || section >= static_cast<int>(columns().size())) {
            return;
        }
        emit columnClicked(section, columns()[static_cast<std::size_t>(section)].caption);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ReportListView::reportSelectionChange);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ReportListView::reportFocusChange);
    connect(listModel_, &ReportListModel::sortingChanged, this, [this](bool sorting) {
        if (sorting) {
            viewport()->setCursor(Qt::BusyCursor);
        } else {
            viewport()->unsetCursor();
        }
    });
    connect(listModel_, &ReportListModel::rowsSorted, this, &ReportListView::rowsSorted);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            emit rowDoubleClicked(index.row());
        }
    });
}

void ReportListView::setColumns(std::vector<ListColumn> columns) {
    listModel_->setColumns(std::move(columns));
    // Widths come after the model's reset, when the header has a section for each new column.
    applyColumns();
}

void ReportListView::applyColumns() {
    const std::vector<ListColumn>& shown = columns();
    for (std::size_t column = 0; column < shown.size(); ++column) {
        QTreeView::setColumnWidth(static_cast<int>(column), shown[column].width);
    }
}

void ReportListView::setColumnWidth(int column, int width) {
    if (column < 0 || column >= static_cast<int>(columns().size())) {
        return;
    }
    QTreeView::setColumnWidth(column, width);
}

void ReportListView::addRow(ListRow row) {
    std::vector<ListRow> rows;
    rows.push_back(std::move(row));
    addRows(std::move(rows));
}

void ReportListView::addRows(std::vector<ListRow> rows) {
    listModel_->addRows(std::move(rows));
}

void ReportListView::addRows(RowBlock rows) {
    listModel_->addRows(std::move(rows));
}

void ReportListView::removeRow(int row) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    listModel_->removeRow(row);
    // Sent after the removal, so the number names the row's former place; another row may already
    // be shown there.
    emit rowRemoved(row);
}

void ReportListView::clear() {
    // Counted before the reset, after which the count is 0. Clearing three rows sends rowRemoved
    // for 0, 1 and 2 while the list is already empty.
    const int former = rowCount();
    // A reset empties the selection without signals, so no row reports a change on its way.
    listModel_->clear();
    for (int row = 0; row < former; ++row) {
        emit rowRemoved(row);
    }
}

std::unique_ptr<RowData> ReportListView::takeRowData(int row) {
    // A row of the block has no data to give.
    if (listModel_->rowData(row) == nullptr)
        return nullptr;
    // Moves ownership to the caller; the row stays in the list without data.
    return std::move(listModel_->row(row).data);
}

void ReportListView::setRowTexts(int row, std::string caption, std::vector<std::string> subItems) {
    // Asking for the row as a ListRow gives a block row a writable copy. Its attached data, if
    // any, is left alone.
    ListRow& changed = listModel_->row(row);
    changed.caption = std::move(caption);
    changed.subItems = std::move(subItems);
    // Writing through the reference tells the views nothing, so the cells would keep their old
    // texts on screen without this call.
    listModel_->rowTextsChanged(row);
}

void ReportListView::setMultiSelection(bool multi) {
    setSelectionMode(multi ? ExtendedSelection : SingleSelection);
}

// Changes just the inactive highlight colours. Shown, they copy the active ones; hidden, they copy
// the plain background and text, so a selected row looks like its neighbours. The source colours
// are not altered, so the setting can be switched back and forth.
void ReportListView::setSelectionShownUnfocused(bool shown) {
    QPalette shades = palette();
    const QPalette::ColorGroup source = shown ? QPalette::Active : QPalette::Inactive;
    if (shown) {
        shades.setColor(QPalette::Inactive, QPalette::Highlight,
                        shades.color(source, QPalette::Highlight));
        shades.setColor(QPalette::Inactive, QPalette::HighlightedText,
                        shades.color(source, QPalette::HighlightedText));
    } else {
        shades.setColor(QPalette::Inactive, QPalette::Highlight,
                        shades.color(QPalette::Inactive, QPalette::Base));
        shades.setColor(QPalette::Inactive, QPalette::HighlightedText,
                        shades.color(QPalette::Inactive, QPalette::Text));
    }
    setPalette(shades);
}

void ReportListView::setHeaderActionsEnabled(bool enabled) {
    headerActions_ = enabled;
    header()->setSectionsClickable(enabled);
}

int ReportListView::focusedRow() const {
    const QModelIndex current = selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ReportListView::setFocusedRow(int row) {
    const QModelIndex target =
        (row >= 0 && row < rowCount()) ? listModel_->index(row, 0) : QModelIndex{};
    // NoUpdate moves the focus without touching the selection. A row out of range gives an invalid
    // index, which leaves no row focused.
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
}

void ReportListView::scrollToRow(int row) {
    if (row >= 0 && row < rowCount()) {
        scrollTo(listModel_->index(row, 0));
    }
}

std::vector<int> ReportListView::selectedRows() const {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(row);
        }
    }
    // Ranges come in no fixed row order and a row may occur in more than one. Ranges 5 to 6 and 1
    // to 2 give {1, 2, 5, 6}.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool ReportListView::isRowSelected(int row) const {
    return row >= 0 && row < rowCount() && selectionModel()->isRowSelected(row, {});
}

void ReportListView::setRowSelected(int row, bool selected) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    QItemSelectionModel::SelectionFlags command = QItemSelectionModel::Rows;
    if (selected) {
        // The selection model does not know the view's selection mode, so in single selection the
        // former row has to be cleared here. Otherwise two rows could end up selected.
        command |= selectionMode() == SingleSelection ? QItemSelectionModel::ClearAndSelect
                                                      : QItemSelectionModel::Select;
    } else {
        command |= QItemSelectionModel::Deselect;
    }
    selectionModel()->select(listModel_->index(row, 0), command);
}

void ReportListView::sortRows(std::function<int(const ListRow&, const ListRow&)> compare) {
    listModel_->sortRows(compare);
}

void ReportListView::sortRowsByTexts(ReportListModel::RowTextComparison compare) {
    listModel_->sortRowsByTexts(compare);
}

void ReportListView::sortRowsByTextsAway(ReportListModel::RowTextComparison compare) {
    listModel_->sortRowsByTextsAway(std::move(compare));
}

void ReportListView::beginUpdate() {
    // Calls may nest, and painting resumes with the outermost endUpdate: begin, begin, end, end
    // takes the depth through 1, 2, 1, 0.
    if (updateDepth_++ == 0) {
        setUpdatesEnabled(false);
    }
}

void ReportListView::endUpdate() {
    // The test for a positive depth makes a surplus endUpdate do nothing, so the count cannot go
    // below zero.
    if (updateDepth_ > 0 && --updateDepth_ == 0) {
        setUpdatesEnabled(true);
    }
}

void ReportListView::mouseReleaseEvent(QMouseEvent* event) {
    // The base class goes first so that its handling of the click is finished when listeners hear
    // of it. The signal is also sent for a click on the empty area.
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit listClicked();
    }
}

void ReportListView::setCellToolTips(CellToolTips toolTips) {
    cellToolTips_ = std::move(toolTips);
}

QString ReportListView::toolTipAt(const QPoint& place) const {
    const QModelIndex cell = indexAt(place);
    if (!cell.isValid())
        return {};
    if (cellToolTips_) {
        // A text supplied by the callback wins; an empty one falls through to the check for
        // cut-off text.
        QString own = cellToolTips_(cell.row(), cell.column());
        if (!own.isEmpty())
            return own;
    }
    // The text is cut short when it needs more than the cell has; the size asked includes the
    // margins the cell keeps around its text.
    const bool cutShort = sizeHintForIndex(cell).width() > visualRect(cell).width();
    return cutShort ? cell.data(Qt::DisplayRole).toString() : QString();
}

bool ReportListView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QTreeView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = toolTipAt(help->pos());
    if (text.isEmpty()) {
        // Takes away a tip left from another cell; ignoring the event lets a parent widget offer
        // its own.
        QToolTip::hideText();
        event->ignore();
    } else {
        // The cell's rectangle makes Qt hide the tip once the mouse leaves that cell.
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(indexAt(help->pos())));
    }
    return true;
}

// Rows named by a change that comes with a removal may lie beyond the rows left.
bool ReportListView::isShownRow(int row) const {
    return row >= 0 && row < rowCount();
}

void ReportListView::reportSelectionChange(const QItemSelection& selected,
                                           const QItemSelection& deselected) {
    // Losing rows first, so that the last signal names a row that was gained.
    std::set<int> lost;
    for (const QItemSelectionRange& range : deselected) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            lost.insert(row);
    }
    std::set<int> gained;
    for (const QItemSelectionRange& range : selected) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            gained.insert(row);
    }
    for (const int row : lost) {
        // A row that is both lost and gained is skipped here and reported once, in the loop below.
        // Moving a single selection from row 2 to row 5 reports 2, then 5.
        if (!gained.contains(row) && isShownRow(row)) {
            emit rowChanged(row);
        }
    }
    for (const int row : gained) {
        if (isShownRow(row)) {
            emit rowChanged(row);
        }
    }
}

void ReportListView::reportFocusChange(const QModelIndex& current, const QModelIndex& previous) {
    // When the focus goes away altogether, current.row() is -1, so the previous row is still
    // reported. A click that moves focus and selection together can report the same row from both
    // handlers, so listeners have to accept repeats.
    if (previous.isValid() && previous.row() != current.row() && isShownRow(previous.row())) {
        emit rowChanged(previous.row());
    }
    if (current.isValid() && isShownRow(current.row())) {
        emit rowChanged(current.row());
    }
}

}  // namespace vorlent::toolkit
