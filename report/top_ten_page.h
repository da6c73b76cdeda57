#pragma once
// The Top 20 page of the main window: the largest files that the last completed scan found,
// largest first, and under the list the space that they use together. The list only shows the
// table: it cannot be sorted or edited, and its headers do nothing. A row that changes shows
// the folder that holds its file in the main window's status bar.

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "session/scan/scan_view.h"
#include "toolkit/list_row.h"
#include "toolkit/report_list_view.h"

class QGroupBox;
class QLabel;

namespace vorlent {

// What a Top 20 row owns besides its texts: the full path of the folder that holds the file,
// "C:" for a file in the drive's root.
struct TopTenRowData : toolkit::RowData {
    explicit TopTenRowData(std::string path, std::string native = {}, std::int64_t bytes = -1,
                           EntryIdentity file = {})
        : folderPath(std::move(path)),
          nativeFolder(std::move(native)),
          size(bytes),
          identity(file) {}
    std::string folderPath;
    // The folder as the file system names it; empty where the drive names no volume.
    std::string nativeFolder;
    std::int64_t size;       // the file's apparent size; -1 when not known
    EntryIdentity identity;  // which file the walk listed
};

class TopTenPage : public QWidget {
    Q_OBJECT

public:
    explicit TopTenPage(QWidget* parent = nullptr);

    // Appends one row per entry, each owning its copy of the folder path.
    void fill(std::vector<TopTenRow> rows);

    // The list reports a change of that row (selection or focus gained or lost): the row's
    // folder path goes to the status bar. A row without one leaves the status bar alone.
    void TopTenChange(int row);

    toolkit::ReportListView* TopTen;
    QWidget* Panel3;
    QGroupBox* GroupBox5;
    QLabel* Label17;
    QLabel* ttsize;

signals:
    // The status bar's new text.
    void showStatus(const QString& text);

private:
    // The whole path of the row's file, folder and name, for the name column; empty for the
    // other column and for a row without a folder.
    QString filePathOf(int row, int column) const;
};

}  // namespace vorlent
