#pragma once
// The folder views of the main window: the folder tree, whose selection fills the figures of
// the selected folder; the files of that folder, listed on a thread of their own when the page
// "Files of selected folder" is chosen; and the sorting of the two lists that sort by a size or
// count column ("Size" of filelist, "Count" of duplist), which share one SortDirection.

#include <QObject>
#include <QString>

#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "session/listing/folder_file_listing.h"
#include "session/scan/scan_run.h"
#include "ui/file_list_window_view.h"
#include "ui/main_window_widgets.h"
#include "ui/window_services.h"

namespace vorlent {

class FolderViews final : public QObject {
    Q_OBJECT

public:
    // Connects the handlers to the tree and the two lists, and has every rescan that the run
    // prepares cut a listing under way short first.
    FolderViews(FolderWidgets widgets, const WindowServices& services, ScanRun& run);
    // Cuts a listing under way short and waits for its thread.
    ~FolderViews() override;

    // The selection moved to that node; nullptr when it became empty.
    void DirTreeChange(const FolderNode* node);
    // Asked before the selection moves: it may always move.
    bool DirTreeChanging(const FolderNode* to);
    void DirTreeExpanded(const FolderNode* node);
    void DirTreeCollapsed(const FolderNode* node);

    // The page "Files of selected folder" was chosen (after "Ready" was shown).
    void listSelectedFolderFiles();
    // A tree walked anew shows its place again: the selected folder's figures are shown and,
    // on the page "Files of selected folder", its files are listed anew, leaving the status
    // bar as it is.
    void showRefreshedFolder();

    // A column header was clicked; only "Size" and "Count" sort, found by caption.
    void filelistColumnClick(int column);
    void duplistColumnClick(int column);

    // +1 after an odd number of sorts (largest first), -1 after an even one, 0 before any.
    int sortDirection() const { return SortDirection; }
    FolderFileListing& listing() { return listing_; }
    // Which file each row of the files list was.
    const ListedFileIdentities& listedFiles() const { return view_.identities(); }

private:
    void sortBySizeText(toolkit::ReportListView& list, int column, const QString& sortCaption);
    // The tooltip of a folder: its total and its size on disk, and below them why a folder
    // that shows as an empty one was not listed.
    QString folderToolTip(const FolderNode& node) const;
    // Why a folder that shows as an empty one was not listed: the scan could not read it, or
    // another volume is mounted there; none for any other folder.
    QString unlistedToolTip(const FolderNode& node) const;
    // The tooltip of a row of the selected folder's files: for a file with other names (hard
    // links), that its bytes count once and, where the figures tell, where; none for others.
    QString fileToolTip(int row) const;
    // Sets the node's normal picture; the selected picture stays the open folder.
    void setFolderPicture(const FolderNode* node, TreeImage picture);

    FolderWidgets widgets_;
    const ValueFormat& format_;
    const ScanModel& model_;  // the listed folder
    const DriveTable& drives_;
    const std::vector<std::string>& mountPoints_;
    const ScanRun& run_;  // the drive of the scan whose tree is shown
    // One direction for both lists, for the whole run: a rescan leaves it as it is.
    int SortDirection = 0;
    // Declared before the listing, which calls it until the listing's thread has ended.
    FileListWindowView view_;
    FolderFileListing listing_;
};

}  // namespace vorlent
