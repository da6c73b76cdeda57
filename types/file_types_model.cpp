#include "types/file_types_model.h"

#include <cmath>

#include "toolkit/text.h"

namespace vorlent {

namespace {

const char* const kHeaders[kTypeColumns] = {"Type", "Extensions",   "Files",
                                            "Size", "Size on disk", "Share"};

}  // namespace

FileTypesModel::FileTypesModel(const ValueFormat& format, QObject* parent)
    : QAbstractTableModel(parent), format_(format) {}

void FileTypesModel::setRows(std::vector<FileTypeRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

const FileTypeRow* FileTypesModel::rowAt(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(row)]
                                                            : nullptr;
}

int FileTypesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileTypesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kTypeColumns;
}

QVariant FileTypesModel::data(const QModelIndex& index, int role) const {
    const FileTypeRow* row = rowAt(index.row());
    if (!row || index.column() < 0 || index.column() >= kTypeColumns)
        return {};
    const auto column = static_cast<TypeColumn>(index.column());
    if (role == Qt::TextAlignmentRole) {
        const bool number = column != TypeColumn::Name && column != TypeColumn::Extensions;
        return QVariant::fromValue(
            Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    if (role == kShareRole && column == TypeColumn::Share)
        return row->share;
    if (role == Qt::ToolTipRole) {
        if (column == TypeColumn::Name && !row->id.empty())
            return toolkit::displayText(row->id);
        if (column == TypeColumn::Extensions)
            return toolkit::displayText(extensionsText(*row, 64));
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
        case TypeColumn::Name:
            return toolkit::displayText(row->name);
        case TypeColumn::Extensions:
            return toolkit::displayText(extensionsText(*row));
        case TypeColumn::Files:
            return QString::fromStdString(format_.FormatCount(row->files));
        case TypeColumn::Size:
            return QString::fromStdString(format_.FormatSize(row->bytes));
        case TypeColumn::SizeOnDisk:
            return QString::fromStdString(format_.FormatSize(row->diskBytes));
        case TypeColumn::Share:
            return QString::number(row->share * 100, 'f', 1) + QStringLiteral(" %");
    }
    return {};
}

QVariant FileTypesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kTypeColumns)
        return {};
    return QString::fromUtf8(kHeaders[section]);
}

void FileTypesModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kTypeColumns)
        return;
    emit layoutAboutToBeChanged();
    sortFileTypes(rows_, static_cast<TypeColumn>(column), order == Qt::DescendingOrder);
    emit layoutChanged();
}

}  // namespace vorlent
