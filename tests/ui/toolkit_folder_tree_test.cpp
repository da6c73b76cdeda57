// The folder tree model and view over the engine's nodes: index and parent consistency, the
// detached state during an update, lazy attachment of a large tree, pictures and signals.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/scan_model.h"
#include "toolkit/folder_tree_model.h"
#include "toolkit/folder_tree_view.h"
#include "toolkit/pictures.h"

namespace vorlent::toolkit {
namespace {

std::unique_ptr<FolderNode> makeNode(std::string name) {
    auto node = std::make_unique<FolderNode>();
    node->record.FolderName = std::move(name);
    return node;
}

// c:\ with a (holding a1, a2) and b (holding b1, which holds b11).
std::unique_ptr<FolderNode> smallTree() {
    // The references a and b outlast later additions to root, because a parent holds pointers to
    // its children and not the nodes themselves.
    auto root = makeNode("c:\\ - 10 b");
    FolderNode& a = root->addChild(makeNode("a - 6 b"));
    a.addChild(makeNode("a1 - 4 b"));
    a.addChild(makeNode("a2 - 2 b"));
    FolderNode& b = root->addChild(makeNode("b - 4 b"));
    // addChild returns the node just added, so the chained call puts b11 below b1 and not beside
    // it.
    b.addChild(makeNode("b1 - 4 b")).addChild(makeNode("b11 - 4 b"));
    return root;
}

// A root with `width` children, each holding `depth - 1` further levels of one child.
std::unique_ptr<FolderNode> wideTree(int width, int depth) {
    auto root = makeNode("c:\\");
    for (int i = 0; i < width; ++i) {
        FolderNode* node = &root->addChild(makeNode("folder " + std::to_string(i)));
        // Starts at 1 because the folder added above is the first level: depth 4 adds three more
        // below it, four folders for each child of the root.
        for (int level = 1; level < depth; ++level) {
            node = &node->addChild(makeNode("deeper"));
        }
    }
    return root;
}

const FolderNode& childAt(const FolderNode& node, std::size_t row) {
    return *node.children[row];
}

TEST(FolderTreeModel, PassesTheModelTesterThroughUpdatesAndTreeChanges) {
    std::unique_ptr<FolderNode> root;
    // The model is bound to the slot and not to a tree, so a root assigned later is seen without
    // telling the model which one it is.
    FolderTreeModel model(root);
    // The tester checks the model whenever it signals a change, and in Fatal mode an inconsistency
    // ends the whole test program instead of failing one expectation.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    EXPECT_EQ(model.rowCount(), 0);  // an empty slot shows nothing
    model.beginUpdate();
    root = smallTree();
    model.endUpdate();
    ASSERT_EQ(model.rowCount(), 1);

    model.beginUpdate();
    // Frees a1 and a2, so it has to happen while the model is detached and no index leads to them.
    // Afterwards the root holds a, b and c, and a is a leaf.
    root->children[0]->children.clear();
    root->addChild(makeNode("c - 1 b"));
    model.endUpdate();
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 3);
    EXPECT_FALSE(model.hasChildren(model.index(0, 0, model.index(0, 0))));
}

TEST(FolderTreeModel, IndexParentAndNodeAgreeForEveryNode) {
    std::unique_ptr<FolderNode> root = smallTree();
    FolderTreeModel model(root);

    forEachPreOrder(*root, [&](FolderNode& node) {
        const QModelIndex index = model.indexOf(&node);
        ASSERT_TRUE(index.isValid());
        EXPECT_EQ(model.nodeAt(index), &node);
        EXPECT_EQ(model.nodeAt(model.parent(index)), node.parent);
        EXPECT_EQ(model.index(index.row(), 0, model.parent(index)), index);
        EXPECT_EQ(model.data(index).toString().toStdString(), node.record.FolderName);
    });
    EXPECT_FALSE(model.indexOf(nullptr).isValid());
    EXPECT_FALSE(model.index(1, 0).isValid());  // the root is the only top-level row
    EXPECT_FALSE(model.index(0, 1).isValid());
    EXPECT_FALSE(model.index(2, 0, model.indexOf(root.get())).isValid());
}

TEST(FolderTreeModel, NodeRowsKeptAfterReorderingGiveTheRightIndexes) {
    std::unique_ptr<FolderNode> root = smallTree();
    FolderTreeModel model(root);
    model.beginUpdate();
    std::swap(root->children[0], root->children[1]);
    // Comes before endUpdate so that rows and positions agree again when the model shows the tree:
    // b is now row 0 and a row 1.
    root->renumberChildren();
    model.endUpdate();

    const FolderNode& b = childAt(*root, 0);
    EXPECT_EQ(model.indexOf(&b).row(), 0);
    EXPECT_EQ(model.index(0, 0, model.index(0, 0)), model.indexOf(&b));
    EXPECT_EQ(model.parent(model.indexOf(&childAt(b, 0))), model.indexOf(&b));
}

TEST(FolderTreeModel, NestedUpdatesStayDetachedUntilTheLastEnd) {
    std::unique_ptr<FolderNode> root = smallTree();
    FolderTreeModel model(root);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    model.beginUpdate();
    model.beginUpdate();
    // Closes only the inner update. One is still open, so the model goes on answering as if it
    // were empty, even for a root that still exists.
    model.endUpdate();
    EXPECT_TRUE(model.isUpdating());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.nodeAt(model.index(0, 0)), nullptr);
    EXPECT_FALSE(model.indexOf(root.get()).isValid());
    model.endUpdate();
    EXPECT_FALSE(model.isUpdating());
    EXPECT_EQ(model.rowCount(), 1);
    // The inner begin and the inner end add no reset of their own.
    EXPECT_EQ(resets.count(), 2);  // one to detach, one to show the tree again

    model.endUpdate();  // an unmatched end changes nothing
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(resets.count(), 2);
}

TEST(FolderTreeModel, ShowsTheSelectedPictureOnlyInTheSelectedState) {
    std::unique_ptr<FolderNode> root = smallTree();
    // The root has the same picture for both states and a has two different ones, so the checks
    // below cover both cases.
    root->imageIndex = kDriveNotReady;
    root->selectedImageIndex = kDriveNotReady;
    FolderNode& a = *root->children[0];
    a.imageIndex = kClosedFolder;
    a.selectedImageIndex = kOpenFolder;
    FolderTreeModel model(root);
    const std::array<QIcon, 3> pictures = treePictures();
    model.setPictures(pictures);

    // QIcon has no comparison of its own, so the icons are compared as rendered images, brought to
    // one pixel format so that only the pixels can differ.
    const auto imageOf = [](const QIcon& icon, QIcon::Mode mode) {
        return icon.pixmap(16, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const auto pictureImage = [&](int index) {
        return pictures[static_cast<std::size_t>(index)].pixmap(16).toImage().convertToFormat(
            QImage::Format_ARGB32);
    };
    const QIcon ofA = model.data(model.indexOf(&a), Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(imageOf(ofA, QIcon::Normal), pictureImage(kClosedFolder));
    EXPECT_EQ(imageOf(ofA, QIcon::Selected), pictureImage(kOpenFolder));

    a.imageIndex = kOpenFolder;  // expanded
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // Writing to the node sends no signal; this call is what tells a view to ask for the picture
    // again.
    model.nodeChanged(&a);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>(), model.indexOf(&a));
    const QIcon expanded = model.data(model.indexOf(&a), Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(imageOf(expanded, QIcon::Normal), pictureImage(kOpenFolder));

    const QIcon ofRoot = model.data(model.indexOf(root.get()), Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(imageOf(ofRoot, QIcon::Normal), pictureImage(kDriveNotReady));
    EXPECT_EQ(imageOf(ofRoot, QIcon::Selected), pictureImage(kDriveNotReady));

    model.beginUpdate();
    model.nodeChanged(&a);  // detached: nothing to tell
    EXPECT_EQ(changes.count(), 1);
    model.endUpdate();
}

TEST(FolderTreeModel, ShowsTheCaptionsItIsGivenDecodedForDisplayOnly) {
    auto root = makeNode("c:\\");
    FolderNode& odd = root->addChild(makeNode(std::string("caf\xc3\xa9 \xff", 7)));
    FolderTreeModel model(root);
    EXPECT_EQ(model.data(model.indexOf(&odd)).toString(), QStringLiteral("caf\u00e9 \ufffd"));
    EXPECT_EQ(odd.record.FolderName, std::string("caf\xc3\xa9 \xff", 7));

    std::vector<const FolderNode*> asked;
    model.setCaptions([&asked](const FolderNode& node) {
        asked.push_back(&node);
        return node.record.FolderName + " - \xff";
    });
    EXPECT_EQ(model.data(model.indexOf(&odd)).toString(),
              QStringLiteral("caf\u00e9 \ufffd - \ufffd"));
    EXPECT_EQ(asked, std::vector<const FolderNode*>{&odd});
}

TEST(FolderTreeModel, AttachesAHundredThousandFoldersWithoutVisitingThem) {
    std::unique_ptr<FolderNode> root;
    FolderTreeModel model(root);
    model.beginUpdate();
    root = wideTree(25'000, 4);  // 100,000 folders below the root
    model.endUpdate();

    const QModelIndex top = model.index(0, 0);
    ASSERT_EQ(model.rowCount(top), 25'000);
    const QModelIndex last = model.index(24'999, 0, top);
    EXPECT_EQ(model.nodeAt(last), root->children.back().get());
    QModelIndex deepest = last;
    // Three steps lead from the last child of the root, at level 1, to its leaf at level 4. The
    // climb below therefore takes four steps to reach the root again.
    for (int level = 1; level < 4; ++level) {
        deepest = model.index(0, 0, deepest);
    }
    ASSERT_TRUE(deepest.isValid());
    EXPECT_FALSE(model.hasChildren(deepest));
    QModelIndex climb = deepest;
    for (int level = 0; level < 4; ++level) {
        climb = model.parent(climb);
    }
    EXPECT_EQ(climb, top);
}

// Ten levels of two subfolders each below the root: 1,023 folders with subfolders (the root
// among them), 1,024 without.
std::unique_ptr<FolderNode> binaryTree() {
    auto root = makeNode("c:\\");
    std::vector<FolderNode*> level{root.get()};
    for (int depth = 0; depth < 10; ++depth) {
        std::vector<FolderNode*> next;
        for (FolderNode* node : level) {
            for (int child = 0; child < 2; ++child)
                next.push_back(&node->addChild(makeNode("f" + std::to_string(child))));
        }
        level = std::move(next);
    }
    return root;
}

// "*" on a large tree expands a slice at a time between the window thread's other events.
TEST(FolderTreeViewExpandAll, ALargeTreeIsExpandedInSlicesInTheOrderShownAndAResetStopsIt) {
    std::unique_ptr<FolderNode> root = binaryTree();
    FolderTreeView view{root};
    view.resize(300, 300);
    view.show();
    QApplication::processEvents();
    view.selectNode(root.get());
    std::vector<const FolderNode*> expanded;
    QObject::connect(&view, &FolderTreeView::nodeExpanded,
                     [&](const FolderNode* node) { expanded.push_back(node); });
    // Every expansion takes a while, so that no slice holds them all.
    QObject::connect(&view, &FolderTreeView::nodeExpanded, [] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        while (std::chrono::steady_clock::now() < until) {
        }
    });

    QTest::keyClick(&view, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_TRUE(view.isExpanding());
    EXPECT_LT(expanded.size(), 1023u);
    for (int turn = 0; turn < 10'000 && view.isExpanding(); ++turn)
        QApplication::processEvents();
    ASSERT_FALSE(view.isExpanding());

    // Each folder with subfolders once, in the order the tree shows them; every row is shown.
    std::vector<const FolderNode*> shownOrder;
    int rows = 0;
    for (QModelIndex row = view.folderModel().index(0, 0); row.isValid();
         row = view.indexBelow(row)) {
        ++rows;
        const FolderNode* node = view.folderModel().nodeAt(row);
        EXPECT_EQ(view.isExpanded(row), !node->children.empty());
        if (!node->children.empty())
            shownOrder.push_back(node);
    }
    EXPECT_EQ(rows, 1023 + 1024);
    EXPECT_EQ(expanded.size(), 1023u);
    EXPECT_EQ(expanded, shownOrder);

    // A reset, with which every update of the tree begins, ends a "*" under way: the tree may
    // be released at once.
    view.collapseAll();
    expanded.clear();
    QTest::keyClick(&view, Qt::Key_Asterisk, Qt::KeypadModifier);
    ASSERT_TRUE(view.isExpanding());
    view.beginUpdate();
    EXPECT_FALSE(view.isExpanding());
    const std::size_t before = expanded.size();
    root.reset();
    for (int turn = 0; turn < 20; ++turn)
        QApplication::processEvents();
    EXPECT_EQ(expanded.size(), before);
}

class FolderTreeViewTest : public testing::Test {
protected:
    // Declared before the view, which is bound to this slot: members are built in this order and
    // destroyed in reverse, so the view goes first.
    std::unique_ptr<FolderNode> root = smallTree();
    FolderTreeView view{root};

    void SetUp() override {
        view.folderModel().setPictures(treePictures());
        view.resize(300, 300);
        view.show();
        // The tests click and collapse nodes below the first level, which needs their rows to be
        // open; processing the events lets the view lay them out.
        view.expandAll();
        QApplication::processEvents();
    }
    QModelIndex indexOf(const FolderNode& node) { return view.folderModel().indexOf(&node); }
};

TEST_F(FolderTreeViewTest, IsSetUpAsAReadOnlyFolderTree) {
    EXPECT_TRUE(view.isHeaderHidden());
    EXPECT_EQ(view.indentation(), 19);
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(view.uniformRowHeights());
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::SingleSelection);
    // The selected row keeps its colour when the window is not the active one.
    EXPECT_EQ(view.palette().color(QPalette::Inactive, QPalette::Highlight),
              view.palette().color(QPalette::Active, QPalette::Highlight));
}

TEST_F(FolderTreeViewTest, AnnouncesASelectionBeforeAndAfterItMoves) {
    std::vector<std::string> events;
    QObject::connect(&view, &FolderTreeView::selectionChanging, [&](const FolderNode* to) {
        events.push_back("changing " + (to ? to->record.FolderName : "none") + " while " +
                         (view.selectedNode() ? view.selectedNode()->record.FolderName : "none"));
    });
    QObject::connect(&view, &FolderTreeView::selectionChanged, [&](const FolderNode* node) {
        events.push_back("changed " + (node ? node->record.FolderName : "none"));
    });
    const FolderNode& a = childAt(*root, 0);
    const FolderNode& b1 = childAt(childAt(*root, 1), 0);

    view.selectNode(&a);
    view.selectNode(&a);  // no move, no signal
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(indexOf(b1)).center());
    view.selectNode(nullptr);

    const std::vector<std::string> expected{"changing a - 6 b while none",     "changed a - 6 b",
                                            "changing b1 - 4 b while a - 6 b", "changed b1 - 4 b",
                                            "changing none while b1 - 4 b",    "changed none"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(view.selectedNode(), nullptr);
}

TEST_F(FolderTreeViewTest, ReportsExpandAndCollapseWithTheNode) {
    std::vector<const FolderNode*> expanded;
    std::vector<const FolderNode*> collapsed;
    QObject::connect(&view, &FolderTreeView::nodeExpanded,
                     [&](const FolderNode* node) { expanded.push_back(node); });
    QObject::connect(&view, &FolderTreeView::nodeCollapsed,
                     [&](const FolderNode* node) { collapsed.push_back(node); });
    const FolderNode& b = childAt(*root, 1);
    // Works because SetUp expanded every node. It did so before the handlers were connected, so
    // those expansions are not in the lists, and each list holds b alone.
    view.collapse(indexOf(b));
    view.expand(indexOf(b));
    EXPECT_EQ(collapsed, std::vector<const FolderNode*>{&b});
    EXPECT_EQ(expanded, std::vector<const FolderNode*>{&b});
}

TEST_F(FolderTreeViewTest, HoldsNoNodeWhileUpdatingSoTheTreeMayBeReleased) {
    const FolderNode& a2 = childAt(childAt(*root, 0), 1);
    view.selectNode(&a2);
    QPersistentModelIndex held(indexOf(a2));
    // Created after the selection above, so the count starts at zero and covers just the update.
    QSignalSpy selectionSignals(&view, &FolderTreeView::selectionChanged);

    view.beginUpdate();
    EXPECT_FALSE(view.updatesEnabled());
    // A model reset invalidates persistent indexes too, so even an index kept by other code no
    // longer leads to a node.
    EXPECT_FALSE(held.isValid());
    EXPECT_FALSE(view.currentIndex().isValid());
    EXPECT_EQ(view.selectedNode(), nullptr);

    // The engine releases the whole tree while the view keeps being painted and asked.
    root.reset();
    view.setUpdatesEnabled(true);  // paint anyway: a detached model must stand it
    // grab() paints at once, so any use of a released node would happen here and not in some later
    // event.
    view.viewport()->grab();
    view.expandAll();
    QApplication::processEvents();
    view.setUpdatesEnabled(false);
    EXPECT_EQ(view.folderModel().rowCount(), 0);

    // The new root goes into the same slot before endUpdate, when the model starts to read from it
    // again.
    root = makeNode("d:\\ - 0 b");
    view.endUpdate();
    EXPECT_TRUE(view.updatesEnabled());
    EXPECT_EQ(selectionSignals.count(), 0);  // a reset never reports a selection
    ASSERT_EQ(view.folderModel().rowCount(), 1);
    EXPECT_EQ(view.folderModel().data(view.folderModel().index(0, 0)).toString(),
              QStringLiteral("d:\\ - 0 b"));
    // Paints once more, now with the new tree attached.
    view.viewport()->grab();
}

TEST_F(FolderTreeViewTest, RepaintStaysOffAcrossNestedUpdates) {
    view.beginUpdate();
    view.beginUpdate();
    view.endUpdate();
    // The inner end must not switch painting back on, since the outer update may still be changing
    // the tree.
    EXPECT_FALSE(view.updatesEnabled());
    EXPECT_TRUE(view.isUpdating());
    view.endUpdate();
    EXPECT_TRUE(view.updatesEnabled());
    EXPECT_FALSE(view.isUpdating());
}

}  // namespace
}  // namespace vorlent::toolkit
