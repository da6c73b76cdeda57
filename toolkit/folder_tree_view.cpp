#include "toolkit/folder_tree_view.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace vorlent::toolkit {

namespace {

// Announces a move of the selection before it happens, which QItemSelectionModel itself
// does not do.
class AnnouncingSelectionModel : public QItemSelectionModel {
public:
    AnnouncingSelectionModel(FolderTreeModel& model, FolderTreeView& view)
        : QItemSelectionModel(&model, &view), model_(model), view_(view) {}

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, SelectionFlags command) override {
        const FolderNode* from = view_.selectedNode();
        const FolderNode* to = from;
        if (command.testFlag(Clear) || command.testFlag(Deselect)) {
            to = nullptr;
        }
        if (command.testFlag(Select) && !selection.isEmpty()) {
            to = model_.nodeAt(selection.first().topLeft());
        }
        if (to != from) {
            emit view_.selectionChanging(to);
        }
        QItemSelectionModel::select(selection, command);
    }

private:
    FolderTreeModel& model_;
    FolderTreeView& view_;
};

}  // namespace

FolderTreeView::FolderTreeView(const std::unique_ptr<FolderNode>& root, QWidget* parent)
    : QTreeView(parent), folderModel_(new FolderTreeModel(root, this)) {
    setHeaderHidden(true);
    setIndentation(19);
    setEditTriggers(NoEditTriggers);
    setUniformRowHeights(true);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setModel(folderModel_);
    QItemSelectionModel* previous = selectionModel();
    setSelectionModel(new AnnouncingSelectionModel(*folderModel_, *this));
    delete previous;

    // The inactive palette draws the selection as the active one does, so the selected folder
    // stays visible while another control has the focus.
    QPalette shades = palette();
    shades.setColor(QPalette::Inactive, QPalette::Highlight,
                    shades.color(QPalette::Active, QPalette::Highlight));
    shades.setColor(QPalette::Inactive, QPalette::HighlightedText,
                    shades.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(shades);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit selectionChanged(selectedNode()); });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (const FolderNode* node = folderModel_->nodeAt(index)) {
            emit nodeExpanded(node);
        }
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (const FolderNode* node = folderModel_->nodeAt(index)) {
            emit nodeCollapsed(node);
        }
    });
}

void FolderTreeView::beginUpdate() {
    if (!folderModel_->isUpdating()) {
        setUpdatesEnabled(false);
    }
    folderModel_->beginUpdate();
}

void FolderTreeView::endUpdate() {
    folderModel_->endUpdate();
    if (!folderModel_->isUpdating()) {
        setUpdatesEnabled(true);
    }
}

const FolderNode* FolderTreeView::selectedNode() const {
    const QModelIndexList chosen = selectionModel()->selectedIndexes();
    return chosen.isEmpty() ? nullptr : folderModel_->nodeAt(chosen.first());
}

void FolderTreeView::selectNode(const FolderNode* node) {
    const QModelIndex index = folderModel_->indexOf(node);
    if (!index.isValid()) {
        selectionModel()->select(QItemSelection(), QItemSelectionModel::Clear);
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

}  // namespace vorlent::toolkit
