// "Move to Trash", "Delete..." and "Rescan folder" in the main window: the entries on each
// view and where they are absent or disabled, the keys, the question and its default, the
// offer to delete when no trash takes an item, and the tree keeping its place across the
// refresh: expanded folders stay expanded, the selection moves to the neighbour or the parent.

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "map/folder_map.h"
#include "map/map_canvas.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/ui/window_fixture.h"
#include "toolkit/folder_tree_view.h"
#include "toolkit/report_list_view.h"
#include "ui/cleanup_entries.h"
#include "ui/main_window_menus.h"

namespace vorlent {
namespace {

constexpr int kFilesPage = 1;
constexpr int kTopTenPage = 2;

void tree(MemoryFileSystem& memory) {
    for (int folder = 0; folder < 80; ++folder) {
        memory.addFile("/c/many/m" + std::to_string(100 + folder) + "/f.bin", 5000 - folder);
    }
    memory.addFile("/c/big/huge.iso", 900000);
    memory.addFile("/c/big/sub/part.bin", 300000);
    memory.addFile("/c/big/sub/deeper/more.bin", 1000);
    memory.addFile("/c/docs/letter.txt", 4000);
    memory.addFile("/c/docs/notes.txt", 3000);
    memory.addFile("/c/music/song.ogg", 20000);
    memory.addFile("/c/.Trash-1000/files/old/thing.txt", 100);
}

QAction* entry(QMenu* menu, const QString& text) {
    if (menu) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

class CleanUpBench {
public:
    CleanUpBench() : bench(tree) {
        bench.begin('c');
        EXPECT_TRUE(bench.waitForScanEnd());
    }
    TVorlentForm& form() { return bench.form(); }
    MainWindowMenus& menus() { return bench.app->wiredMainWindow()->menus(); }
    const FolderNode* folder(const std::vector<std::string>& names) {
        return walktest::folderAt(*bench.app->model().root, names);
    }
    QPoint placeOf(const FolderNode* node) {
        toolkit::FolderTreeView& view = *form().DirTree;
        const QModelIndex index = view.folderModel().indexOf(node);
        view.scrollTo(index);
        QCoreApplication::processEvents();
        return view.visualRect(index).center();
    }
    std::string selectedName() {
        const FolderNode* node = form().DirTree->selectedNode();
        return node ? node->record.FolderName : std::string();
    }
    // Presses the key on the control and waits for the refresh that follows to end.
    void press(QWidget* control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        control->setFocus();
        QTest::keyClick(control, static_cast<Qt::Key>(key), modifiers);
        EXPECT_TRUE(bench.waitForScanEnd());
        QCoreApplication::processEvents();
    }
    void listFilesOf(const std::vector<std::string>& names) {
        form().DirTree->selectNode(folder(names));
        form().Pagelister->setCurrentIndex(kFilesPage);
        ASSERT_TRUE(processEventsUntil([&] {
            return !bench.app->model().flags.FileListRunning && form().filelist->rowCount() > 0;
        }));
    }

    WindowBench bench;
};

TEST(WindowCleanUpTest, TheEntriesAreOfferedWhereTheyApply) {
    CleanUpBench space;
    struct Case {
        std::vector<std::string> folder;
        bool trash, remove, trashEnabled;
    };
    const std::vector<Case> cases = {
        {{}, false, false, false},                             // the drive's root: rescan only
        {{"docs"}, true, true, true},                          // any folder
        {{".Trash-1000", "files", "old"}, true, true, false},  // already in the Trash
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.folder.empty() ? "root" : test.folder.back());
        std::unique_ptr<QMenu> menu =
            space.menus().DirTreeMenu(space.placeOf(space.folder(test.folder)));
        ASSERT_NE(menu, nullptr);
        QAction* trash = entry(menu.get(), QStringLiteral("Move to Trash"));
        QAction* remove = entry(menu.get(), QStringLiteral("Delete..."));
        QAction* rescan = entry(menu.get(), QStringLiteral("Rescan folder"));
        EXPECT_EQ(trash != nullptr, test.trash);
        EXPECT_EQ(remove != nullptr, test.remove);
        ASSERT_NE(rescan, nullptr);
        EXPECT_TRUE(rescan->isEnabled());
        if (trash) {
            EXPECT_EQ(trash->isEnabled(), test.trashEnabled);
            EXPECT_EQ(trash->shortcut(), QKeySequence(Qt::Key_Delete));
            EXPECT_EQ(remove->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
        }
    }

    // While a scan runs the entries are disabled (the menu holds them until the tree resets).
    std::unique_ptr<QMenu> menu = space.menus().DirTreeMenu(space.placeOf(space.folder({"docs"})));
    space.bench.app->model().flags.ScanRunning = true;
    std::unique_ptr<QMenu> during =
        space.menus().DirTreeMenu(space.placeOf(space.folder({"docs"})));
    space.bench.app->model().flags.ScanRunning = false;
    for (const char* text : {"Move to Trash", "Delete...", "Rescan folder"})
        EXPECT_FALSE(entry(during.get(), QString::fromLatin1(text))->isEnabled()) << text;

    // "Rescan folder" walks the drive again and keeps the folder selected.
    space.bench.memory.addFile("/c/docs/added outside.txt", 50000);
    space.form().DirTree->selectNode(space.folder({"docs"}));
    entry(menu.get(), QStringLiteral("Rescan folder"))->trigger();
    ASSERT_TRUE(space.bench.waitForScanEnd());
    QCoreApplication::processEvents();
    EXPECT_EQ(space.selectedName(), "docs");
    EXPECT_EQ(space.folder({"docs"})->record.FileCount.get(), 3);
    EXPECT_EQ(space.form().fifilecount->text(), "3");
    EXPECT_TRUE(space.bench.space->calls().empty());
}

// Delete on the tree moves the selected folder to the Trash with no question; the expanded
// folders stay expanded and the selection moves to the neighbour. Shift+Delete asks first,
// No by default; after Yes the folder goes and its parent is selected when it has no sibling.
TEST(WindowCleanUpTest, TheKeysOnTheTreeKeepItsPlace) {
    CleanUpBench space;
    toolkit::FolderTreeView& view = *space.form().DirTree;
    view.expand(view.folderModel().indexOf(space.folder({"big"})));
    view.expand(view.folderModel().indexOf(space.folder({"big", "sub"})));
    // The root's children by size: big, music, docs, .Trash-1000.
    space.form().DirTree->selectNode(space.folder({"music"}));
    space.press(&view, Qt::Key_Delete);
    EXPECT_EQ(space.bench.space->calls(), std::vector<std::string>{"trash /c/music"});
    EXPECT_EQ(space.folder({"music"}), nullptr);
    EXPECT_EQ(space.selectedName(), "docs");
    EXPECT_TRUE(view.isExpanded(view.folderModel().indexOf(space.folder({"big"}))));
    EXPECT_TRUE(view.isExpanded(view.folderModel().indexOf(space.folder({"big", "sub"}))));
    EXPECT_EQ(space.bench.boxes->boxes().size(), 0u);
    EXPECT_NE(space.form().statusText().indexOf(QStringLiteral("Moved C:\\music")), -1)
        << space.form().statusText().toStdString();
    EXPECT_NE(space.form().statusText().indexOf(QStringLiteral("Trash is emptied")), -1);

    space.form().DirTree->selectNode(space.folder({"big", "sub"}));
    space.press(&view, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(space.bench.boxes->boxes().size(), 1u);
    const auto& question = space.bench.boxes->boxes().front();
    EXPECT_EQ(question.kind, toolkit::RecordingMessageBoxes::Kind::Question);
    EXPECT_EQ(question.defaultButton, toolkit::Answer::No);
    EXPECT_EQ(question.text, "Delete C:\\big\\sub?\n\n293.9 kb in 2 files. This cannot be undone.");
    EXPECT_EQ(space.bench.space->calls().size(), 1u);  // No: nothing deleted

    space.bench.boxes->queueAnswer(toolkit::Answer::Yes);
    space.press(&view, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(space.bench.space->calls().back(), "delete folder /c/big/sub");
    EXPECT_EQ(space.folder({"big", "sub"}), nullptr);
    EXPECT_EQ(space.selectedName(), "big");
    EXPECT_TRUE(view.isExpanded(view.folderModel().indexOf(space.folder({"big"}))));
}

// The folder at the top of the tree stays there when a folder above it goes.
TEST(WindowCleanUpTest, TheScrollPositionHolds) {
    CleanUpBench space;
    toolkit::FolderTreeView& view = *space.form().DirTree;
    view.expand(view.folderModel().indexOf(space.folder({"many"})));
    QCoreApplication::processEvents();
    const FolderNode* top = space.folder({"many", "m150"});
    view.scrollTo(view.folderModel().indexOf(top), QAbstractItemView::PositionAtTop);
    space.form().DirTree->selectNode(space.folder({"many", "m160"}));
    QCoreApplication::processEvents();
    ASSERT_EQ(view.folderModel().nodeAt(view.indexAt(QPoint(0, 0))), top);
    space.bench.boxes->queueAnswer(toolkit::Answer::Yes);
    space.press(&view, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(space.bench.space->calls(), std::vector<std::string>{"delete folder /c/many/m160"});
    const FolderNode* shown = view.folderModel().nodeAt(view.indexAt(QPoint(0, 0)));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->record.FolderName, "m150");
    EXPECT_EQ(space.selectedName(), "m161");
}

// A right-click on a folder's piece of the map offers the entries for that folder.
TEST(WindowCleanUpTest, TheMapOffersTheEntriesOnAFoldersPiece) {
    CleanUpBench space;
    space.menus().showMap(space.folder({}));
    TFolderMap* map = space.menus().folderMap();
    ASSERT_NE(map, nullptr);
    map->resize(500, 500);
    QCoreApplication::processEvents();
    const auto point = map->Canvas->scene()->pointOn(*space.folder({"big"}), map::ItemKind::Folder);
    ASSERT_TRUE(point.has_value());
    QStringList shown;
    QTimer::singleShot(0, [&] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* action : popup->actions())
                shown << action->text();
            popup->close();
        }
    });
    QContextMenuEvent request(QContextMenuEvent::Mouse, point->toPoint(),
                              map->Canvas->mapToGlobal(point->toPoint()));
    QApplication::sendEvent(map->Canvas, &request);
    EXPECT_EQ(shown, QStringList({"Move to Trash", "Delete...", "Rescan folder"}));

    // After the change the map shows its folder again, of the tree walked anew.
    map->showFolder(space.folder({"big"}));
    CleanUpEntries& entries = space.bench.app->wiredMainWindow()->spaceEntries();
    const FolderNode* sub = space.folder({"big", "sub"});
    entries.moveToTrash({*entries.actions().folderItem(*sub)}, sub);
    ASSERT_TRUE(space.bench.waitForScanEnd());
    QCoreApplication::processEvents();
    EXPECT_EQ(space.bench.space->calls(), std::vector<std::string>{"trash /c/big/sub"});
    EXPECT_EQ(map->centre(), space.folder({"big"}));
    EXPECT_NE(map->Canvas->scene(), nullptr);
    map->close();
}

// The files list and the Top 20 act on their rows; the files list is listed anew.
TEST(WindowCleanUpTest, TheListsActOnTheirRows) {
    CleanUpBench space;
    space.listFilesOf({"docs"});
    toolkit::ReportListView& files = *space.form().filelist;
    ASSERT_EQ(files.rowCount(), 2);
    const std::string first = files.row(0).caption;
    files.setRowSelected(0, true);
    std::unique_ptr<QMenu> menu =
        space.menus().filelistMenu(files.visualRect(files.model()->index(0, 0)).center());
    ASSERT_NE(entry(menu.get(), QStringLiteral("Move to Trash")), nullptr);
    space.press(&files, Qt::Key_Delete);
    EXPECT_EQ(space.bench.space->calls(), std::vector<std::string>{"trash /c/docs/" + first});
    ASSERT_TRUE(processEventsUntil(
        [&] { return !space.bench.app->model().flags.FileListRunning && files.rowCount() == 1; }));
    EXPECT_NE(files.row(0).caption, first);
    EXPECT_EQ(space.selectedName(), "docs");

    space.form().Pagelister->setCurrentIndex(kTopTenPage);
    QCoreApplication::processEvents();
    toolkit::ReportListView& top = *space.form().TopTen;
    ASSERT_GT(top.rowCount(), 0);
    EXPECT_EQ(top.row(0).caption, "huge.iso");
    top.setRowSelected(0, true);
    space.press(&top, Qt::Key_Delete, Qt::ShiftModifier);  // the default answer: No
    EXPECT_EQ(space.bench.space->calls().size(), 1u);
    space.bench.boxes->queueAnswer(toolkit::Answer::Yes);
    top.setRowSelected(0, true);
    space.press(&top, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(space.bench.space->calls().back(), "delete file /c/big/huge.iso");
    ASSERT_GT(top.rowCount(), 0);
    EXPECT_NE(top.row(0).caption, "huge.iso");
}

// When no trash takes the item, the window says so and offers to delete it, No by default.
TEST(WindowCleanUpTest, WithoutATrashDeletionIsOffered) {
    CleanUpBench space;
    space.bench.space->refuseTrash();
    space.form().DirTree->selectNode(space.folder({"docs"}));
    space.press(space.form().DirTree, Qt::Key_Delete);
    ASSERT_TRUE(processEventsUntil([&] { return !space.bench.boxes->boxes().empty(); }));
    const auto& offer = space.bench.boxes->boxes().front();
    EXPECT_EQ(offer.defaultButton, toolkit::Answer::No);
    EXPECT_TRUE(offer.text.startsWith(QStringLiteral("There is no Trash that can take C:\\docs")))
        << offer.text.toStdString();
    EXPECT_NE(offer.text.indexOf(QStringLiteral("Delete C:\\docs?")), -1);
    EXPECT_NE(space.folder({"docs"}), nullptr);
    EXPECT_EQ(space.bench.space->calls(), std::vector<std::string>{"trash /c/docs"});
}

}  // namespace
}  // namespace vorlent
