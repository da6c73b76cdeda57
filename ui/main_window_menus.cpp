#include "ui/main_window_menus.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <utility>

#include "map/folder_map.h"
#include "report/top_ten_page.h"
#include "session/scan/folder_paths.h"
#include "toolkit/desktop_opener.h"
#include "toolkit/folder_tree_view.h"
#include "toolkit/path_clipboard.h"
#include "toolkit/report_list_view.h"
#include "types/file_types_window.h"
#include "ui/cleanup_entries.h"

namespace vorlent {

namespace {

// The entry below a folder's native path: "/" and the name as listed.
std::string below(const std::string& folder, const std::string& name) {
    std::string path = folder;
    // A mount point such as "/" already ends in the separator: "/" and "a.txt" give "/a.txt",
    // while "/home" and "a.txt" give "/home/a.txt".
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    return path + name;
}

}  // namespace

MainWindowMenus::MainWindowMenus(MenuWidgets widgets, const WindowServices& services,
                                 const ScanRun& run)
    : widgets_(widgets), services_(services), run_(run) {
    // None of these controls has a menu of its own that this would replace.
    const auto ask = [this](QWidget* control, auto menuAt) {
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this,
                [this, control, menuAt](QPoint place) {
                    std::unique_ptr<QMenu> menu = (this->*menuAt)(place);
                    if (menu)
                        selectRowAt(control, place);
                    popUp(std::move(menu), control, place);
                });
    };
    ask(widgets_.DirTree, &MainWindowMenus::DirTreeMenu);
    ask(widgets_.filelist, &MainWindowMenus::filelistMenu);
    ask(widgets_.TopTen, &MainWindowMenus::TopTenMenu);
    connect(&widgets_.DirTree->folderModel(), &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { ++treeResets_; });
}

MainWindowMenus::~MainWindowMenus() = default;

const std::string* MainWindowMenus::mountPoint() const {
    const ScanDrive& drive = run_.scanDrive();
    return drive.drive ? &drive.drive->mountPoint : nullptr;
}

std::unique_ptr<QMenu> MainWindowMenus::DirTreeMenu(QPoint place) {
    toolkit::FolderTreeView& tree = *widgets_.DirTree;
    const FolderNode* folder = tree.folderModel().nodeAt(tree.indexAt(place));
    if (!folder)
        return nullptr;
    const std::string* mount = mountPoint();
    std::string native = mount ? nativeFolderPath(*folder, *mount) : std::string();
    std::unique_ptr<QMenu> menu = pathMenu(&tree, native, native, folder);
    // Entries that free space.
    if (cleanUp_) {
        if (!menu)
            menu = std::make_unique<QMenu>(&tree);
        cleanUp_->addFolderEntries(*menu, *folder);
    }
    return menu && !menu->isEmpty() ? std::move(menu) : nullptr;
}

std::unique_ptr<QMenu> MainWindowMenus::filelistMenu(QPoint place) {
    toolkit::ReportListView& list = *widgets_.filelist;
    const int row = list.indexAt(place).row();
    // The rows are the files of the listed folder; while the tree is in an update its nodes
    // may be changing, and after a clearing no folder is listed.
    const FolderNode* folder = services_.model.ListedNode.load();
    const std::string* mount = mountPoint();
    if (row < 0 || row >= list.rowCount() || !folder || !mount || widgets_.DirTree->isUpdating())
        return nullptr;
    std::string native = nativeFolderPath(*folder, *mount);
    std::string file = below(native, list.row(row).caption);
    std::unique_ptr<QMenu> menu = pathMenu(&list, std::move(native), std::move(file), nullptr);
    // Entries that free space.
    if (cleanUp_) {
        if (!menu)
            menu = std::make_unique<QMenu>(&list);
        cleanUp_->addFileListEntries(*menu, row);
    }
    return menu && !menu->isEmpty() ? std::move(menu) : nullptr;
}

std::unique_ptr<QMenu> MainWindowMenus::TopTenMenu(QPoint place) {
    toolkit::ReportListView& list = *widgets_.TopTen;
    const int row = list.indexAt(place).row();
    if (row < 0 || row >= list.rowCount())
        return nullptr;
    const auto* data = dynamic_cast<const TopTenRowData*>(list.rowData(row));
    if (!data || data->nativeFolder.empty())
        return nullptr;
    std::unique_ptr<QMenu> menu = pathMenu(
        &list, data->nativeFolder, below(data->nativeFolder, list.row(row).caption), nullptr);
    // Entries that free space.
    if (cleanUp_) {
        if (!menu)
            menu = std::make_unique<QMenu>(&list);
        cleanUp_->addTopTenEntries(*menu, row);
    }
    return menu && !menu->isEmpty() ? std::move(menu) : nullptr;
}

std::unique_ptr<QMenu> MainWindowMenus::pathMenu(QWidget* parent, std::string nativeFolder,
                                                 std::string nativePath,
                                                 const FolderNode* mapFolder) {
    auto menu = std::make_unique<QMenu>(parent);
    if (!nativeFolder.empty()) {
        QAction* open = menu->addAction(QStringLiteral("Open folder"));
        open->setObjectName(QStringLiteral("openFolder"));
        connect(open, &QAction::triggered, this,
                [this, nativeFolder] { openFolder(nativeFolder); });
        QAction* copy = menu->addAction(QStringLiteral("Copy path"));
        copy->setObjectName(QStringLiteral("copyPath"));
        connect(copy, &QAction::triggered, this, [this, nativePath] { copyPath(nativePath); });
    }
    if (mapFolder) {
        QAction* map = menu->addAction(QStringLiteral("Show map"));
        map->setObjectName(QStringLiteral("showMap"));
        connect(map, &QAction::triggered, this, [this, mapFolder, resets = treeResets_] {
            // A reset since the menu was made may have released the folder.
            if (resets == treeResets_)
                showMap(mapFolder);
        });
        QAction* types = menu->addAction(QStringLiteral("Show file types"));
        types->setObjectName(QStringLiteral("showTypes"));
        connect(types, &QAction::triggered, this, [this, mapFolder, resets = treeResets_] {
            if (resets == treeResets_)
                showTypes(mapFolder);
        });
    }
    if (menu->isEmpty())
        return nullptr;
    return menu;
}

void MainWindowMenus::selectRowAt(QWidget* control, QPoint place) {
    // The menu acts on the row under the pointer; the user sees which one it is, also in a
    // control that does not have the focus.
    if (control == widgets_.DirTree) {
        toolkit::FolderTreeView& tree = *widgets_.DirTree;
        tree.selectNode(tree.folderModel().nodeAt(tree.indexAt(place)));
        return;
    }
    auto* list = qobject_cast<toolkit::ReportListView*>(control);
    if (!list)
        return;
    const QModelIndex index = list->indexAt(place);
    if (index.isValid())
        list->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void MainWindowMenus::popUp(std::unique_ptr<QMenu> menu, QWidget* control, QPoint place) {
    if (!menu)
        return;
    auto* area = qobject_cast<QAbstractScrollArea*>(control);
    // A scroll area reports the place in its viewport's coordinates; mapping it from the control
    // would shift the menu by the frame and any header.
    QWidget* surface = area ? area->viewport() : control;
    // This runs an event loop until the menu closes, so a reset of the tree can be handled
    // meanwhile.
    menu->exec(surface->mapToGlobal(place));
}

void MainWindowMenus::openFolder(const std::string& nativeFolder) {
    const QString shown = toolkit::nativePathText(nativeFolder);
    const std::int64_t attributes = services_.fileSystem.fileAttributes(nativeFolder);
    // The sign is tested first because a negative value such as -1 has the directory bit set too.
    // A file that took the folder's name also counts as gone.
    if (attributes < 0 || (attributes & kDirectory) == 0) {
        services_.messageBoxes.showPlainMessage(QStringLiteral("The folder ") + shown +
                                                QStringLiteral(" no longer exists."));
        return;
    }
    if (!services_.desktop.openUrl(toolkit::fileUrlOf(toolkit::openableFolder(nativeFolder)))) {
        services_.messageBoxes.showPlainMessage(QStringLiteral("The folder ") + shown +
                                                QStringLiteral(" could not be opened."));
    }
}

void MainWindowMenus::copyPath(const std::string& nativePath) {
    // The clipboard owns the data from here on.
    QGuiApplication::clipboard()->setMimeData(toolkit::pathClipboardData(nativePath).release());
}

void MainWindowMenus::showMap(const FolderNode* folder) {
    if (!map_) {
        map_ = std::make_unique<TFolderMap>(widgets_.DirTree->folderModel(), services_.format,
                                            services_.messageBoxes);
        // The map holds nodes only while the tree shows them.
        connect(map_.get(), &TFolderMap::folderChosen, this, [this](const FolderNode* chosen) {
            widgets_.DirTree->selectNode(chosen);
            widgets_.window->activateWindow();
        });
        connect(map_.get(), &TFolderMap::typesChosen, this, &MainWindowMenus::showTypes);
        connect(map_.get(), &TFolderMap::folderMenuRequested, this,
                [this](const FolderNode* folder, QPoint place) {
                    if (std::unique_ptr<QMenu> menu = mapMenu(folder))
                        menu->exec(place);
                });
    }
    map_->showFolder(folder);
}

void MainWindowMenus::showTypes(const FolderNode* folder) {
    const std::string* mount = mountPoint();
    if (!types_) {
        types_ = std::make_unique<TFileTypes>(widgets_.DirTree->folderModel(), services_.fileSystem,
                                              services_.format, systemThreads());
    }
    types_->showFolder(mount ? folder : nullptr, mount ? *mount : std::string());
}

void MainWindowMenus::noteMapPlace() {
    mapPlace_.reset();
    if (map_ && map_->isVisible() && map_->centre())
        mapPlace_ = toolkit::FolderTreeView::namesOf(*map_->centre());
}

void MainWindowMenus::restoreMapPlace() {
    const std::optional<std::vector<std::string>> place = std::exchange(mapPlace_, std::nullopt);
    if (!place || !map_ || !map_->isVisible())
        return;
    if (const FolderNode* folder = widgets_.DirTree->nodeNamed(*place, true))
        map_->showFolder(folder);
}

std::unique_ptr<QMenu> MainWindowMenus::mapMenu(const FolderNode* folder) {
    // Entries that free space, on a piece of the map.
    if (!cleanUp_ || !folder || !map_ || widgets_.DirTree->isUpdating())
        return nullptr;
    auto menu = std::make_unique<QMenu>(map_.get());
    cleanUp_->addFolderEntries(*menu, *folder);
    return menu->isEmpty() ? nullptr : std::move(menu);
}

}  // namespace vorlent
