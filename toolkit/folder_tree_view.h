#pragma once
// The folder tree view: a tree over FolderTreeModel, read-only, single selection. Once a folder
// is selected one stays selected: a click beside the nodes leaves the selection where it is.
// Every caption is shown whole; the column is as wide as the widest caption shown so far, and a
// horizontal scroll bar appears when that is wider than the view. Only the rows on screen are
// measured, so a tree of any size costs no more than the rows the user sees.

#include <QTimer>
#include <QTreeView>
#include <memory>
#include <string>
#include <vector>

#include "engine/scan_model.h"
#include "toolkit/folder_tree_model.h"

namespace vorlent::toolkit {

class FolderTreeView : public QTreeView {
    Q_OBJECT

public:
    // Header hidden, indent 19, no editing, uniform row heights; the selection stays visible
    // when the tree loses the focus. The view owns its model.
    explicit FolderTreeView(const std::unique_ptr<FolderNode>& root, QWidget* parent = nullptr);

    FolderTreeModel& folderModel() { return *folderModel_; }
    const FolderTreeModel& folderModel() const { return *folderModel_; }

    // Forward to the model and suspend repainting until the last end. beginUpdate returns
    // with the view holding no reference to any node.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return folderModel_->isUpdating(); }
    // Whether "*" has folders left to expand.
    bool isExpanding() const { return !toExpand_.empty(); }

    // The selected node, nullptr when none or while detached.
    const FolderNode* selectedNode() const;
    // Selects the node and makes it current; nullptr empties the selection.
    void selectNode(const FolderNode* node);

    // A folder named by its names from the root's child down (empty: the root), so that it
    // can be found again in a tree walked anew.
    using FolderNames = std::vector<std::string>;
    static FolderNames namesOf(const FolderNode& node);
    // Notes the place the view shows, by names: the expanded folders, the folder at the top of
    // the view and the selected one (folder_tree_place.cpp). Before an update of a tree walked
    // anew; nothing while the view is in an update.
    void rememberPlace();
    // After that update: expands the folders noted that the new tree still holds, selects the
    // first of the preferred folders that it holds, else the selected one or the nearest
    // folder above it that it holds, and puts the folder noted at the top again. The
    // preference holds for the next restore only.
    void restorePlace();
    void preferSelection(std::vector<FolderNames> folders);
    // The folder of those names in the tree shown; with nearest, the deepest folder on the way
    // that the tree still holds. nullptr when none (and while detached).
    const FolderNode* nodeNamed(const FolderNames& names, bool nearest) const;

signals:
    // Before the selection moves to another node (to is nullptr when it becomes empty).
    void selectionChanging(const vorlent::FolderNode* to);
    // After the selection moved; nullptr when it became empty. A reset of the model (an
    // update's begin or end) empties the selection without this signal, so a handler never
    // reads a node that the engine is changing.
    void selectionChanged(const vorlent::FolderNode* node);
    void nodeExpanded(const vorlent::FolderNode* node);
    void nodeCollapsed(const vorlent::FolderNode* node);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event = nullptr) const override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Measures the rows on screen once the events in hand are done, and widens the column to
    // the widest of them; forget drops what was measured before (rows have gone).
    void fitColumnLater(bool forget = false);
    void fitColumnToShownRows();
    // The view's width, or the widest caption measured since the rows shown last shrank (a
    // collapse, a new tree), when that is wider.
    int captionColumnWidth() const;
    // "*": expands the node and every folder below it that has subfolders, a slice at a time
    // between the window thread's other events, so that a million folders never hold it up.
    void expandBelow(const QModelIndex& top);
    void expandSlice();
    void stopExpanding();

    FolderTreeModel* folderModel_;  // child of this view
    QTimer fitColumn_;
    // The folders "*" has yet to expand, the next one last; their subfolders follow them.
    std::vector<const FolderNode*> toExpand_;
    QTimer expandNext_;
    // The widest caption measured on screen since the rows shown last shrank, with its indent.
    int widestShown_ = 0;
    // The place noted by rememberPlace.
    struct Place {
        bool noted = false;
        std::vector<FolderNames> expanded;  // parents before their children
        FolderNames top;
        FolderNames selected;
        bool hadSelection = false;
    };
    Place place_;
    std::vector<FolderNames> preferred_;
};

}  // namespace vorlent::toolkit
