#pragma once
// The Duplicates page of the main window: the file names that more than one file on the
// drive bears, each with the number of those files, and the drive's duplicate count.

#include <QWidget>
#include <functional>
#include <vector>

#include "engine/names/duplicate_index.h"
#include "toolkit/report_list_view.h"
#include "toolkit/row_block.h"

class QGroupBox;
class QLabel;

namespace vorlent {

class TDupFileInfo;
namespace toolkit {
class MessageBoxes;
}

class DuplicatesPage : public QWidget {
    Q_OBJECT

public:
    explicit DuplicatesPage(QWidget* parent = nullptr);

    // One list row per name: the lower-case name and the count in plain digits. Made on the
    // thread that found the names, so that the window thread only takes the block.
    static toolkit::RowBlock rowBlockOf(const std::vector<DuplicateRow>& rows);
    // Appends the rows that rowBlockOf made.
    void addRows(toolkit::RowBlock rows);

    // What a double-click on a row opens: the duplicate files dialog, for the drive that the
    // letter names; a count that reads as no number goes to the application's error box.
    void setDuplicateFiles(TDupFileInfo& dialog, std::function<char()> driveLetter,
                           toolkit::MessageBoxes& messageBoxes);
    // The dialog for the selected row's name and count, on the drive letter's root ("c:").
    void duplistDblClick();

    toolkit::ReportListView* duplist;
    QWidget* Panel2;
    QGroupBox* GroupBox4;
    QLabel* Label16;
    QLabel* dupfcount;

private:
    TDupFileInfo* dupFileInfo_ = nullptr;
    std::function<char()> driveLetter_;
    toolkit::MessageBoxes* messageBoxes_ = nullptr;
};

}  // namespace vorlent
