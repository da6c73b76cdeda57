#pragma once
// A report-style list: columns with captions, widths and alignment; rows of a caption and
// sub-items; single or multi selection; sorting by a comparison callback; a notification per
// removed row. Read-only. Holds a hundred thousand rows without delay: such lists come as one
// block of texts (RowBlock), made away from the window thread. A cell whose text is cut
// short shows its whole text as a tooltip.

#include <QTreeView>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/list_row.h"
#include "toolkit/report_list_model.h"
#include "toolkit/row_block.h"

namespace vorlent::toolkit {

class ReportListView : public QTreeView {
    Q_OBJECT

public:
    explicit ReportListView(QWidget* parent = nullptr);

    void setColumns(std::vector<ListColumn> columns);
    // Sets one column's width (the user may drag it to another).
    void setColumnWidth(int column, int width);
    const std::vector<ListColumn>& columns() const { return listModel_->columns(); }

    void addRow(ListRow row);
    // Adds all rows in one insertion.
    void addRows(std::vector<ListRow> rows);
    // Adds the block's rows in one insertion, without making a ListRow of any.
    void addRows(RowBlock rows);
    // Removes one row, then emits rowRemoved(row).
    void removeRow(int row);
    // Empties the list; then emits rowRemoved for each former row, 0 first. The selection is
    // empty by then and no rowChanged is emitted for the rows that go.
    void clear();

    int rowCount() const { return listModel_->count(); }
    const ListRow& row(int row) const { return listModel_->row(row); }
    // The row's texts where the list holds them.
    RowTexts rowTexts(int row) const { return listModel_->rowTexts(row); }
    // The row's data, nullptr when it has none.
    RowData* rowData(int row) const { return listModel_->rowData(row); }
    // Hands the row's data to the caller; the row then has none.
    std::unique_ptr<RowData> takeRowData(int row);
    // Replaces the row's caption and sub-items.
    void setRowTexts(int row, std::string caption, std::vector<std::string> subItems);

    // Several rows selectable at once (click with Ctrl or Shift) or only one.
    void setMultiSelection(bool multi);
    // When off, the selection is drawn only while the list has the focus. On by default.
    void setSelectionShownUnfocused(bool shown);
    // When off, a header click neither looks pressed nor emits columnClicked. On by default.
    void setHeaderActionsEnabled(bool enabled);

    // The row with the keyboard focus, -1 when none.
    int focusedRow() const;
    // Moves the keyboard focus to the row without changing the selection; -1 for none.
    void setFocusedRow(int row);
    void scrollToRow(int row);
    // Selected rows in ascending order.
    std::vector<int> selectedRows() const;
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);

    // Stable sort by the comparison (negative: first row before second); the selection and
    // the focused row stay on the same rows.
    void sortRows(std::function<int(const ListRow&, const ListRow&)> compare);
    // The same, reading the rows where they are; the one for long lists.
    void sortRowsByTexts(ReportListModel::RowTextComparison compare);
    // The same on a thread of its own for a long list (ReportListModel::sortRowsByTextsAway):
    // the list shows its rows as they stand, with a busy pointer, until the new order is
    // ready, then emits rowsSorted.
    void sortRowsByTextsAway(ReportListModel::RowTextComparison compare);
    bool isSorting() const { return listModel_->isSorting(); }

    // No repaint between the first begin and the last end.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return updateDepth_ > 0; }

    ReportListModel& listModel() { return *listModel_; }

    // A tooltip of the list's own for a cell (row, column); an empty text leaves the cell to
    // the rule for every list: its whole text when it is cut short, else none.
    using CellToolTips = std::function<QString(int row, int column)>;
    void setCellToolTips(CellToolTips toolTips);
    // The tooltip of the cell at that point of the viewport; empty for none.
    QString toolTipAt(const QPoint& place) const;

signals:
    void columnClicked(int column, const QString& caption);
    // A row gained or lost the selection or the focus. Rows that lose come first, so the
    // last signal of a move names the row moved to.
    void rowChanged(int row);
    void rowDoubleClicked(int row);
    // A row is gone; the list's row count and selection already reflect it.
    void rowRemoved(int row);
    // A mouse click anywhere in the list's area, on a row or not.
    void listClicked();
    // The rows stand in the order of the last sortRowsByTextsAway.
    void rowsSorted();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void applyColumns();
    bool isShownRow(int row) const;
    void reportSelectionChange(const QItemSelection& selected, const QItemSelection& deselected);
    void reportFocusChange(const QModelIndex& current, const QModelIndex& previous);

    ReportListModel* listModel_;  // child of this view
    int updateDepth_ = 0;
    bool headerActions_ = true;
    CellToolTips cellToolTips_;
};

}  // namespace vorlent::toolkit
