#pragma once
// The Top 20 page of the main window: the largest files that the last completed scan found,
// largest first, and under the list the space that they use together.

#include <QWidget>
#include <string>
#include <vector>

#include "engine/scan_view.h"
#include "toolkit/list_row.h"
#include "toolkit/report_list_view.h"

class QGroupBox;
class QLabel;

namespace vorlent {

// What a Top 20 row owns besides its texts: the full path of the folder that holds the file,
// "C:" for a file in the drive's root.
struct TopTenRowData : toolkit::RowData {
    explicit TopTenRowData(std::string path) : folderPath(std::move(path)) {}
    std::string folderPath;
};

class TopTenPage : public QWidget {
    Q_OBJECT

public:
    explicit TopTenPage(QWidget* parent = nullptr);

    // Appends one row per entry, each owning its copy of the folder path.
    void fill(std::vector<TopTenRow> rows);

    toolkit::ReportListView* TopTen;
    QWidget* Panel3;
    QGroupBox* GroupBox5;
    QLabel* Label17;
    QLabel* ttsize;
};

}  // namespace vorlent
