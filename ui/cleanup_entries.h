#pragma once
// The entries that free space, on the main window's views: "Move to Trash" (key Delete),
// "Delete..." (key Shift+Delete) on a folder of the tree, the rows of "Files of selected
// folder" (all the rows selected when the row under the pointer is one of them) and a row of
// the Top 20; "Rescan folder" on a folder of the tree. They are absent where they cannot apply
// (the drive's root cannot be moved or deleted) and disabled while a scan is being prepared
// or runs, and Move to Trash for what lies in a trash already. Delete... asks first, default
// No; when no trash can take an item, the window says so and offers to delete it instead.
//
// The tree keeps its place across the refresh that follows each change; after a change on a
// folder of the tree the selection moves to its neighbour, or to its parent.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/fs/cleanup_file_system.h"
#include "session/cleanup/cleanup_actions.h"
#include "toolkit/gui_thread.h"
#include "ui/window_services.h"

class QMenu;
class QWidget;

namespace vorlent {

namespace toolkit {
class FolderTreeView;
class ReportListView;
}  // namespace toolkit

struct CleanUpWidgets {
    QWidget* window;
    toolkit::FolderTreeView* DirTree;
    toolkit::ReportListView* filelist;
    toolkit::ReportListView* TopTen;
    std::function<void(const QString& text)> showStatus;
    // Which file the files list's row of that name was; none when it tells none.
    std::function<std::optional<EntryIdentity>(std::string_view name)> listedFile;
};

class CleanUpEntries final : public QObject, public CleanUpView {
    Q_OBJECT

public:
    CleanUpEntries(CleanUpWidgets widgets, const WindowServices& services, ScanRun& run,
                   CleanUpFileSystem& files, const TrashPlaces& places);
    ~CleanUpEntries() override;

    // The entries for a folder of the tree, the files list's rows (the row under the pointer)
    // and a Top 20 row, added to a menu at its end.
    void addFolderEntries(QMenu& menu, const FolderNode& folder);
    void addFileListEntries(QMenu& menu, int row);
    void addTopTenEntries(QMenu& menu, int row);

    // What the entries and keys do.
    // treeFolder: the folder of the tree the items are, whose neighbour is selected after.
    void moveToTrash(std::vector<ChosenItem> items, const FolderNode* treeFolder = nullptr);
    void askAndDelete(std::vector<ChosenItem> items, const FolderNode* treeFolder = nullptr);
    void rescanFolder(const FolderNode& folder);

    // The items of the tree's selected folder, the selected files and the selected Top 20 row.
    std::vector<ChosenItem> selectedTreeItems() const;
    std::vector<ChosenItem> selectedFileListItems() const;
    std::vector<ChosenItem> selectedTopTenItems() const;

    CleanUpActions& actions() { return actions_; }

    // CleanUpView.
    void setStatus(const std::string& text) override;
    void showMessage(const std::string& text) override;
    void offerDeletion(std::vector<ChosenItem> items, const std::string& why) override;

private:
    void addEntries(QMenu& menu, const std::vector<ChosenItem>& items,
                    const FolderNode* treeFolder);
    void addKeys(QWidget* control, std::function<std::vector<ChosenItem>()> items);
    std::vector<ChosenItem> fileListItems(const std::vector<int>& rows) const;
    std::optional<ChosenItem> topTenItem(int row) const;
    // The tree's selection after a change on that folder: its next sibling, else the one
    // before, else its parent.
    void preferNeighbourOf(const FolderNode& folder);

    CleanUpWidgets widgets_;
    WindowServices services_;
    CleanUpActions actions_;
    toolkit::GuiThread guiThread_;
    std::uint64_t treeResets_ = 0;
};

}  // namespace vorlent
