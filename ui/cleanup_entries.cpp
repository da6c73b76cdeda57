#include "ui/cleanup_entries.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QMenu>
#include <QWidget>
#include <utility>

#include "engine/value_format.h"
#include "report/top_ten_page.h"
#include "session/scan/folder_paths.h"
#include "toolkit/folder_tree_view.h"
#include "toolkit/message_boxes.h"
#include "toolkit/report_list_view.h"
#include "toolkit/row_block.h"
#include "toolkit/text.h"

namespace vorlent {

namespace {

// A count text of the files list ("1,234", with the regional thousands separator, which holds
// no digit) as a number; -1 when it reads as none.
std::int64_t sizeOfCountText(std::string_view text) {
    std::string digits;
    for (char character : text) {
        if (character >= '0' && character <= '9')
            digits.push_back(character);
        else if (character == '-')
            return -1;
    }
    if (digits.empty())
        return -1;
    try {
        return std::stoll(digits);
    } catch (...) {
        return -1;
    }
}

}  // namespace

CleanUpEntries::CleanUpEntries(CleanUpWidgets widgets, const WindowServices& services, ScanRun& run,
                               CleanUpFileSystem& files, const TrashPlaces& places)
    : widgets_(std::move(widgets)),
      services_(services),
      actions_(services.model, run, files, *this, services.format, places.homeTrash, places.user),
      guiThread_(widgets_.window) {
    // A menu's folder is used only while no reset of the tree came between the menu and the
    // choice: a refresh may replace the tree while a menu is open.
    connect(&widgets_.DirTree->folderModel(), &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { ++treeResets_; });
    addKeys(widgets_.DirTree, [this] { return selectedTreeItems(); });
    addKeys(widgets_.filelist, [this] { return selectedFileListItems(); });
    addKeys(widgets_.TopTen, [this] { return selectedTopTenItems(); });
}

CleanUpEntries::~CleanUpEntries() = default;

void CleanUpEntries::addKeys(QWidget* control, std::function<std::vector<ChosenItem>()> items) {
    auto* trash = new QAction(QStringLiteral("Move to Trash"), control);
    trash->setShortcut(QKeySequence(Qt::Key_Delete));
    trash->setShortcutContext(Qt::WidgetShortcut);
    control->addAction(trash);
    connect(trash, &QAction::triggered, this, [this, items, control] {
        const FolderNode* folder =
            control == widgets_.DirTree ? widgets_.DirTree->selectedNode() : nullptr;
        std::vector<ChosenItem> chosen = items();
        for (const ChosenItem& item : chosen) {
            if (actions_.liesInTrash(item))
                return;
        }
        moveToTrash(std::move(chosen), folder);
    });
    auto* remove = new QAction(QStringLiteral("Delete..."), control);
    remove->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    remove->setShortcutContext(Qt::WidgetShortcut);
    control->addAction(remove);
    connect(remove, &QAction::triggered, this, [this, items, control] {
        const FolderNode* folder =
            control == widgets_.DirTree ? widgets_.DirTree->selectedNode() : nullptr;
        askAndDelete(items(), folder);
    });
}

std::vector<ChosenItem> CleanUpEntries::selectedTreeItems() const {
    const FolderNode* folder = widgets_.DirTree->selectedNode();
    if (folder == nullptr || widgets_.DirTree->isUpdating())
        return {};
    std::optional<ChosenItem> item = actions_.folderItem(*folder);
    if (!item)
        return {};
    return {std::move(*item)};
}

std::vector<ChosenItem> CleanUpEntries::fileListItems(const std::vector<int>& rows) const {
    const FolderNode* folder = services_.model.ListedNode.load();
    // While the tree is in an update its nodes may be changing.
    if (folder == nullptr || widgets_.DirTree->isUpdating())
        return {};
    std::vector<ChosenItem> items;
    for (int row : rows) {
        if (row < 0 || row >= widgets_.filelist->rowCount())
            continue;
        const toolkit::RowTexts texts = widgets_.filelist->rowTexts(row);
        const std::optional<EntryIdentity> identity =
            widgets_.listedFile ? widgets_.listedFile(texts.caption()) : std::nullopt;
        // A row whose file is not known is left out: nothing is done to a file not listed.
        if (!identity)
            continue;
        if (std::optional<ChosenItem> item = actions_.fileItem(
                *folder, texts.caption(), sizeOfCountText(texts.subItem(0)), *identity)) {
            items.push_back(std::move(*item));
        }
    }
    return items;
}

std::vector<ChosenItem> CleanUpEntries::selectedFileListItems() const {
    return fileListItems(widgets_.filelist->selectedRows());
}

std::optional<ChosenItem> CleanUpEntries::topTenItem(int row) const {
    if (row < 0 || row >= widgets_.TopTen->rowCount())
        return std::nullopt;
    const auto* data = dynamic_cast<const TopTenRowData*>(widgets_.TopTen->rowData(row));
    if (data == nullptr || data->nativeFolder.empty())
        return std::nullopt;
    return actions_.fileItemIn(data->nativeFolder, data->folderPath,
                               widgets_.TopTen->row(row).caption, data->size, data->identity);
}

std::vector<ChosenItem> CleanUpEntries::selectedTopTenItems() const {
    std::vector<ChosenItem> items;
    for (int row : widgets_.TopTen->selectedRows()) {
        if (std::optional<ChosenItem> item = topTenItem(row))
            items.push_back(std::move(*item));
    }
    return items;
}

void CleanUpEntries::addFolderEntries(QMenu& menu, const FolderNode& folder) {
    std::vector<ChosenItem> items;
    if (std::optional<ChosenItem> item = actions_.folderItem(folder))
        items.push_back(std::move(*item));
    addEntries(menu, items, &folder);
}

void CleanUpEntries::addFileListEntries(QMenu& menu, int row) {
    // The entries act on every selected row when the one under the pointer is one of them.
    const std::vector<int> rows = widgets_.filelist->isRowSelected(row)
                                      ? widgets_.filelist->selectedRows()
                                      : std::vector<int>{row};
    addEntries(menu, fileListItems(rows), nullptr);
}

void CleanUpEntries::addTopTenEntries(QMenu& menu, int row) {
    std::vector<ChosenItem> items;
    if (std::optional<ChosenItem> item = topTenItem(row))
        items.push_back(std::move(*item));
    addEntries(menu, items, nullptr);
}

void CleanUpEntries::addEntries(QMenu& menu, const std::vector<ChosenItem>& items,
                                const FolderNode* treeFolder) {
    const bool mayAct = actions_.mayAct();
    if (!menu.isEmpty() && (!items.empty() || treeFolder != nullptr))
        menu.addSeparator();
    if (!items.empty()) {
        bool inTrash = false;
        for (const ChosenItem& item : items)
            inTrash = inTrash || actions_.liesInTrash(item);
        QAction* trash = menu.addAction(QStringLiteral("Move to Trash"));
        trash->setObjectName(QStringLiteral("moveToTrash"));
        trash->setShortcut(QKeySequence(Qt::Key_Delete));
        trash->setEnabled(mayAct && !inTrash);
        connect(trash, &QAction::triggered, this, [this, items, treeFolder, resets = treeResets_] {
            if (resets == treeResets_)
                moveToTrash(items, treeFolder);
        });
        QAction* remove = menu.addAction(QStringLiteral("Delete..."));
        remove->setObjectName(QStringLiteral("deleteItems"));
        remove->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
        remove->setEnabled(mayAct);
        connect(remove, &QAction::triggered, this, [this, items, treeFolder, resets = treeResets_] {
            if (resets == treeResets_)
                askAndDelete(items, treeFolder);
        });
    }
    if (treeFolder != nullptr) {
        QAction* rescan = menu.addAction(QStringLiteral("Rescan folder"));
        rescan->setObjectName(QStringLiteral("rescanFolder"));
        rescan->setEnabled(mayAct);
        connect(rescan, &QAction::triggered, this, [this, treeFolder, resets = treeResets_] {
            if (resets == treeResets_)
                rescanFolder(*treeFolder);
        });
    }
}

void CleanUpEntries::preferNeighbourOf(const FolderNode& folder) {
    std::vector<toolkit::FolderTreeView::FolderNames> preferred;
    if (const FolderNode* parent = folder.parent) {
        const std::size_t row = folder.row;
        if (row + 1 < parent->children.size())
            preferred.push_back(toolkit::FolderTreeView::namesOf(*parent->children[row + 1]));
        if (row > 0 && row - 1 < parent->children.size())
            preferred.push_back(toolkit::FolderTreeView::namesOf(*parent->children[row - 1]));
        preferred.push_back(toolkit::FolderTreeView::namesOf(*parent));
    }
    widgets_.DirTree->preferSelection(std::move(preferred));
}

void CleanUpEntries::moveToTrash(std::vector<ChosenItem> items, const FolderNode* treeFolder) {
    // A menu's folder is used only while its tree is shown; the actions refuse during a scan.
    if (items.empty() || !actions_.mayAct() || widgets_.DirTree->isUpdating())
        return;
    if (treeFolder != nullptr)
        preferNeighbourOf(*treeFolder);
    actions_.moveToTrash(std::move(items));
}

void CleanUpEntries::askAndDelete(std::vector<ChosenItem> items, const FolderNode* treeFolder) {
    if (items.empty() || !actions_.mayAct() || widgets_.DirTree->isUpdating())
        return;
    const std::uint64_t resets = treeResets_;
    const toolkit::Answer answer = services_.messageBoxes.askYesNo(
        widgets_.window, QStringLiteral("Delete"),
        toolkit::displayText(actions_.deletionQuestion(items)), toolkit::Answer::No);
    // The question is modal, but a refresh may have replaced the tree while it was shown.
    if (answer != toolkit::Answer::Yes || !actions_.mayAct() || resets != treeResets_)
        return;
    if (treeFolder != nullptr)
        preferNeighbourOf(*treeFolder);
    actions_.deleteItems(std::move(items));
}

void CleanUpEntries::rescanFolder(const FolderNode& folder) {
    if (!actions_.mayAct() || widgets_.DirTree->isUpdating())
        return;
    actions_.rescanFolder(folderPathText(folder));
}

void CleanUpEntries::setStatus(const std::string& text) {
    guiThread_.post([this, text] { widgets_.showStatus(toolkit::displayText(text)); });
}

void CleanUpEntries::showMessage(const std::string& text) {
    guiThread_.post(
        [this, text] { services_.messageBoxes.showPlainMessage(toolkit::displayText(text)); });
}

void CleanUpEntries::offerDeletion(std::vector<ChosenItem> items, const std::string& why) {
    auto shared = std::make_shared<std::vector<ChosenItem>>(std::move(items));
    guiThread_.post([this, shared, why] {
        const toolkit::Answer answer = services_.messageBoxes.askYesNo(
            widgets_.window, QStringLiteral("Delete"),
            toolkit::displayText(why + "\n\n" + actions_.deletionQuestion(*shared)),
            toolkit::Answer::No);
        if (answer == toolkit::Answer::Yes)
            actions_.deleteItems(std::move(*shared));
    });
}

}  // namespace vorlent
