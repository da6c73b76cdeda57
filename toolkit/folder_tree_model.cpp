#include "toolkit/folder_tree_model.h"

#include "toolkit/pictures.h"
#include "toolkit/text.h"

namespace vorlent::toolkit {

namespace {

// Nothing is checked here: callers test shownRoot_ first, since an index kept across an update may
// point to a released node.
FolderNode* mutableNode(const QModelIndex& index) {
    return static_cast<FolderNode*>(index.internalPointer());
}

}  // namespace

FolderTreeModel::FolderTreeModel(const std::unique_ptr<FolderNode>& root, QObject* parent)
    : QAbstractItemModel(parent), rootSlot_(root), shownRoot_(root.get()) {}

void FolderTreeModel::setPictures(std::array<QIcon, 3> pictures) {
    pictures_ = std::move(pictures);
    rebuildIcons();
}

void FolderTreeModel::setCaptions(Captions captions) {
    captions_ = std::move(captions);
}

void FolderTreeModel::setToolTips(ToolTips toolTips) {
    toolTips_ = std::move(toolTips);
}

void FolderTreeModel::rebuildIcons() {
    const QList<int> sizes{16, 32};
    // At plain, double and the screens' own pixel ratio: the pictures are drawn for each, and
    // a screen that scales the window gets its own rather than a small one scaled up.
    QList<qreal> ratios{1.0, 2.0};
    if (const qreal screen = screenPixelRatio(); !ratios.contains(screen))
        ratios.push_back(screen);
    for (std::size_t normal = 0; normal < 3; ++normal) {
        for (std::size_t selected = 0; selected < 3; ++selected) {
            QIcon icon;
            for (const int size : sizes) {
                for (const qreal ratio : ratios) {
                    icon.addPixmap(pictures_[normal].pixmap(QSize(size, size), ratio),
                                   QIcon::Normal);
                    icon.addPixmap(pictures_[selected].pixmap(QSize(size, size), ratio),
                                   QIcon::Selected);
                }
            }
            icons_[normal][selected] = icon;
        }
    }
}

const QIcon& FolderTreeModel::pictureFor(const FolderNode& node) const {
    // An image index of 3 or more falls back to the not-ready picture, which keeps the array
    // access in range.
    const std::size_t normal = node.imageIndex < 3 ? node.imageIndex : std::size_t{kDriveNotReady};
    const std::size_t selected =
        node.selectedImageIndex < 3 ? node.selectedImageIndex : std::size_t{kDriveNotReady};
    return icons_[normal][selected];
}

void FolderTreeModel::beginUpdate() {
    // Only the step from 0 to 1 detaches; a nested begin just raises the depth.
    if (updateDepth_++ > 0) {
        return;
    }
    beginResetModel();
    // Cleared inside the reset, so a view that asks again when it ends finds no rows.
    shownRoot_ = nullptr;
    endResetModel();
}

void FolderTreeModel::endUpdate() {
    // An end without a begin is ignored and leaves the depth at 0. From depth 2, the first end
    // returns at 1 and the second attaches the tree.
    if (updateDepth_ == 0 || --updateDepth_ > 0) {
        return;
    }
    beginResetModel();
    // Read anew because the slot may hold another root by now, or none, in which case the model
    // stays empty.
    shownRoot_ = rootSlot_.get();
    endResetModel();
}

const FolderNode* FolderTreeModel::nodeAt(const QModelIndex& index) const {
    // The internal pointer of another model's index need not be a FolderNode.
    if (shownRoot_ == nullptr || !index.isValid() || index.model() != this) {
        return nullptr;
    }
    return mutableNode(index);
}

QModelIndex FolderTreeModel::indexOf(const FolderNode* node) const {
    if (shownRoot_ == nullptr || node == nullptr) {
        return {};
    }
    // The root is always row 0, whatever its row field holds. For other nodes, row must equal the
    // position among the parent's children, or this index would differ from the one index() makes.
    const int row = node->parent == nullptr ? 0 : static_cast<int>(node->row);
    return createIndex(row, 0, const_cast<FolderNode*>(node));
}

void FolderTreeModel::nodeChanged(const FolderNode* node) {
    const QModelIndex index = indexOf(node);
    if (index.isValid()) {
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::DecorationRole});
    }
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (shownRoot_ == nullptr || row < 0 || column != 0) {
        return {};
    }
    if (!parent.isValid()) {
        // The invalid index stands above the root, so its only child is the root at row 0.
        return row == 0 ? createIndex(0, 0, const_cast<FolderNode*>(shownRoot_)) : QModelIndex{};
    }
    const FolderNode* node = mutableNode(parent);
    // Negative rows were turned away above, so the cast cannot wrap.
    if (static_cast<std::size_t>(row) >= node->children.size()) {
        return {};
    }
    return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
    if (shownRoot_ == nullptr || !child.isValid()) {
        return {};
    }
    const FolderNode* above = mutableNode(child)->parent;
    if (above == nullptr) {
        return {};
    }
    // An index needs the row of the parent within its own parent, not the child's row; the root
    // again counts as row 0.
    const int row = above->parent == nullptr ? 0 : static_cast<int>(above->row);
    return createIndex(row, 0, const_cast<FolderNode*>(above));
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children, as is usual in Qt tree models.
    if (shownRoot_ == nullptr || parent.column() > 0) {
        return 0;
    }
    if (!parent.isValid()) {
        return 1;
    }
    return static_cast<int>(mutableNode(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
    const FolderNode* node = nodeAt(index);
    if (node == nullptr) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return displayText(captions_ ? captions_(*node) : node->record.FolderName);
        case Qt::DecorationRole:
            return pictureFor(*node);
        case Qt::ToolTipRole:
            return toolTips_ ? QVariant(toolTips_(*node)) : QVariant();
        default:
            return {};
    }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
    if (nodeAt(index) == nullptr) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace vorlent::toolkit
