#pragma once
// The Duplicates page of the main window: the file names that more than one file on the
// drive bears, each with the number of those files, and the drive's duplicate count.

#include <QWidget>
#include <vector>

#include "engine/duplicate_index.h"
#include "toolkit/report_list_view.h"

class QGroupBox;
class QLabel;

namespace vorlent {

class DuplicatesPage : public QWidget {
    Q_OBJECT

public:
    explicit DuplicatesPage(QWidget* parent = nullptr);

    // Appends one row per name: the lower-case name and the count in plain digits.
    void addRows(const std::vector<DuplicateRow>& rows);

    toolkit::ReportListView* duplist;
    QWidget* Panel2;
    QGroupBox* GroupBox4;
    QLabel* Label16;
    QLabel* dupfcount;
};

}  // namespace vorlent
