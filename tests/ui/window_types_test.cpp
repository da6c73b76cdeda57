// The file types window over a scanned drive: opened from a folder's menu and from the map,
// its rows from the shared MIME database, sorted by a click on any header, the largest files
// of a type on a double-click, a folder gone since the scan, and its end at a rescan.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <thread>

#include "map/folder_map.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/ui/window_fixture.h"
#include "toolkit/folder_tree_view.h"
#include "types/file_types_window.h"
#include "ui/main_window_menus.h"
#include "ui/vorlent_app.h"

namespace vorlent {
namespace {

void typedDrive(MemoryFileSystem& memory) {
    memory.addFile("/c/pics/a.jpg", 3000);
    memory.addFile("/c/pics/B.JPG", 5000);
    memory.addFile("/c/pics/old/c.png", 100);
    memory.addFile("/c/src/backup.tar.gz", 20000);
    memory.addFile("/c/src/Makefile", 10);
    memory.addFile("/c/src/.bashrc", 7);
    memory.addFile("/c/src/notes.zzqqxx", 9);
    memory.addFile("/c/src/bad.zz\xFF", 11);
}

class TypesBench {
public:
    TypesBench() : bench(typedDrive) {
        bench.begin('c');
        EXPECT_TRUE(bench.waitForScanEnd());
    }

    TVorlentForm& form() { return bench.form(); }
    MainWindowMenus& menus() { return bench.app->wiredMainWindow()->menus(); }
    const FolderNode* folder(const std::vector<std::string>& names) {
        return walktest::folderAt(*bench.app->model().root, names);
    }

    // Chooses "Show file types" on the folder's menu in the tree.
    TFileTypes* showTypes(const FolderNode* node) {
        toolkit::FolderTreeView& tree = *form().DirTree;
        const QModelIndex index = tree.folderModel().indexOf(node);
        tree.scrollTo(index);
        QCoreApplication::processEvents();
        std::unique_ptr<QMenu> menu = menus().DirTreeMenu(tree.visualRect(index).center());
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == "Show file types")
                action->trigger();
        }
        return menus().fileTypes();
    }

    bool waitForCount(TFileTypes& window) {
        return processEventsUntil(
            [&] { return !window.counting() && !window.Progressbar->isVisible(); });
    }

    // The texts of a row of the types.
    QStringList rowTexts(TFileTypes& window, int row) {
        QStringList texts;
        const QAbstractItemModel& model = *window.Typelist->model();
        for (int column = 0; column < model.columnCount(); ++column)
            texts << model.index(row, column).data().toString();
        return texts;
    }
    int rowNamed(TFileTypes& window, const QString& name) {
        const QAbstractItemModel& model = *window.Typelist->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.index(row, 0).data().toString() == name)
                return row;
        }
        return -1;
    }

    WindowBench bench;
};

TEST(FileTypesWindowTest, ListsTheTypesOfAFolderSortsThemAndShowsTheLargestFilesOfOne) {
    TypesBench types;
    TFileTypes* window = types.showTypes(types.folder({}));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(types.waitForCount(*window));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Captionlabel->text(), "C:\\");
    // The window fixture's drive c holds autoexec.bat and dos\command.com as well.
    EXPECT_TRUE(window->Statuslabel->text().startsWith("10 files of "))
        << window->Statuslabel->text().toStdString();

    const int jpeg = types.rowNamed(*window, "JPEG image");
    ASSERT_GE(jpeg, 0);
    EXPECT_EQ(types.rowTexts(*window, jpeg).mid(1, 4),
              QStringList({"jpg, JPG", "2", "7.8 kb", "8.0 kb"}));
    const int noExtension = types.rowNamed(*window, "No extension");
    ASSERT_GE(noExtension, 0);
    EXPECT_EQ(types.rowTexts(*window, noExtension)[2], "2");
    const int unknown = types.rowNamed(*window, "Unknown extension");
    ASSERT_GE(unknown, 0);
    // An extension that is not UTF-8 shows a replacement character; the fixture's autoexec.bat
    // and command.com are of no type the database knows by name.
    EXPECT_EQ(types.rowTexts(*window, unknown)[1],
              QString::fromUtf8("bat, com, zzqqxx, zz\xEF\xBF\xBD"));
    // Largest first: the gzip-compressed tar archive of 20,000 bytes.
    EXPECT_EQ(types.rowTexts(*window, 0)[1], "tar.gz");
    EXPECT_EQ(types.rowTexts(*window, 0)[5], QString("%1 %").arg(20000.0 * 100 / 33437, 0, 'f', 1));

    // A click on a header sorts by it, a second the other way.
    QHeaderView* header = window->Typelist->horizontalHeader();
    const auto clickHeader = [&](int column) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    clickHeader(0);
    const QAbstractItemModel& model = *window->Typelist->model();
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, 0).data().toString();
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    const bool ascending = names == sorted;
    clickHeader(0);
    QStringList again;
    for (int row = 0; row < model.rowCount(); ++row)
        again << model.index(row, 0).data().toString();
    std::reverse(again.begin(), again.end());
    EXPECT_EQ(again, names);
    EXPECT_TRUE(ascending || std::is_sorted(names.rbegin(), names.rend()));
    clickHeader(2);
    const auto filesAt = [&](int row) { return model.index(row, 2).data().toString().toInt(); };
    const bool up = filesAt(0) <= filesAt(model.rowCount() - 1);
    for (int row = 1; row < model.rowCount(); ++row)
        EXPECT_TRUE(up ? filesAt(row - 1) <= filesAt(row) : filesAt(row - 1) >= filesAt(row));

    // A double-click on the JPEG row lists its files, largest first, with their folders.
    const int jpegNow = types.rowNamed(*window, "JPEG image");
    const QRect cell = window->Typelist->visualRect(model.index(jpegNow, 0));
    QTest::mouseClick(window->Typelist->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(window->Typelist->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(window->Filelist->topLevelItemCount(), 2);
    EXPECT_EQ(window->Filelist->topLevelItem(0)->text(0), "B.JPG");
    EXPECT_EQ(window->Filelist->topLevelItem(0)->text(1), "4.9 kb");
    EXPECT_EQ(window->Filelist->topLevelItem(0)->text(2), "C:\\pics");
    EXPECT_EQ(window->Filelist->topLevelItem(1)->text(0), "a.jpg");
    EXPECT_EQ(window->Fileslabel->text(), "Largest files of JPEG image:");
}

TEST(FileTypesWindowTest, TheMapOpensItAndAFolderGoneSinceTheScanGivesAMessage) {
    TypesBench types;
    const FolderNode* pics = types.folder({"pics"});
    types.menus().showMap(pics);
    ASSERT_NE(types.menus().folderMap(), nullptr);
    types.menus().folderMap()->Typesbutton->click();
    TFileTypes* window = types.menus().fileTypes();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(types.waitForCount(*window));
    EXPECT_EQ(window->Captionlabel->text(), "C:\\pics");
    EXPECT_EQ(window->Typelist->model()->rowCount(), 2);

    types.bench.memory.remove("/c/src");
    window = types.showTypes(types.folder({"src"}));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(types.waitForCount(*window));
    EXPECT_EQ(window->Typelist->model()->rowCount(), 0);
    EXPECT_EQ(window->Statuslabel->text(),
              "The folder C:\\src could not be read: it may have been removed or moved since the "
              "scan.");
}

// A count held at a folder: a rescan ends it and empties the window, as closing the window
// ends one.
TEST(FileTypesWindowTest, ARescanOrClosingEndsTheCount) {
    for (const bool rescan : {true, false}) {
        SCOPED_TRACE(rescan ? "rescan" : "close");
        TypesBench types;
        types.bench.holdWalkAt("/c/pics/old");
        TFileTypes* window = types.showTypes(types.folder({"pics"}));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(types.bench.gate.waitForArrival());
        EXPECT_TRUE(window->counting());
        EXPECT_TRUE(window->Progressbar->isVisible());
        // The count goes on once its end has been asked for, and ends at its next entry.
        std::thread releaser([&] {
            while (!window->job().stopRequested())
                std::this_thread::yield();
            types.bench.gate.release();
        });
        if (rescan) {
            types.form().FormKeyUp(kF5Key, Qt::NoModifier);
            EXPECT_TRUE(types.bench.waitForScanEnd());
            EXPECT_TRUE(window->Statuslabel->text().startsWith("A new scan has begun."))
                << window->Statuslabel->text().toStdString();
        } else {
            window->close();
            EXPECT_EQ(window->Statuslabel->text(), "The count was ended when the window closed.");
        }
        releaser.join();
        EXPECT_FALSE(window->counting());
        EXPECT_EQ(window->Typelist->model()->rowCount(), 0);
        EXPECT_FALSE(window->Progressbar->isVisible());
    }
}

}  // namespace
}  // namespace vorlent
