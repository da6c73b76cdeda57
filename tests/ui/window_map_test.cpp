// The folder map window over a scanned tree: opened on a node, hovered, clicked, double-clicked,
// emptied by a rescan, and saved as a picture.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "map/folder_map.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/ui/window_fixture.h"
#include "toolkit/folder_tree_view.h"

namespace vorlent {
namespace {

using map::ItemKind;
using map::MapView;

// Drive c as the window fixture has it (autoexec.bat of 300 bytes, dos\command.com of 5000),
// with a branch below dos, a folder of no bytes and one whose name is not valid UTF-8.
void mapDrive(MemoryFileSystem& memory) {
    memory.addFile("/c/dos/sub/deep/old.txt", 2000);
    memory.addFolder("/c/empty");
    memory.addFile("/c/caf\xe9/menu.txt", 700);
}

class MapBench {
public:
    MapBench() : bench(mapDrive) {
        bench.begin('c');
        EXPECT_TRUE(bench.waitForScanEnd());
        window = std::make_unique<TFolderMap>(form().DirTree->folderModel(), format, *bench.boxes);
        window->resize(600, 560);
    }

    TVorlentForm& form() { return bench.form(); }
    const FolderNode& root() { return *bench.app->model().root; }
    const FolderNode* folder(const std::vector<std::string>& names) {
        return walktest::folderAt(root(), names);
    }

    // Opens the map on that folder in that view, shown and laid out.
    void open(const FolderNode* node, MapView view = MapView::Rings) {
        window->showFolder(node);
        view == MapView::Rings ? window->RingsbuttonClick() : window->TreemapbuttonClick();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
    }

    // A point on that folder's own piece of the map.
    QPoint pointOn(const FolderNode* node, ItemKind kind = ItemKind::Folder) {
        const map::MapScene* scene = window->Canvas->scene();
        if (!scene)
            return {-1, -1};
        const std::optional<QPointF> point = scene->pointOn(*node, kind);
        EXPECT_TRUE(point.has_value());
        return point ? point->toPoint() : QPoint(-1, -1);
    }

    // The pointer moved there without a button held, as mouse tracking reports it.
    QString hoverAt(QPoint point) {
        QMouseEvent move(QEvent::MouseMove, QPointF(point),
                         QPointF(window->Canvas->mapToGlobal(point)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(window->Canvas, &move);
        return window->Hoverlabel->text();
    }

    // A double-click as the window system delivers it: press, release, the second press as
    // a double-click, release.
    void doubleClick(QPoint point) {
        QTest::mouseClick(window->Canvas, Qt::LeftButton, {}, point);
        QTest::mouseDClick(window->Canvas, Qt::LeftButton, {}, point);
        QTest::mouseRelease(window->Canvas, Qt::LeftButton, {}, point);
    }

    WindowBench bench;
    ValueFormat format;
    std::unique_ptr<TFolderMap> window;
};

const std::vector<MapView> kViews = {MapView::Rings, MapView::Treemap};

TEST(FolderMapTest, OpensOnAFolderWithItsCaptionAndTotal) {
    MapBench map;
    map.open(map.folder({"dos"}));
    EXPECT_TRUE(map.window->isVisible());
    EXPECT_EQ(map.window->windowTitle(), "Folder map");
    EXPECT_EQ(map.window->Captionlabel->text(), "C:\\dos");
    EXPECT_EQ(map.window->Totallabel->text(), "6.8 kb");
    EXPECT_EQ(map.window->centre(), map.folder({"dos"}));
    EXPECT_TRUE(map.window->Backbutton->isEnabled());

    map.open(&map.root());
    EXPECT_EQ(map.window->Captionlabel->text(), "C:\\");
    EXPECT_EQ(map.window->Totallabel->text(), "7.8 kb");
    EXPECT_FALSE(map.window->Backbutton->isEnabled());

    // A name that is not valid UTF-8 shows a replacement character, and its folder maps.
    map.open(map.folder({"caf\xe9"}));
    EXPECT_EQ(map.window->Captionlabel->text(), QString::fromUtf8("C:\\caf\xef\xbf\xbd"));
    EXPECT_EQ(map.window->Totallabel->text(), "700 b");
    // A folder of no bytes: the centre alone.
    map.open(map.folder({"empty"}));
    EXPECT_EQ(map.window->Totallabel->text(), "0 b");
    ASSERT_NE(map.window->Canvas->scene(), nullptr);
    EXPECT_EQ(map.window->Canvas->scene()->itemCount(), 1u);
}

TEST(FolderMapTest, HoverShowsThePathAndSizeOfThePieceUnderThePointer) {
    for (const MapView view : kViews) {
        SCOPED_TRACE(view == MapView::Rings ? "rings" : "treemap");
        MapBench map;
        map.open(&map.root(), view);
        EXPECT_EQ(map.hoverAt(map.pointOn(map.folder({"dos"}))), "C:\\dos - 6.8 kb");
        EXPECT_EQ(map.hoverAt(map.pointOn(map.folder({"dos", "sub"}))), "C:\\dos\\sub - 2.0 kb");
        EXPECT_EQ(map.hoverAt(map.pointOn(&map.root(), ItemKind::Files)), "Files in C:\\ - 300 b");
        EXPECT_EQ(map.hoverAt(map.pointOn(map.folder({"caf\xe9"}))),
                  QString::fromUtf8("C:\\caf\xef\xbf\xbd - 700 b"));
        if (view == MapView::Rings) {
            // A corner lies beyond the rings.
            EXPECT_EQ(map.hoverAt(QPoint(1, 1)), "");
        }
    }
}

TEST(FolderMapTest, AClickCentresOnTheFolderAndBackGoesUpToTheRootOnly) {
    for (const MapView view : kViews) {
        SCOPED_TRACE(view == MapView::Rings ? "rings" : "treemap");
        MapBench map;
        map.open(&map.root(), view);
        QTest::mouseClick(map.window->Canvas, Qt::LeftButton, {}, map.pointOn(map.folder({"dos"})));
        EXPECT_EQ(map.window->centre(), map.folder({"dos"}));
        QTest::mouseClick(map.window->Canvas, Qt::LeftButton, {},
                          map.pointOn(map.folder({"dos", "sub"})));
        EXPECT_EQ(map.window->centre(), map.folder({"dos", "sub"}));
        EXPECT_EQ(map.window->Captionlabel->text(), "C:\\dos\\sub");
        // A click on a folder's own files centres on that folder; on the centre's own files
        // it leaves the map where it is.
        QTest::mouseClick(map.window->Canvas, Qt::LeftButton, {},
                          map.pointOn(map.folder({"dos", "sub", "deep"}), ItemKind::Files));
        EXPECT_EQ(map.window->centre(), map.folder({"dos", "sub", "deep"}));
        QTest::mouseClick(map.window->Canvas, Qt::LeftButton, {},
                          map.pointOn(map.folder({"dos", "sub", "deep"}), ItemKind::Files));
        EXPECT_EQ(map.window->centre(), map.folder({"dos", "sub", "deep"}));
        map.window->BackbuttonClick();
        EXPECT_EQ(map.window->centre(), map.folder({"dos", "sub"}));

        QTest::mouseClick(map.window->Backbutton, Qt::LeftButton);
        EXPECT_EQ(map.window->centre(), map.folder({"dos"}));
        QTest::keyClick(map.window.get(), Qt::Key_Backspace);
        EXPECT_EQ(map.window->centre(), &map.root());
        EXPECT_FALSE(map.window->Backbutton->isEnabled());
        QTest::keyClick(map.window.get(), Qt::Key_Backspace);
        map.window->BackbuttonClick();
        EXPECT_EQ(map.window->centre(), &map.root());
    }
}

// After a click centred the map, the pointer rests over a piece of the new map: the hover line
// tells of it at once, as a move to the same place would.
TEST(FolderMapTest, TheHoverLineComesBackAfterAClickWithoutAMove) {
    for (const MapView view : kViews) {
        SCOPED_TRACE(view == MapView::Rings ? "rings" : "treemap");
        MapBench map;
        map.open(&map.root(), view);
        const QPoint place = map.pointOn(map.folder({"dos"}));
        ASSERT_FALSE(map.hoverAt(place).isEmpty());
        QTest::mouseClick(map.window->Canvas, Qt::LeftButton, {}, place);
        ASSERT_EQ(map.window->centre(), map.folder({"dos"}));
        const QString shown = map.window->Hoverlabel->text();
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown, map.hoverAt(place));
    }
}

// The root of a drive that was not ready maps nothing: "Drive not ready", as the tree says.
TEST(FolderMapTest, ADriveThatWasNotReadyShowsDriveNotReady) {
    WindowBench bench([](MemoryFileSystem& memory) { memory.setVolume("/d", std::nullopt); });
    bench.begin('d');
    ASSERT_TRUE(bench.waitForScanEnd());
    const FolderNode& root = *bench.app->model().root;
    ASSERT_EQ(root.selectedImageIndex, kDriveNotReady);
    ValueFormat format;
    TFolderMap window(bench.form().DirTree->folderModel(), format, *bench.boxes);
    window.resize(600, 560);
    window.showFolder(&root);
    EXPECT_EQ(window.centre(), nullptr);
    EXPECT_EQ(window.Canvas->emptyText(), "Drive not ready");
    EXPECT_EQ(window.Captionlabel->text(), "D:\\");
    EXPECT_TRUE(window.Totallabel->text().isEmpty());
    EXPECT_FALSE(window.Savebutton->isEnabled());
}

TEST(FolderMapTest, ADoubleClickChoosesTheFolderItsFirstClickWentTo) {
    for (const MapView view : kViews) {
        SCOPED_TRACE(view == MapView::Rings ? "rings" : "treemap");
        MapBench map;
        map.open(&map.root(), view);
        QSignalSpy chosen(map.window.get(), &TFolderMap::folderChosen);
        const FolderNode* dos = map.folder({"dos"});
        map.doubleClick(map.pointOn(dos));
        ASSERT_EQ(chosen.count(), 1);
        EXPECT_EQ(chosen.at(0).at(0).value<const FolderNode*>(), dos);
        EXPECT_EQ(map.window->centre(), dos);

        // On the centre: the centre itself.
        map.doubleClick(map.pointOn(dos));
        ASSERT_EQ(chosen.count(), 2);
        EXPECT_EQ(chosen.at(1).at(0).value<const FolderNode*>(), dos);
    }
}

// A rescan's update of the tree empties the map before the scan releases a node; the map
// then paints, hovers and clicks on nothing. After the scan it opens on the new tree.
TEST(FolderMapTest, ARescanEmptiesTheMapBeforeAnyNodeIsReleased) {
    for (const MapView view : kViews) {
        SCOPED_TRACE(view == MapView::Rings ? "rings" : "treemap");
        MapBench map;
        map.open(map.folder({"dos", "sub"}), view);
        const QPoint before = map.pointOn(map.folder({"dos", "sub", "deep"}));
        map.bench.holdWalkAt("/c/dos");
        map.form().FormKeyUp(kF5Key, Qt::NoModifier);
        ASSERT_TRUE(map.bench.gate.waitForArrival());

        EXPECT_EQ(map.window->centre(), nullptr);
        EXPECT_EQ(map.window->Canvas->scene(), nullptr);
        EXPECT_EQ(map.window->Canvas->emptyText(), "The drive is being scanned again.");
        EXPECT_EQ(map.window->Captionlabel->text(), "");
        EXPECT_FALSE(map.window->Backbutton->isEnabled());
        EXPECT_FALSE(map.window->Savebutton->isEnabled());
        // The old nodes are gone; nothing of the map reaches them.
        map.hoverAt(before);
        QTest::mouseClick(map.window->Canvas, Qt::LeftButton, {}, before);
        map.doubleClick(before);
        QTest::keyClick(map.window.get(), Qt::Key_Backspace);
        map.window->TreemapbuttonClick();
        map.window->RingsbuttonClick();
        map.window->repaint();
        map.window->showFolder(map.folder({"dos"}));
        EXPECT_EQ(map.window->centre(), nullptr);
        EXPECT_EQ(map.window->Hoverlabel->text(), "");

        map.bench.gate.release();
        ASSERT_TRUE(map.bench.waitForScanEnd());
        EXPECT_EQ(map.window->centre(), nullptr);
        EXPECT_NE(map.window->Canvas->emptyText(), "The drive is being scanned again.");
        map.open(map.folder({"dos"}), view);
        EXPECT_EQ(map.window->centre(), map.folder({"dos"}));
        EXPECT_EQ(map.window->Totallabel->text(), "6.8 kb");
    }
}

// Answers the save-file dialog with a name as soon as it shows; fails a dialog that stays.
class SaveDialogAnswer {
public:
    SaveDialogAnswer(QFileDialog& dialog, QString name) {
        QObject::connect(&poll_, &QTimer::timeout, [this, &dialog, name] {
            if (!dialog.isVisible())
                return;
            if (shown) {
                ADD_FAILURE() << "the save-file dialog did not take its answer";
                poll_.stop();
                dialog.reject();
                return;
            }
            shown = true;
            dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
            static_cast<QDialog&>(dialog).accept();
        });
        poll_.start(5);
    }
    bool shown = false;

private:
    QTimer poll_;
};

TEST(FolderMapTest, SavePictureWritesAPngOfTheWindowsSizeThroughQtsOwnDialog) {
    for (const MapView view : kViews) {
        SCOPED_TRACE(view == MapView::Rings ? "rings" : "treemap");
        MapBench map;
        map.open(&map.root(), view);
        const QFileDialog& dialog = *map.window->SaveDialog1;
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);

        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("map picture"));
        SaveDialogAnswer answer(*map.window->SaveDialog1, file);
        QTest::mouseClick(map.window->Savebutton, Qt::LeftButton);
        EXPECT_TRUE(answer.shown);

        // The dialog adds the suffix to a name without one.
        QImage picture;
        ASSERT_TRUE(picture.load(file + QStringLiteral(".png"), "PNG"));
        EXPECT_EQ(picture.size(), map.window->size());
        // Not a blank picture: the map's colours are in it.
        EXPECT_NE(picture.pixel(picture.width() / 2, picture.height() / 2), picture.pixel(0, 0));
        EXPECT_TRUE(map.bench.boxes->boxes().empty());
    }
}

TEST(FolderMapTest, APictureThatCannotBeWrittenSaysSo) {
    MapBench map;
    map.open(&map.root());
    EXPECT_FALSE(map.window->savePicture(QStringLiteral("/nonexistent folder/map.png")));
}

// "Size on disk" measures every piece by the blocks its files take (the memory volume gives
// each file its size in whole 512-byte blocks), the folder's own files by what its subfolders
// leave of its size on disk; unticked, the sizes come back. "File types" asks for the centre.
TEST(FolderMapTest, TheSwitchMeasuresThePiecesOnDiskAndTheTypesButtonAsksForTheCentre) {
    MapBench map;
    const FolderNode* dos = map.folder({"dos"});
    for (const MapView view : kViews) {
        map.open(dos, view);
        EXPECT_EQ(map.window->Totallabel->text(), "6.8 kb");
        map.window->Diskbox->click();
        EXPECT_EQ(map.window->Totallabel->text(), "7.0 kb on disk");
        const map::MapScene* scene = map.window->Canvas->scene();
        ASSERT_NE(scene, nullptr);
        std::int64_t files = -1;
        for (std::size_t index = 0; index < scene->itemCount(); ++index) {
            const map::MapItem& item = scene->item(index);
            if (item.folder == dos && item.kind == ItemKind::Folder) {
                EXPECT_EQ(item.bytes, 5120 + 2048);
            }
            if (item.folder == dos && item.kind == ItemKind::Files)
                files = item.bytes;
        }
        EXPECT_EQ(files, 5120);
        map.window->Diskbox->click();
        EXPECT_EQ(map.window->Totallabel->text(), "6.8 kb");
        EXPECT_EQ(map.window->Canvas->scene()->item(0).bytes, 7000);
    }

    QSignalSpy asked(map.window.get(), &TFolderMap::typesChosen);
    map.window->Typesbutton->click();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(0).value<const FolderNode*>(), dos);
}

}  // namespace
}  // namespace vorlent
