// What a close look at the windows found, each where the user meets it: the tree's selection
// after a click beside its nodes, the focus after a rescan from the drive box, "*" on folders
// without subfolders, the page tabs while disabled, the status bar below the window's dividing
// line, every caption within its designed width, the start dialog's title, the help window's
// place and Escape, and the tooltips of unreadable folders and Top 20 rows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "report/saveform.h"
#include "session/scan/scan_control.h"
#include "tests/ui/window_fixture.h"
#include "toolkit/folder_tree_view.h"
#include "toolkit/help_viewer.h"
#include "toolkit/report_list_view.h"

namespace vorlent {
namespace {

constexpr int kFoldersPage = 0;
constexpr int kFilesPage = 1;

class CloseLook : public testing::Test {
protected:
    explicit CloseLook(const std::function<void(MemoryFileSystem&)>& adjust = nullptr,
                       BenchMounts mounts = {})
        : bench(adjust, nullptr, std::move(mounts)) {}

    // Begins a scan of the drive and waits for it to end.
    TVorlentForm& scanned(char letter) {
        TVorlentForm& form = bench.begin(letter);
        EXPECT_TRUE(bench.waitForScanEnd());
        return form;
    }
    const FolderNode* folder(std::initializer_list<std::string_view> names) {
        const FolderNode* node = bench.app->model().root.get();
        for (std::string_view name : names) {
            const auto found = std::find_if(
                node->children.begin(), node->children.end(),
                [name](const auto& child) { return child->record.FolderName == name; });
            if (found == node->children.end())
                return nullptr;
            node = found->get();
        }
        return node;
    }
    QRect rowOf(const FolderNode* node) {
        toolkit::FolderTreeView& tree = *bench.form().DirTree;
        return tree.visualRect(tree.folderModel().indexOf(node));
    }
    void clickTree(QPoint place) {
        QTest::mouseClick(bench.form().DirTree->viewport(), Qt::LeftButton, {}, place);
    }
    bool chooseFilesPage() {
        bench.form().Pagelister->setCurrentIndex(kFilesPage);
        return processEventsUntil([this] {
            return !bench.app->model().flags.FileListRunning &&
                   bench.form().Pagelister->isEnabled() && bench.form().statusText() == "Ready";
        });
    }
    std::vector<std::string> listedFiles() {
        std::vector<std::string> names;
        for (int row = 0; row < bench.form().filelist->rowCount(); ++row)
            names.push_back(bench.form().filelist->row(row).caption);
        return names;
    }

    WindowBench bench;
};

TEST_F(CloseLook, AClickBelowTheNodesKeepsTheSelectionSoListAndFiguresAgree) {
    TVorlentForm& form = scanned('d');
    form.DirTree->expandAll();
    const FolderNode* games = folder({"games"});
    const FolderNode* work = folder({"work"});
    ASSERT_TRUE(games && work);

    // The files of games are listed; then work is chosen by a click on its node.
    clickTree(rowOf(games).center());
    ASSERT_TRUE(chooseFilesPage());
    EXPECT_EQ(listedFiles(), (std::vector<std::string>{"doom.wad", "readme.txt"}));
    form.Pagelister->setCurrentIndex(kFoldersPage);
    clickTree(rowOf(work).center());
    ASSERT_EQ(form.DirTree->selectedNode(), work);

    // A click on the blank area below the nodes leaves work selected.
    const QPoint blank(30, form.DirTree->viewport()->height() - 10);
    ASSERT_GT(blank.y(), rowOf(work).bottom());
    clickTree(blank);
    EXPECT_EQ(form.DirTree->selectedNode(), work);

    // So the files page lists work's files under work's figures.
    ASSERT_TRUE(chooseFilesPage());
    EXPECT_EQ(listedFiles(), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(form.fifilecount->text(), "1");
    EXPECT_EQ(form.fifilespace->text(), "700 b");
}

TEST(CloseLookFocus, TheFocusNeverPassesToAButtonDuringARescanAndComesBackAfter) {
    struct Case {
        const char* how;
        // Where the focus is when the rescan is asked for.
        QWidget* (*focused)(TVorlentForm& form);
        void (*rescan)(TVorlentForm& form);
    };
    const Case cases[] = {
        {"the keyboard in the drive box",
         [](TVorlentForm& form) -> QWidget* { return form.DriveSelection; },
         [](TVorlentForm& form) { QTest::keyClick(form.DriveSelection, Qt::Key_Down); }},
        {"a choice in the drive box",
         [](TVorlentForm& form) -> QWidget* { return form.DriveSelection; },
         [](TVorlentForm& form) { form.DriveSelection->setCurrentIndex(1); }},
        {"F5 in the folder tree", [](TVorlentForm& form) -> QWidget* { return form.DirTree; },
         [](TVorlentForm& form) { QTest::keyClick(form.DirTree, Qt::Key_F5); }},
    };
    for (const Case& c : cases) {
        WindowBench bench;
        TVorlentForm& form = bench.begin('c');
        ASSERT_TRUE(bench.waitForScanEnd()) << c.how;
        QWidget* focused = c.focused(form);
        focused->setFocus();
        ASSERT_EQ(form.focusWidget(), focused) << c.how;
        // The rescan (of d, or of c again for F5) waits at its drive's root.
        bench.holdWalkAt(focused == form.DirTree ? "/c" : "/d");
        c.rescan(form);
        ASSERT_TRUE(bench.gate.waitForArrival()) << c.how;
        processEventsUntil([&form] {
            return !form.DriveSelection->isEnabled() && !form.Pagelister->isEnabled() &&
                   !form.savebutton->isEnabled();
        });
        ASSERT_FALSE(form.DriveSelection->isEnabled()) << c.how;
        ASSERT_FALSE(form.Pagelister->isEnabled()) << c.how;

        // Nothing that Space or Enter would press has the focus meanwhile.
        EXPECT_EQ(form.focusWidget(), &form) << c.how;
        QTest::keyClick(form.focusWidget(), Qt::Key_Space);
        QTest::keyClick(form.focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(bench.exitCodes.empty()) << c.how;
        ASSERT_FALSE(bench.app->model().flags.ShutdownRequested) << c.how;

        bench.gate.release();
        ASSERT_TRUE(bench.waitForScanEnd()) << c.how;
        EXPECT_EQ(form.focusWidget(), focused) << c.how;
    }
}

TEST_F(CloseLook, ExpandAllOpensOnlyFoldersThatHaveSubfolders) {
    TVorlentForm& form = scanned('c');
    const FolderNode* root = bench.app->model().root.get();
    const FolderNode* dos = folder({"dos"});
    ASSERT_TRUE(dos && dos->children.empty());
    form.DirTree->selectNode(root);

    QTest::keyClick(form.DirTree, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(root->imageIndex, kOpenFolder);
    EXPECT_EQ(dos->imageIndex, kClosedFolder);
}

// The darkest pixel within the tab's caption, as the tab bar draws it now.
int darkestInCaption(QTabBar& tabs, int tab) {
    const QImage shown = tabs.grab().toImage();
    const QRect caption = tabs.tabRect(tab).adjusted(5, 5, -5, -5);
    int darkest = 255;
    for (int y = caption.top(); y <= caption.bottom(); ++y) {
        for (int x = caption.left(); x <= caption.right(); ++x)
            darkest = std::min(darkest, qGray(shown.pixel(x, y)));
    }
    return darkest;
}

TEST_F(CloseLook, TheTabsOfTheDisabledPageControlAreDrawnDisabled) {
    TVorlentForm& form = scanned('c');
    QTabBar& tabs = *form.Pagelister->tabBar();
    for (int tab = 0; tab < tabs.count(); ++tab)
        EXPECT_LT(darkestInCaption(tabs, tab), 60) << "enabled, tab " << tab;
    form.Pagelister->setEnabled(false);
    const int disabledText =
        qGray(QApplication::palette().color(QPalette::Disabled, QPalette::WindowText).rgb());
    for (int tab = 0; tab < tabs.count(); ++tab)
        EXPECT_GE(darkestInCaption(tabs, tab), disabledText - 40) << "disabled, tab " << tab;
}

TEST_F(CloseLook, TheStatusBarLiesAboveTheDividingLine) {
    TVorlentForm& form = scanned('c');
    form.setStatusText(QString(120, QChar('W')));
    const QImage shown = form.grab().toImage();
    const QColor line = form.palette().color(QPalette::Dark);
    // The line divides the window's halves above the bar...
    EXPECT_EQ(shown.pixel(284, 380), line.rgb());
    // ...and the bar's text is not cut by it: no pixel of the bar in those two columns is the
    // line's colour, from the bar's top to its bottom.
    int lineInBar = 0;
    for (int y = form.StatusPanel->geometry().top(); y <= form.StatusPanel->geometry().bottom();
         ++y) {
        for (int x : {284, 285})
            lineInBar += shown.pixel(x, y) == line.rgb() ? 1 : 0;
    }
    EXPECT_EQ(lineInBar, 0);
}

// A caption and the width its control was designed with.
struct DesignedCaption {
    const char* control;
    int width;
};

// The width a caption may take: a caption label its text's width in the face the windows were
// designed in (each column of captions ends 4 pixels before the values beside it), a button
// its width less its frame, a group box its width less the caption's room on either side.
int captionWidth(QWidget& control) {
    const QFontMetrics metrics(control.font());
    if (auto* label = qobject_cast<QLabel*>(&control))
        return metrics.horizontalAdvance(label->text());
    if (auto* button = qobject_cast<QPushButton*>(&control))
        return metrics.horizontalAdvance(button->text());
    if (auto* box = qobject_cast<QGroupBox*>(&control))
        return metrics.horizontalAdvance(box->title());
    if (auto* check = qobject_cast<QCheckBox*>(&control)) {
        // The text stands after the box and its spacing.
        return metrics.horizontalAdvance(check->text()) +
               control.style()->pixelMetric(QStyle::PM_IndicatorWidth) +
               control.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    }
    return -1;
}

TEST_F(CloseLook, EveryCaptionFitsTheWidthItsControlWasDesignedWith) {
    TOpener& opener = bench.opener();
    const QFontInfo face(opener.Label2->font());
    EXPECT_EQ(face.family(), "Liberation Sans") << "the face the setup installs";

    const DesignedCaption startDialog[] = {
        {"Label2", 145},  // "Scan drive:", above the drive box
        {"Button1", 75 - 8},
        {"Button2", 75 - 8},
    };
    for (const DesignedCaption& c : startDialog) {
        auto* control = opener.findChild<QWidget*>(c.control);
        ASSERT_NE(control, nullptr) << c.control;
        EXPECT_LE(captionWidth(*control), c.width) << c.control;
    }

    TVorlentForm& form = scanned('c');
    const DesignedCaption mainWindow[] = {
        // "Drive Information": each caption ends at 114, before its value at 118.
        {"Label1", 48},   // "Drive size:" at 66
        {"Label3", 61},   // "Folder count:" at 53
        {"Label5", 48},   // "File count:" at 66
        {"Label13", 72},  // "Drive available:" at 42
        // "Space Totals"
        {"Label4", 59},   // "Folder slack:" at 55
        {"Label7", 46},   // "File slack:" at 68
        {"Label2", 72},   // "Drive available:" at 42
        {"Label15", 50},  // "File space:" at 64
        // "Scanning Status": "Elapsed time:" at 11, its value at 77.
        {"Label14", 62},
        // "In selected folder": captions end at 144, values at 148.
        {"Label9", 107},  // "Space used by folders:" at 37
        {"Label10", 61},  // "Folder count:" at 83
        // The files page: captions end at 138, values at 142.
        {"Label6", 94},   // "Space used by files:" at 44
        {"Label11", 48},  // "File count:" at 90
        // The Top 20 page: "Space used by Top 20:" at 33, its value at 149.
        {"Label17", 112},
        // The Duplicates page: "Duplicate file count:" at 42, its value at 137.
        {"Label16", 91},
        {"savebutton", 111 - 8},
        {"Button1", 86 - 8},
        {"Closebutton", 86 - 8},
        {"GroupBox1", 239 - 2 * 12},
        {"GroupBox3", 239 - 2 * 12},
        {"GroupBox7", 239 - 2 * 12},
        {"GroupBox2", 259 - 2 * 12},
    };
    for (const DesignedCaption& c : mainWindow) {
        auto* control = form.findChild<QWidget*>(c.control);
        ASSERT_NE(control, nullptr) << c.control;
        EXPECT_LE(captionWidth(*control), c.width) << c.control;
    }
    Tsaveform& saveOptions = bench.app->saveform();
    const DesignedCaption saveDialog[] = {
        {"GroupBox1", 99 - 2 * 12}, {"foldertree", 78}, {"toptwenty", 64},
        {"save", 75 - 8},           {"cancel", 75 - 8},
    };
    for (const DesignedCaption& c : saveDialog) {
        auto* control = saveOptions.findChild<QWidget*>(c.control);
        ASSERT_NE(control, nullptr) << c.control;
        EXPECT_LE(captionWidth(*control), c.width) << c.control;
    }
    // The elapsed time stands clear of its caption.
    EXPECT_LE(form.Label14->x() + captionWidth(*form.Label14) + 4, form.scantime->x());
}

TEST_F(CloseLook, TheStartDialogCarriesTheProgramsTitle) {
    EXPECT_EQ(bench.opener().windowTitle(), "Hadrin's Vorlent");
}

TEST_F(CloseLook, HelpOpensCentredOnTheMainWindowAndEscapeClosesIt) {
    TVorlentForm& form = scanned('c');
    // A place where the help window fits the screen around the main window's centre.
    const QRect screen = form.screen()->availableGeometry();
    form.move(screen.center() - form.rect().center());
    form.Button1Click();
    toolkit::HelpViewer* help = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* viewer = qobject_cast<toolkit::HelpViewer*>(window))
            help = viewer;
    }
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isVisible());
    const QPoint offCentre = help->geometry().center() - form.geometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << ", " << offCentre.y();

    QTest::keyClick(&help->browser(), Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
    EXPECT_TRUE(bench.exitCodes.empty());
}

class CloseLookTooltips : public CloseLook {
protected:
    CloseLookTooltips()
        : CloseLook(
              [](MemoryFileSystem& memory) {
                  memory.addFolder("/d/locked");
                  memory.addFile("/d/locked/secret.txt", 5);
                  memory.setUnreadable("/d/locked");
                  memory.addFolder("/d/empty");
                  memory.addFile(
                      "/d/work/a-report-with-a-name-much-longer-than-its-column-shows.txt", 900000);
                  // Two other volumes mounted below drive d's root: one with a letter of its own,
                  // one without (as /proc has none).
                  memory.addFile("/d/media/stick/photo.jpg", 800);
                  memory.setDevice("/d/media/stick", 2);
                  memory.addFile("/d/kernel/status", 0);
                  memory.setDevice("/d/kernel", 3);
              },
              {{Drive{'e', "/d/media/stick", "vfat", "STICK", DriveKind::Removable}},
               {"/", "/d", "/d/media/stick", "/d/kernel"}}) {}
};

TEST_F(CloseLookTooltips, AnUnreadableFolderAndAMountPointSaySoAndLookAsBefore) {
    TVorlentForm& form = scanned('d');
    form.DirTree->expandAll();
    const toolkit::FolderTreeModel& model = form.DirTree->folderModel();
    const auto toolTipOf = [&](const FolderNode* node) {
        return model.data(model.indexOf(node), Qt::ToolTipRole).toString();
    };
    const FolderNode* locked = folder({"locked"});
    const FolderNode* empty = folder({"empty"});
    ASSERT_TRUE(locked && empty);
    // Every folder gives its figures first; why a folder was not listed follows them.
    const QString emptyFigures = "Total: 0 b (0 bytes)\nSize on disk: 0 b (0 bytes)";
    EXPECT_EQ(toolTipOf(empty), emptyFigures);
    EXPECT_TRUE(toolTipOf(locked).startsWith(emptyFigures + "\n"));
    const auto unlistedOf = [&](const FolderNode* node) {
        return toolTipOf(node).section(QLatin1Char('\n'), 2);
    };
    EXPECT_EQ(unlistedOf(locked), "This folder could not be read; it counts as empty.");
    // Where another volume is mounted, the folder is not unreadable: it is another volume.
    EXPECT_EQ(unlistedOf(folder({"media", "stick"})),
              "Another volume is mounted on this folder; it is not part of this drive. It is "
              "drive e: in the drive box.");
    EXPECT_EQ(unlistedOf(folder({"kernel"})),
              "Another volume is mounted on this folder; it is not part of this drive.");
    EXPECT_EQ(unlistedOf(folder({"media"})), "");
    EXPECT_EQ(unlistedOf(empty), "");
    EXPECT_EQ(unlistedOf(folder({"games"})), "");
    EXPECT_EQ(unlistedOf(bench.app->model().root.get()), "");
    // The node itself shows what an empty folder shows.
    EXPECT_EQ(model.data(model.indexOf(locked)).toString(), "locked - 0 b");
    EXPECT_EQ(locked->imageIndex, empty->imageIndex);
}

TEST_F(CloseLookTooltips, ListCellsCutShortAndTopTwentyNamesShowTheirWholeText) {
    TVorlentForm& form = scanned('d');
    const std::string longName = "a-report-with-a-name-much-longer-than-its-column-shows.txt";

    // The Top 20 name gives the file's whole path; the size cell, whole already, nothing.
    form.Pagelister->setCurrentIndex(2);
    toolkit::ReportListView& top = *form.TopTen;
    const auto cellCentre = [](toolkit::ReportListView& list, int row, int column) {
        return list.visualRect(list.model()->index(row, column)).center();
    };
    ASSERT_GE(top.rowCount(), 2);
    EXPECT_EQ(top.row(0).caption, longName);
    EXPECT_EQ(top.toolTipAt(cellCentre(top, 0, 0)),
              QString::fromStdString("D:\\work\\" + longName));
    EXPECT_EQ(top.toolTipAt(cellCentre(top, 1, 0)), "D:\\games\\doom.wad");
    EXPECT_EQ(top.toolTipAt(cellCentre(top, 0, 1)), "");

    // The files of a folder: the long name in full, the short one without a tooltip.
    form.Pagelister->setCurrentIndex(kFoldersPage);
    form.DirTree->selectNode(folder({"work"}));
    ASSERT_TRUE(chooseFilesPage());
    toolkit::ReportListView& files = *form.filelist;
    for (int row = 0; row < files.rowCount(); ++row) {
        const std::string& name = files.row(row).caption;
        EXPECT_EQ(files.toolTipAt(cellCentre(files, row, 0)),
                  name == longName ? QString::fromStdString(longName) : QString())
            << name;
    }
}

// Files with other names (hard links), listed in the order the walk meets them: a, then b,
// then c. Their bytes count once, at the first name met, so a folder's "Space used by files"
// may leave out a row's bytes; the row's tooltip tells why, and where the figures add up,
// whether they were counted here.
class CloseLookHardLinks : public CloseLook {
protected:
    CloseLookHardLinks()
        : CloseLook([](MemoryFileSystem& memory) {
              const MemoryFileOptions backup{.inode = 500, .linkCount = 3};
              const MemoryFileOptions shared{.inode = 600, .linkCount = 2};
              memory.addFile("/c/a/backup.img", 4000, backup);
              memory.addFile("/c/a/note.txt", 10);
              memory.addFile("/c/b/backup.img", 4000, backup);
              memory.addFile("/c/b/other.txt", 5);
              memory.addFile("/c/c/backup.img", 4000, backup);
              memory.addFile("/c/c/shared.dat", 70, shared);
              memory.addFile("/c/d/shared.dat", 70, shared);
          }) {}

    // The tooltips of the listed folder's rows by name.
    std::map<std::string, QString> toolTipsOf(const FolderNode* node) {
        bench.form().Pagelister->setCurrentIndex(kFoldersPage);
        bench.form().DirTree->selectNode(node);
        EXPECT_TRUE(chooseFilesPage());
        toolkit::ReportListView& files = *bench.form().filelist;
        std::map<std::string, QString> tips;
        for (int row = 0; row < files.rowCount(); ++row) {
            for (int column = 0; column < 2; ++column) {
                const QPoint place = files.visualRect(files.model()->index(row, column)).center();
                const QString tip = files.toolTipAt(place);
                if (column == 1)
                    EXPECT_EQ(tip, tips[files.row(row).caption]) << files.row(row).caption;
                else
                    tips[files.row(row).caption] = tip;
            }
        }
        return tips;
    }
};

TEST_F(CloseLookHardLinks, ARowWithOtherNamesTellsWhereItsBytesWereCounted) {
    TVorlentForm& form = scanned('c');
    const QString backup = "This file has 3 names (hard links).";
    const QString here = " Its bytes were counted here, once; its other names add nothing more.";
    const QString elsewhere =
        " Its bytes were counted once, at another of its names that the scan met first, so "
        "\"Space used by files\" leaves them out here.";
    const QString rule =
        " Its bytes are counted once, at the first of its names that the scan met, which may "
        "lie in another folder.";
    struct Case {
        const char* folder;
        std::map<std::string, QString> tips;
        const char* spaceUsed;
    };
    const std::vector<Case> cases = {
        {"a", {{"backup.img", backup + here}, {"note.txt", ""}}, "3.9 kb"},
        {"b", {{"backup.img", backup + elsewhere}, {"other.txt", ""}}, "5 b"},
        // One linked file counted here, one elsewhere: the figures cannot tell which.
        {"c",
         {{"backup.img", backup + rule},
          {"shared.dat", "This file has 2 names (hard links)." + rule}},
         "70 b"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.folder);
        EXPECT_EQ(toolTipsOf(folder({each.folder})), each.tips);
        EXPECT_EQ(form.fifilespace->text().toStdString(), each.spaceUsed);
    }
}

}  // namespace
}  // namespace vorlent
