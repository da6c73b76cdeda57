#pragma once
// A Qt item model over the engine's own folder tree, so that a tree of millions of folders
// needs no widget item per folder. The model reads the nodes lazily: the view asks only for
// the rows it shows, so attaching a tree of any size takes no longer than attaching one node.
//
// While an update is open the model is detached: it holds no node pointer, hands out no
// index and reports no rows, so the engine may add, reorder and release nodes freely. When
// the last update ends the model resets and shows the tree that the root slot then holds.

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/scan_model.h"

namespace vorlent::toolkit {

class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    // The root slot (ScanModel::root) is read each time the model attaches; the slot must
    // outlive the model.
    explicit FolderTreeModel(const std::unique_ptr<FolderNode>& root, QObject* parent = nullptr);

    // The pictures by image index (0 closed, 1 open, 2 not ready). A node shows the picture
    // of its imageIndex and, while selected, that of its selectedImageIndex. Set them before
    // the view is shown; rows already drawn change at their next repaint.
    void setPictures(std::array<QIcon, 3> pictures);

    // The caption of a node, asked for as its row is drawn or measured (the rows shown only,
    // so a tree of any size costs the same); without one a node shows its name.
    using Captions = std::function<std::string(const FolderNode& node)>;
    void setCaptions(Captions captions);

    // The tooltip of a node, asked for when the pointer rests on it (only then, so it may take
    // a moment); an empty text shows none. Asked only while attached.
    using ToolTips = std::function<QString(const FolderNode& node)>;
    void setToolTips(ToolTips toolTips);

    // Updates nest; the model is detached from the first begin to the last end.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return updateDepth_ > 0; }

    // The node of an index; nullptr for an invalid index and while detached.
    const FolderNode* nodeAt(const QModelIndex& index) const;
    // The index of a node of the attached tree; invalid for nullptr and while detached.
    QModelIndex indexOf(const FolderNode* node) const;
    // Tells the views that the node's text or pictures changed. Nothing while detached.
    void nodeChanged(const FolderNode* node);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const QIcon& pictureFor(const FolderNode& node) const;
    void rebuildIcons();

    const std::unique_ptr<FolderNode>& rootSlot_;
    // The root shown while attached; nullptr while detached or when the slot is empty.
    const FolderNode* shownRoot_ = nullptr;
    int updateDepth_ = 0;
    std::array<QIcon, 3> pictures_;
    Captions captions_;
    ToolTips toolTips_;
    // One icon per pair (normal picture, selected picture), so that the view's selected
    // state picks the selected picture without the model knowing the selection.
    std::array<std::array<QIcon, 3>, 3> icons_;
};

}  // namespace vorlent::toolkit
