#pragma once
// The main window's controls as the parts behind it see them. Each part is handed the few
// controls it changes when it is made and knows nothing else of the window; the window, in
// turn, knows none of its parts.

#include <QPixmap>
#include <QString>
#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <utility>

#include "session/scan/scan_view.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;

namespace vorlent {

namespace toolkit {
class DriveBox;
class FolderTreeView;
class ReportListView;
}  // namespace toolkit

class DuplicatesPage;
class TopTenPage;
class Tsaveform;

// The labels whose captions a part sets, each under the Caption that names it.
class CaptionLabels {
public:
    CaptionLabels(std::initializer_list<std::pair<const Caption, QLabel*>> labels)
        : labels_(labels) {}

    // nullptr for a caption without a label here.
    QLabel* find(Caption caption) const {
        const auto found = labels_.find(caption);
        return found == labels_.end() ? nullptr : found->second;
    }

private:
    std::map<Caption, QLabel*> labels_;
};

// Shows a text in the window's status bar and tells whoever watches the status bar.
using StatusLine = std::function<void(const QString& text)>;

// What the scan's view of the window changes.
struct ScanWidgets {
    // The window itself: the changes run on its thread, and the end of the program is queued
    // there behind them.
    QWidget* window;
    CaptionLabels captions;
    StatusLine showStatus;
    toolkit::DriveBox* DriveSelection;
    QTabWidget* Pagelister;
    QPushButton* savebutton;
    // Offers the report while "Save information" is enabled and withdraws it otherwise.
    Tsaveform* saveform;
    QTimer* Timer1;
    toolkit::FolderTreeView* DirTree;
    toolkit::ReportListView* filelist;
    TopTenPage* TabSheet3;
    DuplicatesPage* TabSheet4;
    QLabel* Image1;
    // The scan animation's four pictures, GLASSA to GLASSD.
    std::array<QPixmap, 4> AnimationIcons;
};

// What the file listing's view of the window changes.
struct FileListWidgets {
    // The window itself: the changes run on its thread.
    QWidget* window;
    StatusLine showStatus;
    QTabWidget* Pagelister;
    toolkit::ReportListView* filelist;
};

// What the folder views watch and change: the tree, the two lists that sort by a size or
// count column, the figures of the selected folder and what the file listing changes.
struct FolderWidgets {
    toolkit::FolderTreeView* DirTree;
    toolkit::ReportListView* duplist;
    CaptionLabels selectedFolderCaptions;
    FileListWidgets files;
};

}  // namespace vorlent
