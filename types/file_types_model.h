#pragma once
// The table of the file types window: one row per type, sortable by every column through the
// view's header (numbers as numbers), the share as a fraction for its bar.

#include <QAbstractTableModel>
#include <vector>

#include "engine/value_format.h"
#include "session/types/file_types.h"

namespace vorlent {

class FileTypesModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    // The role under which the share column gives its fraction, 0 to 1, for the bar.
    static constexpr int kShareRole = Qt::UserRole + 1;

    explicit FileTypesModel(const ValueFormat& format, QObject* parent = nullptr);

    void setRows(std::vector<FileTypeRow> rows);
    const std::vector<FileTypeRow>& rows() const { return rows_; }
    const FileTypeRow* rowAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    const ValueFormat& format_;
    std::vector<FileTypeRow> rows_;
};

}  // namespace vorlent
