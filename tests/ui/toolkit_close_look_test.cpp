// What a close look at the toolkit's controls found: the folder tree keeps its selection when a
// click hits no node, shows deep captions whole with a horizontal scroll bar, and gives a folder
// without subfolders no expansion; the drive box cuts a long entry short with its whole text as
// the tooltip and opens a list as wide as the entries; a list cell cut short shows its whole
// text as a tooltip; a control that loses the focus by being disabled gets it back.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/fs/drive_table.h"
#include "engine/scan_model.h"
#include "toolkit/drive_box.h"
#include "toolkit/focus_keeping.h"
#include "toolkit/folder_tree_view.h"
#include "toolkit/pictures.h"
#include "toolkit/report_list_view.h"

namespace vorlent::toolkit {
namespace {

std::unique_ptr<FolderNode> makeNode(std::string name) {
    auto node = std::make_unique<FolderNode>();
    node->record.FolderName = std::move(name);
    return node;
}

// The tree as the main window's page holds it: 267 pixels wide.
class TreeOnPage : public testing::Test {
protected:
    std::unique_ptr<FolderNode> root = makeNode("c:\\ - 9.81 GB");
    std::unique_ptr<FolderTreeView> view;

    void show() {
        view = std::make_unique<FolderTreeView>(root);
        view->folderModel().setPictures(treePictures());
        view->resize(267, 289);
        view->show();
        settle();
    }
    // The column is fitted once the events in hand are done.
    static void settle() {
        for (int round = 0; round < 5; ++round)
            QApplication::processEvents();
    }
    QModelIndex indexOf(const FolderNode& node) { return view->folderModel().indexOf(&node); }
    // What the caption needs from the column's left edge: its indent and its picture and text.
    int neededWidth(const FolderNode& node) {
        const QModelIndex index = indexOf(node);
        return view->visualRect(index).left() - view->columnViewportPosition(0) +
               view->sizeHintForIndex(index).width();
    }
};

TEST_F(TreeOnPage, AClickBesideTheNodesKeepsTheSelection) {
    FolderNode& a = root->addChild(makeNode("a - 6 b"));
    root->addChild(makeNode("b - 4 b"));
    show();
    view->expandAll();
    view->selectNode(&a);
    QSignalSpy changed(view.get(), &FolderTreeView::selectionChanged);

    // Below the last node, and with Ctrl on the selected node itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(40, 250));
    EXPECT_EQ(view->selectedNode(), &a);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view->visualRect(indexOf(a)).center());
    EXPECT_EQ(view->selectedNode(), &a);
    EXPECT_EQ(changed.count(), 0);

    // A click on a node still moves it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(indexOf(*root)).center());
    EXPECT_EQ(view->selectedNode(), root.get());
}

TEST_F(TreeOnPage, DeepCaptionsAreShownWholeWithAHorizontalScrollBar) {
    FolderNode* deepest = root.get();
    for (int level = 1; level <= 8; ++level) {
        deepest = &deepest->addChild(
            makeNode("level " + std::to_string(level) + " folder - 1,234.56 MB"));
    }
    show();
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << "one short caption fits the view";
    EXPECT_EQ(view->header()->sectionSize(0), view->viewport()->width());

    view->expandAll();
    view->scrollTo(indexOf(*deepest));
    settle();
    EXPECT_GT(neededWidth(*deepest), view->viewport()->width());
    EXPECT_GE(view->header()->sectionSize(0), neededWidth(*deepest));
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(view->horizontalScrollBar()->isVisible());

    // Scrolled fully right, the caption's end is in sight.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    const QRect place = view->visualRect(indexOf(*deepest));
    EXPECT_LE(place.left() + view->sizeHintForIndex(indexOf(*deepest)).width(),
              view->viewport()->width());

    // Once the deep rows are gone again, so is the scroll bar.
    view->collapseAll();
    settle();
    EXPECT_EQ(view->header()->sectionSize(0), view->viewport()->width());
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
}

TEST_F(TreeOnPage, ExpandAllExpandsOnlyFoldersThatHaveSubfolders) {
    FolderNode& a = root->addChild(makeNode("a - 6 b"));
    FolderNode& a1 = a.addChild(makeNode("a1 - 4 b"));
    FolderNode& b = root->addChild(makeNode("b - 4 b"));
    show();
    view->selectNode(root.get());
    std::vector<const FolderNode*> nodes;
    QObject::connect(view.get(), &FolderTreeView::nodeExpanded,
                     [&nodes](const FolderNode* node) { nodes.push_back(node); });

    QTest::keyClick(view.get(), Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(nodes.size(), 2u);
    EXPECT_NE(std::find(nodes.begin(), nodes.end(), root.get()), nodes.end());
    EXPECT_NE(std::find(nodes.begin(), nodes.end(), &a), nodes.end());
    EXPECT_FALSE(view->isExpanded(indexOf(a1)));
    EXPECT_FALSE(view->isExpanded(indexOf(b)));
}

TEST_F(TreeOnPage, NodesShowTheTooltipTheModelIsGiven) {
    FolderNode& locked = root->addChild(makeNode("locked - 0 bytes"));
    show();
    view->folderModel().setToolTips([&locked](const FolderNode& node) {
        return &node == &locked ? QStringLiteral("cannot be read") : QString();
    });
    view->expandAll();
    EXPECT_EQ(view->folderModel().data(indexOf(locked), Qt::ToolTipRole).toString(),
              QStringLiteral("cannot be read"));
    EXPECT_TRUE(view->folderModel().data(indexOf(*root), Qt::ToolTipRole).toString().isEmpty());
    EXPECT_EQ(view->folderModel().data(indexOf(locked)).toString(),
              QStringLiteral("locked - 0 bytes"));
}

TEST(DriveBoxCutShort, ALongEntryIsCutShortWithItsWholeTextAsTooltip) {
    DriveTable drives;
    drives.add(Drive{'c', "/", "ext4", "", DriveKind::Fixed});
    drives.add(Drive{'e', "/media/someone/holiday-photos", "vfat", "HOLIDAY PHOTOS 2019",
                     DriveKind::Removable});
    DriveBox box(drives, "/media/someone/holiday-photos");
    box.setGeometry(24, 74, 145, box.sizeHint().height());
    box.show();
    QApplication::processEvents();

    const QString whole = QStringLiteral("e:  /media/someone/holiday-photos  HOLIDAY PHOTOS 2019");
    ASSERT_EQ(box.currentText(), whole);
    EXPECT_EQ(box.toolTip(), whole);
    EXPECT_NE(box.shownText(), whole);
    EXPECT_TRUE(box.shownText().endsWith(QChar(0x2026))) << box.shownText().toStdString();

    // The list opens as wide as the long entry needs.
    box.showPopup();
    QApplication::processEvents();
    QAbstractItemView* list = box.view();
    const int needed = list->sizeHintForIndex(box.model()->index(1, 0)).width();
    EXPECT_GE(list->viewport()->width(), needed);
    EXPECT_GT(list->window()->width(), box.width());
    box.hidePopup();

    // A short entry is shown whole, without a tooltip.
    box.setLetter('c');
    EXPECT_EQ(box.shownText(), box.currentText());
    EXPECT_TRUE(box.toolTip().isEmpty());
}

TEST(ReportListToolTips, ACellCutShortShowsItsWholeText) {
    ReportListView list;
    list.setColumns({{QStringLiteral("Name"), 145, Qt::AlignLeft},
                     {QStringLiteral("Size"), 85, Qt::AlignRight}});
    const std::string longName = "a-file-with-a-name-far-too-long-for-its-column.tar.gz";
    list.addRow({longName, {"1,234"}, nullptr});
    list.addRow({"short.txt", {"12"}, nullptr});
    list.resize(260, 300);
    list.show();
    QApplication::processEvents();

    const auto cellCentre = [&list](int row, int column) {
        return list.visualRect(list.model()->index(row, column)).center();
    };
    // The pointer resting on the long name shows it whole.
    QHelpEvent help(QEvent::ToolTip, cellCentre(0, 0),
                    list.viewport()->mapToGlobal(cellCentre(0, 0)));
    QApplication::sendEvent(list.viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString::fromStdString(longName));
    EXPECT_EQ(list.toolTipAt(cellCentre(0, 0)), QString::fromStdString(longName));
    EXPECT_EQ(list.toolTipAt(cellCentre(1, 0)), QString());
    EXPECT_EQ(list.toolTipAt(cellCentre(0, 1)), QString());
    EXPECT_EQ(list.toolTipAt(QPoint(5, 250)), QString()) << "below the rows";

    // A list's own tooltip comes first; an empty one leaves the cell to the rule.
    list.setCellToolTips(
        [](int row, int column) { return row == 1 && column == 0 ? "own" : QString(); });
    EXPECT_EQ(list.toolTipAt(cellCentre(1, 0)), "own");
    EXPECT_EQ(list.toolTipAt(cellCentre(0, 0)), QString::fromStdString(longName));
    QToolTip::hideText();
}

TEST(FocusKeeping, DisablingAFocusedControlLeavesTheFocusOffEveryButton) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* group = new QWidget(&window);
    auto* field = new QLineEdit(group);
    (new QVBoxLayout(group))->addWidget(field);
    auto* other = new QLineEdit(&window);
    auto* button = new QPushButton(QStringLiteral("Close"), &window);
    layout->addWidget(group);
    layout->addWidget(button);
    layout->addWidget(other);
    window.show();
    QApplication::processEvents();

    struct Case {
        QWidget* control;  // disabled and enabled again
        bool userMovesFocus;
    };
    for (const Case& c : {Case{field, false}, Case{group, false}, Case{field, true}}) {
        field->setFocus();
        ASSERT_EQ(window.focusWidget(), field);
        setEnabledKeepingFocus(*c.control, false);
        EXPECT_NE(window.focusWidget(), button);
        EXPECT_EQ(window.focusWidget(), &window);
        if (c.userMovesFocus)
            other->setFocus();
        setEnabledKeepingFocus(*c.control, true);
        EXPECT_EQ(window.focusWidget(), c.userMovesFocus ? other : field);
    }
    // A control without the focus leaves the focus alone.
    button->setFocus();
    setEnabledKeepingFocus(*field, false);
    setEnabledKeepingFocus(*field, true);
    EXPECT_EQ(window.focusWidget(), button);
}

}  // namespace
}  // namespace vorlent::toolkit
