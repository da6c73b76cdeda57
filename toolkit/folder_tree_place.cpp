// The folder tree view's place, kept across a tree walked anew: the nodes are new, so the
// place is noted by the folders' names as listed and found again name by name.

#include <QScrollBar>
#include <utility>

#include "toolkit/folder_tree_view.h"

namespace vorlent::toolkit {

namespace {

// The node of those names below the root; nullptr when the tree no longer holds it. With
// nearest, the deepest folder on the way that it still holds.
const FolderNode* findByNames(const FolderNode* root, const FolderTreeView::FolderNames& names,
                              bool nearest) {
    const FolderNode* at = root;
    for (const std::string& name : names) {
        const FolderNode* found = nullptr;
        if (at != nullptr) {
            for (const auto& child : at->children) {
                if (child->record.FolderName == name) {
                    found = child.get();
                    break;
                }
            }
        }
        if (found == nullptr)
            return nearest ? at : nullptr;
        at = found;
    }
    return at;
}

}  // namespace

FolderTreeView::FolderNames FolderTreeView::namesOf(const FolderNode& node) {
    FolderNames names;
    for (const FolderNode* at = &node; at->parent != nullptr; at = at->parent)
        names.push_back(at->record.FolderName);
    return {names.rbegin(), names.rend()};
}

const FolderNode* FolderTreeView::nodeNamed(const FolderNames& names, bool nearest) const {
    const FolderNode* root = folderModel_->nodeAt(folderModel_->index(0, 0));
    return root ? findByNames(root, names, nearest) : nullptr;
}

void FolderTreeView::preferSelection(std::vector<FolderNames> folders) {
    preferred_ = std::move(folders);
}

void FolderTreeView::rememberPlace() {
    place_ = Place();
    if (folderModel_->isUpdating())
        return;
    place_.noted = true;
    // Only the expanded folders are visited, so this costs the rows the user opened.
    std::vector<QModelIndex> pending;
    const int tops = folderModel_->rowCount();
    for (int row = tops - 1; row >= 0; --row)
        pending.push_back(folderModel_->index(row, 0));
    while (!pending.empty()) {
        const QModelIndex index = pending.back();
        pending.pop_back();
        if (!isExpanded(index))
            continue;
        if (const FolderNode* node = folderModel_->nodeAt(index))
            place_.expanded.push_back(namesOf(*node));
        for (int row = folderModel_->rowCount(index) - 1; row >= 0; --row)
            pending.push_back(folderModel_->index(row, 0, index));
    }
    if (const FolderNode* top = folderModel_->nodeAt(indexAt(QPoint(0, 0))))
        place_.top = namesOf(*top);
    if (const FolderNode* selected = selectedNode()) {
        place_.selected = namesOf(*selected);
        place_.hadSelection = true;
    }
}

void FolderTreeView::restorePlace() {
    const Place place = std::exchange(place_, Place());
    const std::vector<FolderNames> preferred = std::exchange(preferred_, {});
    if (!place.noted || folderModel_->isUpdating())
        return;
    const FolderNode* root = folderModel_->nodeAt(folderModel_->index(0, 0));
    if (root == nullptr)
        return;
    for (const FolderNames& names : place.expanded) {
        if (const FolderNode* node = findByNames(root, names, false))
            expand(folderModel_->indexOf(node));
    }
    const FolderNode* chosen = nullptr;
    for (const FolderNames& names : preferred) {
        chosen = findByNames(root, names, false);
        if (chosen != nullptr)
            break;
    }
    if (chosen == nullptr && place.hadSelection)
        chosen = findByNames(root, place.selected, true);
    if (chosen != nullptr) {
        selectionModel()->setCurrentIndex(folderModel_->indexOf(chosen),
                                          QItemSelectionModel::ClearAndSelect);
    }
    if (const FolderNode* top = findByNames(root, place.top, true))
        scrollTo(folderModel_->indexOf(top), PositionAtTop);
    // The selection stays in sight when the rows above it changed.
    if (chosen != nullptr)
        scrollTo(folderModel_->indexOf(chosen), EnsureVisible);
}

}  // namespace vorlent::toolkit
