#include "ui/folder_views.h"

#include <QLabel>
#include <QTabWidget>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "session/listing/size_text_order.h"
#include "session/scan/folder_caption.h"
#include "session/scan/folder_paths.h"
#include "session/scan/selected_folder.h"
#include "session/scan/space_figures.h"
#include "toolkit/folder_tree_view.h"
#include "toolkit/report_list_view.h"
#include "toolkit/row_block.h"
#include "toolkit/text.h"

namespace vorlent {

namespace {

constexpr char kMountedText[] =
    "Another volume is mounted on this folder; it is not part of this drive.";

// What the ordering reads of a row; a row without a sub-item reads as an empty text, which
// sorts after every number.
SizeTextRow sizeTextRowOf(const toolkit::RowTexts& row) {
    return {row.caption(), row.subItem(0)};
}

}  // namespace

FolderViews::FolderViews(FolderWidgets widgets, const WindowServices& services, ScanRun& run)
    : widgets_(std::move(widgets)),
      format_(services.format),
      model_(services.model),
      drives_(services.drives),
      mountPoints_(services.mountPoints),
      run_(run),
      view_(widgets_.files),
      listing_(services.model, services.fileSystem, view_, services.format) {
    view_.setListing(listing_);
    view_.setMessageBoxes(services.messageBoxes);
    run.setCutShortListing([this] { listing_.cutShort(); });

    toolkit::FolderTreeView* tree = widgets_.DirTree;
    connect(tree, &toolkit::FolderTreeView::selectionChanging, this,
            [this](const FolderNode* to) { DirTreeChanging(to); });
    connect(tree, &toolkit::FolderTreeView::selectionChanged, this, &FolderViews::DirTreeChange);
    connect(tree, &toolkit::FolderTreeView::nodeExpanded, this, &FolderViews::DirTreeExpanded);
    connect(tree, &toolkit::FolderTreeView::nodeCollapsed, this, &FolderViews::DirTreeCollapsed);
    tree->folderModel().setCaptions(
        [this](const FolderNode& node) { return folderCaption(node, format_); });
    tree->folderModel().setToolTips([this](const FolderNode& node) { return folderToolTip(node); });
    connect(widgets_.files.filelist, &toolkit::ReportListView::columnClicked, this,
            [this](int column) { filelistColumnClick(column); });
    widgets_.files.filelist->setCellToolTips([this](int row, int) { return fileToolTip(row); });
    connect(widgets_.duplist, &toolkit::ReportListView::columnClicked, this,
            [this](int column) { duplistColumnClick(column); });
}

FolderViews::~FolderViews() = default;

void FolderViews::DirTreeChange(const FolderNode* node) {
    // While the tree is in an update a scan or a clearing may be changing or releasing the
    // records; the labels then keep what they show, and so they do when nothing is selected.
    const FolderRecord* record =
        (node == nullptr || widgets_.DirTree->isUpdating()) ? nullptr : &node->record;
    const std::optional<SelectedFolderFigures> figures = selectedFolderFigures(record, format_);
    if (!figures)
        return;
    for (const auto& [caption, text] : figures->inOrder()) {
        if (QLabel* label = widgets_.selectedFolderCaptions.find(caption))
            label->setText(toolkit::displayText(text));
    }
}

bool FolderViews::DirTreeChanging(const FolderNode*) {
    return true;
}

void FolderViews::DirTreeExpanded(const FolderNode* node) {
    setFolderPicture(node, kOpenFolder);
}

void FolderViews::DirTreeCollapsed(const FolderNode* node) {
    setFolderPicture(node, kClosedFolder);
}

QString FolderViews::folderToolTip(const FolderNode& node) const {
    QString tip = toolkit::displayText(folderSpaceText(node.record, format_));
    const QString unlisted = unlistedToolTip(node);
    if (!unlisted.isEmpty())
        tip += QStringLiteral("\n") + unlisted;
    return tip;
}

QString FolderViews::unlistedToolTip(const FolderNode& node) const {
    // The walk marks the folders it could not list; the tree shows them as empty folders.
    if (!node.unreadable)
        return {};
    // The walk does not enter another volume: where one is mounted, the folder is not
    // unreadable but belongs to that volume, which has its own letter where it has one.
    const ScanDrive& drive = run_.scanDrive();
    if (node.parent && drive.drive) {
        const std::string native = nativeFolderPath(node, drive.drive->mountPoint);
        for (const auto& [letter, other] : drives_.drives()) {
            if (other.mountPoint == native) {
                return QStringLiteral("%1 It is drive %2: in the drive box.")
                    .arg(QLatin1String(kMountedText), QChar::fromLatin1(letter));
            }
        }
        if (std::find(mountPoints_.begin(), mountPoints_.end(), native) != mountPoints_.end())
            return QLatin1String(kMountedText);
    }
    return QStringLiteral("This folder could not be read; it counts as empty.");
}

QString FolderViews::fileToolTip(int row) const {
    const toolkit::ReportListView& list = *widgets_.files.filelist;
    if (row < 0 || row >= list.rowCount())
        return {};
    const FileListWindowView::LinkedFile* linked = view_.linkedFile(list.rowTexts(row).caption());
    if (!linked)
        return {};
    const QString names =
        QStringLiteral("This file has %1 names (hard links).").arg(linked->linkCount);
    // The folder's own bytes as the scan counted them tell, where the listed sizes add up to
    // them, whether the linked files' bytes were counted here or at another of their names.
    // A folder changed since the scan adds up to neither, and gets the rule alone.
    const FolderNode* folder = model_.ListedNode.load();
    std::optional<std::int64_t> counted;
    if (folder && !widgets_.DirTree->isUpdating())
        counted = folder->record.FileBytes.get();
    const std::int64_t linkedBytes = view_.linkedBytes();
    if (counted && linkedBytes > 0 && *counted == view_.singleNameBytes()) {
        return names + QStringLiteral(
                           " Its bytes were counted once, at another of its names that the scan "
                           "met first, so \"Space used by files\" leaves them out here.");
    }
    if (counted && linkedBytes > 0 && *counted == view_.singleNameBytes() + linkedBytes) {
        return names + QStringLiteral(
                           " Its bytes were counted here, once; its other names add nothing more.");
    }
    return names + QStringLiteral(
                       " Its bytes are counted once, at the first of its names that the scan met, "
                       "which may lie in another folder.");
}

void FolderViews::setFolderPicture(const FolderNode* node, TreeImage picture) {
    if (node == nullptr || widgets_.DirTree->isUpdating())
        return;
    // The node is the scan model's, which the tree only shows. Its picture is written here, on
    // the window thread, and only while the tree is not in an update: the scan thread changes
    // nodes only inside an update, and the tree lets go of every node before one begins, so
    // no other thread touches the node meanwhile.
    const_cast<FolderNode*>(node)->imageIndex = picture;
    widgets_.DirTree->folderModel().nodeChanged(node);
}

void FolderViews::listSelectedFolderFiles() {
    view_.keepStatus(false);
    // The tree hands out no node while it is in an update, so a scan's nodes are never listed.
    listing_.listSelectedFolder(widgets_.DirTree->selectedNode(), run_.scanDrive());
}

void FolderViews::showRefreshedFolder() {
    const FolderNode* selected = widgets_.DirTree->selectedNode();
    DirTreeChange(selected);
    QTabWidget* pages = widgets_.files.Pagelister;
    if (pages->currentWidget() == nullptr ||
        !pages->currentWidget()->isAncestorOf(widgets_.files.filelist)) {
        return;
    }
    listing_.cutShort();
    view_.keepStatus(true);
    listing_.listSelectedFolder(selected, run_.scanDrive());
}

void FolderViews::filelistColumnClick(int column) {
    sortBySizeText(*widgets_.files.filelist, column, QStringLiteral("Size"));
}

void FolderViews::duplistColumnClick(int column) {
    sortBySizeText(*widgets_.duplist, column, QStringLiteral("Count"));
}

void FolderViews::sortBySizeText(toolkit::ReportListView& list, int column,
                                 const QString& sortCaption) {
    const std::vector<toolkit::ListColumn>& columns = list.columns();
    // The caption decides, not the position: a click on "Name" does nothing.
    if (column < 0 || column >= static_cast<int>(columns.size()) ||
        columns[static_cast<std::size_t>(column)].caption != sortCaption) {
        return;
    }
    SortDirection = nextSortDirection(SortDirection);
    const int direction = SortDirection;
    // The count texts carry the regional thousands separator, which the ordering removes. A
    // long list is sorted on a thread of its own, which gets its own copy of the separator.
    list.sortRowsByTextsAway([direction, thousands = format_.separators().thousands](
                                 const toolkit::RowTexts& row1, const toolkit::RowTexts& row2) {
        return CompareSizeText(sizeTextRowOf(row1), sizeTextRowOf(row2), direction, thousands);
    });
}

}  // namespace vorlent
