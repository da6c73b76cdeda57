#pragma once
// Many rows of a report-style list in one block: every caption and sub-item text end to end in
// one buffer, found by offsets. A block is made wherever the rows come from (a scan thread, a
// listing thread) and moved whole into a list, so the window thread allocates nothing per row.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/list_row.h"

namespace vorlent::toolkit {

// A row's texts as a list reads them for sorting, wherever the row is held: in a block or as a
// row of its own. It points straight at the texts, so that a sort reads no more than it must.
// Valid until the list changes.
class RowTexts {
public:
    // Cells that lie end to end in text from start: the first of the cell ends closes the
    // caption, each further one a sub-item.
    RowTexts(const char* text, std::size_t start, const std::size_t* cellEnds, std::size_t cells)
        : text_(text), start_(start), cellEnds_(cellEnds), cells_(cells) {}
    explicit RowTexts(const ListRow& row) : own_(&row) {}

    std::string_view caption() const { return own_ ? own_->caption : cell(0); }
    std::size_t subItemCount() const { return own_ ? own_->subItems.size() : cells_ - 1; }
    // Empty for a sub-item the row does not have.
    std::string_view subItem(std::size_t index) const {
        if (index >= subItemCount())
            return {};
        return own_ ? std::string_view(own_->subItems[index]) : cell(index + 1);
    }

private:
    std::string_view cell(std::size_t cell) const {
        const std::size_t from = cell == 0 ? start_ : cellEnds_[cell - 1];
        return {text_ + from, cellEnds_[cell] - from};
    }

    const char* text_ = nullptr;
    std::size_t start_ = 0;
    const std::size_t* cellEnds_ = nullptr;
    std::size_t cells_ = 0;
    const ListRow* own_ = nullptr;
};

class RowBlock {
public:
    // Room for that many more rows of that many columns (caption included) holding that many
    // text bytes in all, so appending them allocates nothing more.
    void reserve(std::size_t rows, std::size_t columns, std::size_t textBytes);
    // Appends a row: its caption, then its sub-items in column order.
    void addRow(std::string_view caption, std::initializer_list<std::string_view> subItems);
    // Appends every row of the other block; takes its buffers when this one is empty.
    void append(RowBlock&& other);

    std::size_t size() const { return rowStarts_.size(); }
    bool empty() const { return rowStarts_.empty(); }
    RowTexts texts(std::size_t row) const {
        const std::size_t first = rowStarts_[row];
        return RowTexts(text_.data(), first == 0 ? 0 : cellEnds_[first - 1], &cellEnds_[first],
                        rowEnd(row) - first);
    }
    std::string_view caption(std::size_t row) const { return cell(rowStarts_[row]); }
    std::size_t subItemCount(std::size_t row) const { return rowEnd(row) - rowStarts_[row] - 1; }
    // Empty for a sub-item the row does not have.
    std::string_view subItem(std::size_t row, std::size_t index) const {
        return index < subItemCount(row) ? cell(rowStarts_[row] + 1 + index) : std::string_view();
    }

private:
    // One past the row's last cell.
    std::size_t rowEnd(std::size_t row) const {
        return row + 1 < rowStarts_.size() ? rowStarts_[row + 1] : cellEnds_.size();
    }
    std::string_view cell(std::size_t cell) const {
        const std::size_t start = cell == 0 ? 0 : cellEnds_[cell - 1];
        return std::string_view(text_).substr(start, cellEnds_[cell] - start);
    }

    // A block moved from is empty: every member is then an empty buffer.
    std::string text_;
    std::vector<std::size_t> cellEnds_;   // where each cell's text ends in text_
    std::vector<std::size_t> rowStarts_;  // each row's first cell
};

}  // namespace vorlent::toolkit
