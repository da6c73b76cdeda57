#pragma once
// The context menus of the main window: on a folder of the tree, "Open folder" (the folder in
// the desktop's file manager), "Copy path" (its native path to the clipboard), "Show map"
// (the folder map window on it) and "Show file types" (the file types window on it; the map's
// "File types" button opens it too); on a row of the selected folder's files or of the Top 20,
// "Open folder" (the folder that holds the file) and "Copy path" (the file's native path).
// Where no folder or file lies under the pointer there is no menu.
//
// Native paths are built from the names the nodes hold as listed and the scanned drive's
// mount point, never read back from a path text, and reach the desktop only as a file URL
// through its own opener, never through a shell.

#include <QObject>
#include <QPoint>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scan_model.h"
#include "session/scan/scan_run.h"
#include "ui/window_services.h"

class QMenu;
class QWidget;

namespace vorlent {

namespace toolkit {
class FolderTreeView;
class ReportListView;
}  // namespace toolkit

class TFolderMap;
class TFileTypes;
class CleanUpEntries;

// The controls that get a context menu, and the window they belong to.
struct MenuWidgets {
    QWidget* window;
    toolkit::FolderTreeView* DirTree;
    toolkit::ReportListView* filelist;
    toolkit::ReportListView* TopTen;
};

class MainWindowMenus final : public QObject {
    Q_OBJECT

public:
    // Asks each control for its menu where the pointer asks for one; the run tells the drive
    // of the tree shown.
    MainWindowMenus(MenuWidgets widgets, const WindowServices& services, const ScanRun& run);
    ~MainWindowMenus() override;

    // The menu for a place in a control's viewport; nullptr where it has none.
    std::unique_ptr<QMenu> DirTreeMenu(QPoint place);
    std::unique_ptr<QMenu> filelistMenu(QPoint place);
    std::unique_ptr<QMenu> TopTenMenu(QPoint place);
    // The menu for a folder's piece of the folder map: the entries that free space.
    std::unique_ptr<QMenu> mapMenu(const FolderNode* folder);

    // The entries' actions.
    void openFolder(const std::string& nativeFolder);
    void copyPath(const std::string& nativePath);
    void showMap(const FolderNode* folder);
    void showTypes(const FolderNode* folder);

    // The entries that free space ("Move to Trash", "Delete...", "Rescan folder"), added at
    // the end of each menu; none until set.
    void setCleanUpEntries(CleanUpEntries* entries) { cleanUp_ = entries; }

    // Around a refresh that replaces the tree: the folder the map shows is noted by its names
    // and shown again in the new tree (the nearest folder above it that is still there).
    void noteMapPlace();
    void restoreMapPlace();

    // The folder map window; nullptr until "Show map" was first chosen.
    TFolderMap* folderMap() { return map_.get(); }
    // The file types window; nullptr until "Show file types" was first chosen.
    TFileTypes* fileTypes() { return types_.get(); }

private:
    // "Open folder" and "Copy path", and "Show map" and "Show file types" when a folder is
    // given.
    std::unique_ptr<QMenu> pathMenu(QWidget* parent, std::string nativeFolder,
                                    std::string nativePath, const FolderNode* mapFolder);
    // The row under the pointer becomes the control's current, selected row.
    void selectRowAt(QWidget* control, QPoint place);
    void popUp(std::unique_ptr<QMenu> menu, QWidget* control, QPoint place);
    // The scanned drive's mount point; nullptr when its letter names no volume.
    const std::string* mountPoint() const;

    MenuWidgets widgets_;
    WindowServices services_;
    const ScanRun& run_;
    // Counts the tree model's resets: a menu's folder is shown only while no reset came
    // between the menu and the choice (a scan may begin while a menu is open).
    std::uint64_t treeResets_ = 0;
    std::unique_ptr<TFolderMap> map_;
    std::unique_ptr<TFileTypes> types_;
    CleanUpEntries* cleanUp_ = nullptr;
    std::optional<std::vector<std::string>> mapPlace_;
};

}  // namespace vorlent
