#include "toolkit/row_block.h"

namespace vorlent::toolkit {

void RowBlock::reserve(std::size_t rows, std::size_t columns, std::size_t textBytes) {
    text_.reserve(text_.size() + textBytes);
    cellEnds_.reserve(cellEnds_.size() + rows * columns);
    rowStarts_.reserve(rowStarts_.size() + rows);
}

void RowBlock::addRow(std::string_view caption, std::initializer_list<std::string_view> subItems) {
    text_.append(caption);
    cellEnds_.push_back(text_.size());
    for (const std::string_view subItem : subItems) {
        text_.append(subItem);
        cellEnds_.push_back(text_.size());
    }
    rowStarts_.push_back(cellEnds_.size());
}

void RowBlock::append(RowBlock&& other) {
    if (other.empty())
        return;
    if (empty()) {
        *this = std::move(other);
        other = RowBlock();
        return;
    }
    const std::size_t textShift = text_.size();
    const std::size_t cellShift = cellEnds_.size();
    text_.append(other.text_);
    cellEnds_.reserve(cellEnds_.size() + other.cellEnds_.size());
    for (const std::size_t end : other.cellEnds_)
        cellEnds_.push_back(end + textShift);
    rowStarts_.reserve(rowStarts_.size() + other.size());
    for (std::size_t row = 1; row < other.rowStarts_.size(); ++row)
        rowStarts_.push_back(other.rowStarts_[row] + cellShift);
    other = RowBlock();
}

}  // namespace vorlent::toolkit
