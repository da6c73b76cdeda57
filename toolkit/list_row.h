#pragma once
// One row of a report-style list: a caption and sub-items as byte texts (decoded only when
// shown) and optional data that the row owns.

#include <QString>
#include <Qt>
#include <memory>
#include <string>
#include <vector>

namespace vorlent::toolkit {

// Data attached to a row; a list's user derives its own kind of data from it.
class RowData {
public:
    virtual ~RowData() = default;
};

struct ListRow {
    std::string caption;                // first column
    std::vector<std::string> subItems;  // second column onwards; missing ones show empty
    std::unique_ptr<RowData> data;      // released with the row
};

struct ListColumn {
    QString caption;
    int width = 50;
    Qt::Alignment alignment = Qt::AlignLeft;
};

}  // namespace vorlent::toolkit
