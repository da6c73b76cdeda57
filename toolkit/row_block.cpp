/*
 * Fills one text buffer and two offset tables over it: a row start is an index into the cell ends,
 * and a cell end is a byte position in the text. addRow extends all three in step, and append
 * joins two blocks by shifting the second one's offsets.
 */
#include "toolkit/row_block.h"

namespace vorlent::toolkit {

void RowBlock::reserve(std::size_t rows, std::size_t columns, std::size_t textBytes) {
    text_.reserve(text_.size() + textBytes);
    cellEnds_.reserve(cellEnds_.size() + rows * columns);
    rowStarts_.reserve(rowStarts_.size() + rows);
}

void RowBlock::addRow(std::string_view caption, std::initializer_list<std::string_view> subItems) {
    // Taken before the caption's end is pushed, so it is the caption's cell. In an empty block,
    // "ab" with sub-item "c" gives row start 0 and cell ends 2 and 3.
    rowStarts_.push_back(cellEnds_.size());
    text_.append(caption);
    cellEnds_.push_back(text_.size());
    for (const std::string_view subItem : subItems) {
        text_.append(subItem);
        cellEnds_.push_back(text_.size());
    }
}

void RowBlock::append(RowBlock&& other) {
    if (other.empty())
        return;
    if (empty()) {
        *this = std::move(other);
        other = RowBlock();
        return;
    }
    // Both shifts must be read before anything is appended. With 10 bytes already here, an end of
    // 3 in the other block becomes 13.
    const std::size_t textShift = text_.size();
    const std::size_t cellShift = cellEnds_.size();
    text_.append(other.text_);
    // Growth by insert stays geometric, so a list filled batch by batch copies each offset
    // only a few times.
    const std::size_t firstCell = cellEnds_.size();
    cellEnds_.insert(cellEnds_.end(), other.cellEnds_.begin(), other.cellEnds_.end());
    for (std::size_t cell = firstCell; cell < cellEnds_.size(); ++cell)
        cellEnds_[cell] += textShift;
    const std::size_t firstRow = rowStarts_.size();
    rowStarts_.insert(rowStarts_.end(), other.rowStarts_.begin(), other.rowStarts_.end());
    for (std::size_t row = firstRow; row < rowStarts_.size(); ++row)
        rowStarts_[row] += cellShift;
    other = RowBlock();
}

}  // namespace vorlent::toolkit
