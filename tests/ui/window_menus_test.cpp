// The context menus of the main window: "Open folder", "Copy path", "Show map" and "Show file
// types" on a folder of the tree, "Open folder" and "Copy path" on a row of the files of the
// selected folder and of the Top 20, no menu where no folder or file lies under the pointer.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "map/folder_map.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/ui/window_fixture.h"
#include "toolkit/folder_tree_view.h"
#include "toolkit/report_list_view.h"

namespace vorlent {
namespace {

constexpr int kFilesPage = 1;
constexpr int kTopTenPage = 2;

// A name with a space, one with "\" and one that is not valid UTF-8, one below the other.
const std::string kOdd = "caf\xe9";
const std::string kDeepFolder = "/c/My Files/a\\b/" + kOdd;

void oddNames(MemoryFileSystem& memory) {
    memory.addFile(kDeepFolder + "/read me.txt", 90000);
}

QStringList entriesOf(const QMenu* menu) {
    QStringList entries;
    if (menu) {
        for (const QAction* action : menu->actions())
            entries << action->text();
    }
    return entries;
}

void choose(QMenu& menu, const QString& entry) {
    for (QAction* action : menu.actions()) {
        if (action->text() == entry) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no entry " << entry.toStdString();
}

QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}

QByteArray clipboardUriList() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(QStringLiteral("text/uri-list")) : QByteArray();
}

class MenuBench {
public:
    MenuBench() : bench(oddNames) {
        bench.begin('c');
        EXPECT_TRUE(bench.waitForScanEnd());
        QGuiApplication::clipboard()->clear();
    }

    TVorlentForm& form() { return bench.form(); }
    MainWindowMenus& menus() { return bench.app->wiredMainWindow()->menus(); }
    const FolderNode* folder(const std::vector<std::string>& names) {
        return walktest::folderAt(*bench.app->model().root, names);
    }
    const FolderNode* deep() { return folder({"My Files", "a\\b", kOdd}); }

    // The place of a folder's row in the tree's viewport, the folder shown.
    QPoint placeOf(const FolderNode* node) {
        toolkit::FolderTreeView& tree = *form().DirTree;
        const QModelIndex index = tree.folderModel().indexOf(node);
        tree.scrollTo(index);
        QCoreApplication::processEvents();
        return tree.visualRect(index).center();
    }
    QPoint placeOfRow(toolkit::ReportListView& list, int row) {
        return list.visualRect(list.model()->index(row, 0)).center();
    }

    // Lists the deep folder's files on the page "Files of selected folder".
    void listDeepFolder() {
        form().DirTree->selectNode(deep());
        form().Pagelister->setCurrentIndex(kFilesPage);
        ASSERT_TRUE(processEventsUntil([&] {
            return !bench.app->model().flags.FileListRunning && form().filelist->rowCount() > 0;
        }));
    }

    std::vector<QByteArray> openedUrls() const {
        std::vector<QByteArray> urls;
        for (const QUrl& url : bench.desktop->opened())
            urls.push_back(url.toEncoded());
        return urls;
    }

    WindowBench bench;
};

// A URL cannot hold a name that is not valid UTF-8: the folder above the deep one is opened,
// which shows it among its entries.
const QByteArray kDeepUrl = "file:///c/My%20Files/a%5Cb";
// "Copy path" names the file itself: the shell's quoting in the text, the bytes in the URL.
const std::string kDeepCopied = "$'/c/My Files/a\\\\b/caf\\xe9'";
const std::string kDeepFileCopied = "$'/c/My Files/a\\\\b/caf\\xe9/read me.txt'";
const QByteArray kDeepFileUri = "file:///c/My%20Files/a%5Cb/caf%E9/read%20me.txt\r\n";

TEST(MainWindowMenusTest, AFolderOfTheTreeOpensCopiesItsNativePathAndShowsItsMap) {
    MenuBench menus;
    struct Case {
        const FolderNode* folder;
        std::string native;
        QByteArray url;
        std::string copied;  // the clipboard's text
    };
    const std::vector<Case> cases = {
        {menus.folder({}), "/c", "file:///c", "/c"},
        {menus.folder({"My Files"}), "/c/My Files", "file:///c/My%20Files", "/c/My Files"},
        {menus.folder({"My Files", "a\\b"}), "/c/My Files/a\\b", "file:///c/My%20Files/a%5Cb",
         "/c/My Files/a\\b"},
        {menus.deep(), kDeepFolder, kDeepUrl, kDeepCopied},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.native);
        ASSERT_NE(test.folder, nullptr);
        std::unique_ptr<QMenu> menu = menus.menus().DirTreeMenu(menus.placeOf(test.folder));
        ASSERT_NE(menu, nullptr);
        // The drive's root can be rescanned, but neither moved to the Trash nor deleted.
        const QStringList space =
            test.folder->parent == nullptr
                ? QStringList({"", "Rescan folder"})
                : QStringList({"", "Move to Trash", "Delete...", "Rescan folder"});
        EXPECT_EQ(entriesOf(menu.get()),
                  QStringList({"Open folder", "Copy path", "Show map", "Show file types"}) + space);

        choose(*menu, QStringLiteral("Copy path"));
        EXPECT_EQ(clipboardText().toUtf8().toStdString(), test.copied);
        EXPECT_EQ(
            clipboardUriList(),
            "file://" + QByteArray::fromStdString(test.native).toPercentEncoding("/") + "\r\n");
        choose(*menu, QStringLiteral("Open folder"));
        ASSERT_FALSE(menus.openedUrls().empty());
        EXPECT_EQ(menus.openedUrls().back(), test.url);
        EXPECT_TRUE(menus.bench.desktop->opened().back().isLocalFile());
    }
    EXPECT_TRUE(menus.bench.boxes->boxes().empty());

    // "Show map" opens the map window on the folder; a double-click in it selects the folder
    // in the tree.
    std::unique_ptr<QMenu> menu =
        menus.menus().DirTreeMenu(menus.placeOf(menus.folder({"My Files"})));
    ASSERT_NE(menu, nullptr);
    choose(*menu, QStringLiteral("Show map"));
    TFolderMap* map = menus.menus().folderMap();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(map->centre(), menus.folder({"My Files"}));
    EXPECT_EQ(map->Captionlabel->text(), "C:\\My Files");
    map->resize(500, 500);
    QCoreApplication::processEvents();
    const auto point =
        map->Canvas->scene()->pointOn(*menus.folder({"My Files", "a\\b"}), map::ItemKind::Folder);
    ASSERT_TRUE(point.has_value());
    QTest::mouseClick(map->Canvas, Qt::LeftButton, {}, point->toPoint());
    QTest::mouseDClick(map->Canvas, Qt::LeftButton, {}, point->toPoint());
    QTest::mouseRelease(map->Canvas, Qt::LeftButton, {}, point->toPoint());
    EXPECT_EQ(menus.form().DirTree->selectedNode(), menus.folder({"My Files", "a\\b"}));
}

TEST(MainWindowMenusTest, AFileRowOpensItsFolderAndCopiesTheFilesNativePath) {
    MenuBench menus;
    menus.listDeepFolder();
    toolkit::ReportListView& files = *menus.form().filelist;
    ASSERT_EQ(files.rowCount(), 1);
    std::unique_ptr<QMenu> menu = menus.menus().filelistMenu(menus.placeOfRow(files, 0));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entriesOf(menu.get()),
              QStringList({"Open folder", "Copy path", "", "Move to Trash", "Delete..."}));
    choose(*menu, QStringLiteral("Copy path"));
    EXPECT_EQ(clipboardText().toUtf8().toStdString(), kDeepFileCopied);
    EXPECT_EQ(clipboardUriList(), kDeepFileUri);
    choose(*menu, QStringLiteral("Open folder"));
    EXPECT_EQ(menus.openedUrls(), std::vector<QByteArray>{kDeepUrl});

    // The Top 20: its largest file is the same one.
    menus.form().Pagelister->setCurrentIndex(kTopTenPage);
    QCoreApplication::processEvents();
    toolkit::ReportListView& top = *menus.form().TopTen;
    ASSERT_GT(top.rowCount(), 1);
    EXPECT_EQ(top.row(0).caption, "read me.txt");
    menu = menus.menus().TopTenMenu(menus.placeOfRow(top, 0));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entriesOf(menu.get()),
              QStringList({"Open folder", "Copy path", "", "Move to Trash", "Delete..."}));
    choose(*menu, QStringLiteral("Copy path"));
    EXPECT_EQ(clipboardText().toUtf8().toStdString(), kDeepFileCopied);
    EXPECT_EQ(clipboardUriList(), kDeepFileUri);
    choose(*menu, QStringLiteral("Open folder"));
    EXPECT_EQ(menus.openedUrls().back(), kDeepUrl);
    // A file of the root: its folder is the drive's mount point.
    for (int row = 0; row < top.rowCount(); ++row) {
        if (top.row(row).caption != "autoexec.bat")
            continue;
        menu = menus.menus().TopTenMenu(menus.placeOfRow(top, row));
        ASSERT_NE(menu, nullptr);
        choose(*menu, QStringLiteral("Copy path"));
        EXPECT_EQ(clipboardText(), "/c/autoexec.bat");
    }
    EXPECT_EQ(clipboardText(), "/c/autoexec.bat");
}

TEST(MainWindowMenusTest, NoMenuWhereNoFolderOrFileLiesUnderThePointer) {
    MenuBench menus;
    const QPoint emptyPlace(5, menus.form().DirTree->viewport()->height() - 3);
    EXPECT_EQ(menus.menus().DirTreeMenu(emptyPlace), nullptr);
    // The file list before any listing, and below its rows after one.
    EXPECT_EQ(menus.menus().filelistMenu(QPoint(5, 5)), nullptr);
    menus.listDeepFolder();
    EXPECT_EQ(
        menus.menus().filelistMenu(QPoint(5, menus.form().filelist->viewport()->height() - 3)),
        nullptr);
    EXPECT_EQ(menus.menus().TopTenMenu(QPoint(5, menus.form().TopTen->viewport()->height() - 3)),
              nullptr);
    // While a rescan holds the tree, the file rows that are still shown have no folder.
    menus.bench.holdWalkAt("/c/My Files");
    menus.form().FormKeyUp(kF5Key, Qt::NoModifier);
    ASSERT_TRUE(menus.bench.gate.waitForArrival());
    EXPECT_EQ(menus.menus().filelistMenu(QPoint(5, 5)), nullptr);
    EXPECT_EQ(menus.menus().DirTreeMenu(QPoint(5, 5)), nullptr);
    menus.bench.gate.release();
    ASSERT_TRUE(menus.bench.waitForScanEnd());
}

// The pointer's request pops the menu up at the folder under it.
TEST(MainWindowMenusTest, TheContextMenuRequestPopsUpTheFoldersMenu) {
    MenuBench menus;
    menus.form().show();
    const QPoint place = menus.placeOf(menus.folder({"My Files"}));
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        shown = entriesOf(popup);
        if (popup)
            popup->close();
    });
    QWidget* viewport = menus.form().DirTree->viewport();
    QContextMenuEvent request(QContextMenuEvent::Mouse, place, viewport->mapToGlobal(place));
    QApplication::sendEvent(viewport, &request);
    EXPECT_EQ(shown, QStringList({"Open folder", "Copy path", "Show map", "Show file types", "",
                                  "Move to Trash", "Delete...", "Rescan folder"}));
}

// A right-click on a row of a control that does not have the focus: the row under the pointer
// is the current, selected one while the menu is open, in every control with a menu.
TEST(MainWindowMenusTest, TheMenusRowIsSelectedWhileTheMenuIsOpen) {
    MenuBench menus;
    menus.form().show();
    menus.listDeepFolder();
    ASSERT_EQ(menus.form().filelist->rowCount(), 1);
    menus.form().filelist->clearSelection();
    toolkit::ReportListView& top = *menus.form().TopTen;
    ASSERT_GT(top.rowCount(), 1);
    top.setRowSelected(0, true);
    toolkit::FolderTreeView& tree = *menus.form().DirTree;

    struct Case {
        const char* what;
        QAbstractItemView* control;
        int page;
        std::function<QPoint()> place;
        std::function<bool()> selected;
    };
    const FolderNode* myFiles = menus.folder({"My Files"});
    const std::vector<Case> cases = {
        {"a file of the selected folder", menus.form().filelist, kFilesPage,
         [&] { return menus.placeOfRow(*menus.form().filelist, 0); },
         [&] {
             return menus.form().filelist->selectedRows() == std::vector<int>{0} &&
                    menus.form().filelist->focusedRow() == 0;
         }},
        {"a row of the Top 20", &top, kTopTenPage, [&] { return menus.placeOfRow(top, 1); },
         [&] { return top.selectedRows() == std::vector<int>{1} && top.focusedRow() == 1; }},
        {"a folder of the tree", &tree, 0, [&] { return menus.placeOf(myFiles); },
         [&] {
             return tree.selectedNode() == myFiles &&
                    tree.currentIndex() == tree.folderModel().indexOf(myFiles);
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        menus.form().Pagelister->setCurrentIndex(each.page);
        QCoreApplication::processEvents();
        menus.form().Closebutton->setFocus();
        const QPoint place = each.place();
        ASSERT_FALSE(each.selected());
        bool selectedWhileOpen = false;
        bool menuShown = false;
        QTimer::singleShot(0, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            menuShown = popup != nullptr;
            selectedWhileOpen = each.selected();
            if (popup)
                popup->close();
        });
        QWidget* viewport = each.control->viewport();
        QContextMenuEvent request(QContextMenuEvent::Mouse, place, viewport->mapToGlobal(place));
        QApplication::sendEvent(viewport, &request);
        EXPECT_TRUE(menuShown);
        EXPECT_TRUE(selectedWhileOpen);
    }
}

TEST(MainWindowMenusTest, OpenFolderOnAFolderThatNoLongerExistsSaysSo) {
    MenuBench menus;
    std::unique_ptr<QMenu> menu = menus.menus().DirTreeMenu(menus.placeOf(menus.deep()));
    ASSERT_NE(menu, nullptr);
    menus.bench.memory.remove("/c/My Files");
    choose(*menu, QStringLiteral("Open folder"));
    EXPECT_TRUE(menus.openedUrls().empty());
    ASSERT_EQ(menus.bench.boxes->boxes().size(), 1u);
    EXPECT_EQ(menus.bench.boxes->boxes()[0].kind, toolkit::RecordingMessageBoxes::Kind::Plain);
    EXPECT_EQ(menus.bench.boxes->boxes()[0].text,
              "The folder " + QFile::decodeName(QByteArray::fromStdString(kDeepFolder)) +
                  " no longer exists.");

    // A desktop that cannot open the folder says so too.
    menus.bench.desktop->setSucceeds(false);
    menu = menus.menus().DirTreeMenu(menus.placeOf(menus.folder({})));
    choose(*menu, QStringLiteral("Open folder"));
    ASSERT_EQ(menus.bench.boxes->boxes().size(), 2u);
    EXPECT_EQ(menus.bench.boxes->boxes()[1].text, "The folder /c could not be opened.");
}

// A rescan while a menu is open: "Show map" then shows nothing of the released tree.
TEST(MainWindowMenusTest, ShowMapAfterARescanReleasedTheFolderShowsNothing) {
    MenuBench menus;
    std::unique_ptr<QMenu> menu = menus.menus().DirTreeMenu(menus.placeOf(menus.deep()));
    ASSERT_NE(menu, nullptr);
    menus.form().FormKeyUp(kF5Key, Qt::NoModifier);
    ASSERT_TRUE(menus.bench.waitForScanEnd());
    choose(*menu, QStringLiteral("Show map"));
    EXPECT_EQ(menus.menus().folderMap(), nullptr);

    // The map open during a rescan empties itself, and opens again after it.
    menu = menus.menus().DirTreeMenu(menus.placeOf(menus.deep()));
    choose(*menu, QStringLiteral("Show map"));
    ASSERT_NE(menus.menus().folderMap(), nullptr);
    EXPECT_EQ(menus.menus().folderMap()->centre(), menus.deep());
    menus.form().FormKeyUp(kF5Key, Qt::NoModifier);
    ASSERT_TRUE(menus.bench.waitForScanEnd());
    EXPECT_EQ(menus.menus().folderMap()->centre(), nullptr);
    menu = menus.menus().DirTreeMenu(menus.placeOf(menus.deep()));
    choose(*menu, QStringLiteral("Show map"));
    EXPECT_EQ(menus.menus().folderMap()->centre(), menus.deep());
}

}  // namespace
}  // namespace vorlent
