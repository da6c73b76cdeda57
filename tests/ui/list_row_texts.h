#pragma once
// The rows of a list as the tests compare them: each row's caption and its sub-items, joined
// by " | ".

#include <string>
#include <vector>

#include "toolkit/report_list_view.h"

namespace vorlent::testsupport {

inline std::vector<std::string> listRowTexts(const toolkit::ReportListView& list) {
    std::vector<std::string> rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        const toolkit::ListRow& shown = list.row(row);
        std::string line = shown.caption;
        for (const std::string& item : shown.subItems)
            line += " | " + item;
        rows.push_back(line);
    }
    return rows;
}

}  // namespace vorlent::testsupport
