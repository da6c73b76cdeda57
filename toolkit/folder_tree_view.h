#pragma once
// The folder tree view: a tree over FolderTreeModel, read-only, single selection.

#include <QTreeView>
#include <memory>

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

    // The selected node, nullptr when none or while detached.
    const FolderNode* selectedNode() const;
    // Selects the node and makes it current; nullptr empties the selection.
    void selectNode(const FolderNode* node);

signals:
    // Before the selection moves to another node (to is nullptr when it becomes empty).
    void selectionChanging(const vorlent::FolderNode* to);
    // After the selection moved; nullptr when it became empty. A reset of the model (an
    // update's begin or end) empties the selection without this signal, so a handler never
    // reads a node that the engine is changing.
    void selectionChanged(const vorlent::FolderNode* node);
    void nodeExpanded(const vorlent::FolderNode* node);
    void nodeCollapsed(const vorlent::FolderNode* node);

private:
    FolderTreeModel* folderModel_;  // child of this view
};

}  // namespace vorlent::toolkit
