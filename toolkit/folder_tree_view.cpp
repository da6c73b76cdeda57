#include "toolkit/folder_tree_view.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <vector>

namespace vorlent::toolkit {

namespace {

// The longest slice of "*" between two turns of the window thread's other events.
constexpr auto kExpandSlice = std::chrono::milliseconds(8);
// Folders expanded between two readings of the clock.
constexpr int kFoldersPerClockReading = 32;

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
    setHorizontalScrollMode(ScrollPerPixel);
    // The one column is sized here, to the captions on screen, never by measuring every row.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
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
        // A folder without subfolders shows nothing more when "expanded": it stays closed.
        const FolderNode* node = folderModel_->nodeAt(index);
        if (node != nullptr && !node->children.empty()) {
            emit nodeExpanded(node);
        }
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (const FolderNode* node = folderModel_->nodeAt(index)) {
            emit nodeCollapsed(node);
        }
    });

    expandNext_.setSingleShot(true);
    expandNext_.setInterval(0);
    connect(&expandNext_, &QTimer::timeout, this, &FolderTreeView::expandSlice);
    // The nodes go away with the tree: "*" stops before the model lets go of them.
    connect(folderModel_, &QAbstractItemModel::modelAboutToBeReset, this,
            &FolderTreeView::stopExpanding);

    fitColumn_.setSingleShot(true);
    fitColumn_.setInterval(0);
    connect(&fitColumn_, &QTimer::timeout, this, &FolderTreeView::fitColumnToShownRows);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fitColumnLater(); });
    connect(this, &QTreeView::expanded, this, [this] { fitColumnLater(); });
    connect(this, &QTreeView::collapsed, this, [this] { fitColumnLater(true); });
    connect(folderModel_, &QAbstractItemModel::modelReset, this, [this] { fitColumnLater(true); });
    connect(folderModel_, &QAbstractItemModel::dataChanged, this, [this] { fitColumnLater(); });
    fitColumnLater(true);
}

QItemSelectionModel::SelectionFlags FolderTreeView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    // The classic tree keeps its selection: a click below or beside the nodes, and a Ctrl+click
    // or Ctrl+Space on the selected node, leave it where it is.
    if (!index.isValid()) {
        return QItemSelectionModel::NoUpdate;
    }
    const QItemSelectionModel::SelectionFlags command = QTreeView::selectionCommand(index, event);
    if (command.testFlag(QItemSelectionModel::Deselect) &&
        !command.testFlag(QItemSelectionModel::Select)) {
        return QItemSelectionModel::NoUpdate;
    }
    return command;
}

void FolderTreeView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Asterisk && currentIndex().isValid()) {
        expandBelow(currentIndex());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void FolderTreeView::expandBelow(const QModelIndex& top) {
    const FolderNode* node = folderModel_->nodeAt(top);
    if (node == nullptr)
        return;
    // A second "*" takes over from one under way.
    toExpand_.assign(1, node);
    expandSlice();
}

void FolderTreeView::expandSlice() {
    // Folders are expanded in the order they are shown, each below rows already laid out, so
    // that every expansion inserts its rows near the end of those shown and lays out only
    // them: no slice lays the whole tree out again.
    executeDelayedItemsLayout();
    const auto until = std::chrono::steady_clock::now() + kExpandSlice;
    int sinceClockReading = 0;
    while (!toExpand_.empty()) {
        const FolderNode* folder = toExpand_.back();
        toExpand_.pop_back();
        if (folder->children.empty())
            continue;
        expand(folderModel_->indexOf(folder));
        for (auto child = folder->children.rbegin(); child != folder->children.rend(); ++child)
            toExpand_.push_back(child->get());
        if (++sinceClockReading == kFoldersPerClockReading) {
            sinceClockReading = 0;
            if (std::chrono::steady_clock::now() >= until)
                break;
        }
    }
    if (!toExpand_.empty())
        expandNext_.start();
}

void FolderTreeView::stopExpanding() {
    toExpand_.clear();
    expandNext_.stop();
}

void FolderTreeView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    fitColumnLater();
}

void FolderTreeView::fitColumnLater(bool forget) {
    if (forget) {
        widestShown_ = 0;
    }
    // "*" on a large tree asks once per folder; one measuring afterwards is enough.
    if (!fitColumn_.isActive()) {
        fitColumn_.start();
    }
}

void FolderTreeView::fitColumnToShownRows() {
    const int bottom = viewport()->height();
    for (QModelIndex row = indexAt(QPoint(0, 0)); row.isValid(); row = indexBelow(row)) {
        const QRect place = visualRect(row);
        if (place.top() >= bottom) {
            break;
        }
        // The caption's left edge in the column, past its indent, and what it needs from there.
        const int left = place.left() - columnViewportPosition(0);
        widestShown_ = std::max(widestShown_, left + sizeHintForIndex(row).width());
    }
    const int width = captionColumnWidth();
    if (header()->sectionSize(0) != width) {
        header()->resizeSection(0, width);
    }
}

int FolderTreeView::captionColumnWidth() const {
    return std::max(viewport()->width(), widestShown_);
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
