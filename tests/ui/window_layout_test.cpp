// The windows as designed: client sizes, every control's place, caption, alignment and
// colour, the values a window shows at creation, the border icons and the tab orders.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

#include "duplicates/duplicates_page.h"
#include "report/top_ten_page.h"
#include "tests/ui/window_fixture.h"
#include "toolkit/folder_tree_view.h"
#include "toolkit/pictures.h"
#include "toolkit/report_list_view.h"
#include "ui/bevel.h"
#include "ui/form_look.h"

namespace vorlent {
namespace {

// Compares live widgets with literal numbers, texts and colours, each test working on a
// WindowBench of its own. Two table-driven helpers find controls by object name and compare
// position or caption; the other checks go straight through the form's members. The main window is
// looked at in three states: after a finished scan, freshly built, and rendered into an image. The
// scanned case has to wait for the scan to end before it reads anything.
struct Placed {
    const char* name;
    QRect place;
};

// findChild searches the whole widget tree, so nested controls are found too, but geometry() is
// relative to the direct parent. A row therefore holds the place inside the control's own panel or
// box, not inside the window. A missing name makes ASSERT_NE return from this helper, which skips
// the rows after it, while the calling test carries on.
void expectPlaces(QWidget& window, const std::vector<Placed>& controls) {
    for (const Placed& control : controls) {
        auto* widget = window.findChild<QWidget*>(QString::fromLatin1(control.name));
        ASSERT_NE(widget, nullptr) << control.name;
        EXPECT_EQ(widget->geometry(), control.place) << control.name;
    }
}

// The place is the top-left corner alone; a label's width and height are not compared.
struct Captioned {
    const char* name;
    const char* caption;
    QPoint place;
};

void expectCaptionLabels(QWidget& window, const std::vector<Captioned>& labels) {
    for (const Captioned& expected : labels) {
        auto* label = window.findChild<QLabel*>(QString::fromLatin1(expected.name));
        ASSERT_NE(label, nullptr) << expected.name;
        EXPECT_EQ(label->text(), QString::fromUtf8(expected.caption)) << expected.name;
        EXPECT_EQ(label->pos(), expected.place) << expected.name;
    }
}

TEST(WindowLayoutTest, StartDialogAsDesigned) {
    WindowBench bench;
    TOpener& opener = bench.opener();
    EXPECT_EQ(opener.size(), QSize(191, 159));
    EXPECT_TRUE(opener.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(opener.isVisible());
    expectPlaces(opener, {{"Panel1", {0, 0, 191, 159}},
                          {"Panel2", {4, 4, 183, 41}},
                          {"Image1", {2, 4, 32, 32}},
                          {"Button1", {14, 117, 75, 25}},
                          {"Button2", {99, 117, 75, 25}}});
    // Corner and width are compared apart from the rest because the height of this box is left
    // unchecked.
    EXPECT_EQ(opener.drivestart->geometry().topLeft(), QPoint(24, 74));
    EXPECT_EQ(opener.drivestart->width(), 145);
    expectCaptionLabels(opener, {{"Label1", "Vorlent", {34, 8}},
                                 {"Label3", "Vorlent", {33, 7}},
                                 {"Label2", "Scan drive:", {24, 57}}});
    EXPECT_EQ(opener.Label1->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(opener.Label3->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    EXPECT_TRUE(opener.Label1->font().bold());
    EXPECT_EQ(opener.Label1->font().pixelSize(), 19);
    EXPECT_EQ(opener.font().pixelSize(), 10);  // the look-alike face for 11 pixels
    // The maroon title lies above the red one.
    const QObjectList& onPanel = opener.Panel2->children();
    // Qt paints siblings in the order of the children list, so a higher index means on top. With
    // Label3 at (33, 7) and Label1 at (34, 8), the red text shows one pixel right of and below the
    // maroon one.
    EXPECT_GT(onPanel.indexOf(opener.Label3), onPanel.indexOf(opener.Label1));
    // A filled background here would cover the red label underneath.
    EXPECT_FALSE(opener.Label3->autoFillBackground());
    EXPECT_FALSE(opener.Image1->pixmap().isNull());

    EXPECT_EQ(opener.Button1->text(), "Begin");
    EXPECT_TRUE(opener.Button1->isDefault());
    EXPECT_EQ(opener.Button2->text(), "Cancel");
    // These two checks ask for direct neighbours: another widget between them in the chain, even
    // one that takes no focus, would fail them.
    EXPECT_EQ(opener.drivestart->nextInFocusChain(), opener.Button1);
    EXPECT_EQ(opener.Button1->nextInFocusChain(), opener.Button2);
}

TEST(WindowLayoutTest, MainWindowAsDesigned) {
    WindowBench bench;
    TVorlentForm& form = bench.begin('c');
    ASSERT_TRUE(bench.waitForScanEnd());

    EXPECT_EQ(form.size(), QSize(557, 423));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.windowTitle(), "Vorlent - v1.0");
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.font().pixelSize(), 10);  // the look-alike face for 11 pixels

    // The numbers fit together: the pages end at 35 + 369 = 404, where the status panel starts,
    // and that ends at 404 + 19 = 423, the window's height. Bevel2 runs from -2 to 426, past both
    // edges, so its ends stay out of sight.
    expectPlaces(form, {{"Bevel1", {0, 0, 557, 35}},
                        {"Bevel2", {284, -2, 2, 428}},
                        {"Pagelister", {0, 35, 275, 369}},
                        {"GroupBox1", {302, 43, 239, 84}},
                        {"GroupBox3", {302, 132, 239, 84}},
                        {"GroupBox7", {302, 222, 239, 77}},
                        {"savebutton", {310, 320, 111, 25}},
                        {"Button1", {450, 305, 86, 25}},
                        {"Closebutton", {450, 335, 86, 25}},
                        {"StatusPanel", {0, 404, 557, 19}},
                        {"scantime", {77, 33, 70, 13}},
                        {"Image1", {183, 25, 32, 32}},
                        {"GroupBox2", {4, 0, 259, 50}},
                        {"GroupBox6", {3, -2, 261, 46}},
                        {"GroupBox5", {4, -1, 259, 34}},
                        {"GroupBox4", {4, -2, 260, 35}},
                        {"ttsize", {149, 13, 80, 14}},
                        {"dupfcount", {137, 13, 86, 13}}});
    EXPECT_EQ(form.DriveSelection->geometry().topLeft(), QPoint(32, 6));
    EXPECT_EQ(form.DriveSelection->width(), 195);

    EXPECT_EQ(form.GroupBox1->title(), "Drive Information");
    EXPECT_EQ(form.GroupBox3->title(), "Space Totals");
    EXPECT_EQ(form.GroupBox7->title(), "Scanning Status");
    EXPECT_EQ(form.GroupBox2->title(), "In selected folder");
    EXPECT_EQ(form.GroupBox2->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    // A widget without colours of its own takes its parent's palette, so a navy group box can tint
    // the labels inside it. Hence the separate check for black.
    EXPECT_EQ(form.Label9->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_TRUE(form.GroupBox6->title().isEmpty());
    EXPECT_EQ(form.savebutton->text(), "Save information");
    EXPECT_EQ(form.Button1->text(), "Help");
    EXPECT_EQ(form.Closebutton->text(), "Close");

    expectCaptionLabels(form, {{"Label1", "Drive size:", {66, 15}},
                               {"Label3", "Folder count:", {53, 31}},
                               {"Label5", "File count:", {66, 47}},
                               {"Label13", "Drive available:", {42, 63}},
                               {"Label4", "Folder slack:", {55, 14}},
                               {"Label7", "File slack:", {68, 31}},
                               {"Label2", "Drive available:", {42, 47}},
                               {"Label15", "File space:", {64, 63}},
                               {"Label14", "Elapsed time:", {11, 33}},
                               {"Label9", "Space used by folders:", {37, 15}},
                               {"Label10", "Folder count:", {83, 31}},
                               {"Label6", "Space used by files:", {44, 11}},
                               {"Label11", "File count:", {90, 27}},
                               {"Label17", "Space used by Top 20:", {33, 13}},
                               {"Label16", "Duplicate file count:", {42, 13}}});
    for (QLabel* label : {form.Label4, form.Label7}) {
        EXPECT_EQ(label->toolTip(), "Slack is allocated but un-used drive space.");
    }

    const QStringList pages{"Folders", "Files of selected folder", "Top 20", "Duplicates"};
    ASSERT_EQ(form.Pagelister->count(), pages.size());
    for (int page = 0; page < pages.size(); ++page) {
        // A stacked page gets its geometry when it becomes the current one, so each page is
        // selected before it is measured. The list and tree sizes checked further down also rely
        // on this loop having visited every page.
        form.Pagelister->setCurrentIndex(page);
        EXPECT_EQ(form.Pagelister->tabText(page), pages[page]);
        EXPECT_EQ(form.Pagelister->widget(page)->size(), QSize(267, 341)) << page;
    }
    // All four tabs stand side by side, none scrolled out of sight.
    const QTabBar* tabs = form.Pagelister->tabBar();
    EXPECT_LE(tabs->sizeHint().width(), form.Pagelister->width());
    EXPECT_EQ(form.duplist->size(), QSize(267, 306));
    EXPECT_EQ(form.TopTen->size(), QSize(267, 305));
    // The subtracted 52 and 47 are the heights of Panel1 and Panel4, checked below, which share
    // the page height of 341 with the tree and the file list.
    EXPECT_EQ(form.DirTree->size(), QSize(267, 341 - 52));
    EXPECT_EQ(form.filelist->size(), QSize(267, 341 - 47));
    EXPECT_EQ(form.Panel1->height(), 52);
    EXPECT_EQ(form.Panel4->height(), 47);
    EXPECT_EQ(form.DirTree->indentation(), 19);

    for (toolkit::ReportListView* list : {form.filelist, form.TopTen, form.duplist}) {
        // Stops the test before columns()[0] and [1] could read past the end.
        ASSERT_EQ(list->columns().size(), 2u);
        EXPECT_EQ(list->columns()[0].caption, "Name");
        // The mask drops the vertical bits: a column set to AlignRight | AlignVCenter still
        // compares equal to AlignRight.
        EXPECT_EQ(list->columns()[1].alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        EXPECT_EQ(list->header()->sectionSize(0), 145);
        EXPECT_EQ(list->header()->sectionSize(1), 85);
    }
    EXPECT_EQ(form.filelist->columns()[1].caption, "Size");
    EXPECT_EQ(form.TopTen->columns()[1].caption, "Size");
    EXPECT_EQ(form.duplist->columns()[1].caption, "Count");
}

TEST(WindowLayoutTest, MainWindowAtCreation) {
    WindowBench bench;
    // Built directly on the bench's services instead of through begin(), so the starting values
    // are seen before scan results replace them. Declared after the bench, the window is also
    // destroyed before it.
    WiredMainWindow window(bench.app->windowServices(), {0, 0});
    TVorlentForm& form = window.form();

    for (QLabel* value :
         {form.sizelabel, form.foldercountlabel, form.filecountlabel, form.availablelabel2,
          form.folderslacklabel, form.FileSlackLabel, form.availablelabel, form.driveusedlabel,
          form.fifolderspace, form.fifoldercount, form.fifilespace, form.fifilecount, form.ttsize,
          form.dupfcount}) {
        EXPECT_EQ(value->text(), "0") << value->objectName().toStdString();
        EXPECT_EQ(value->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
    for (QLabel* value : {form.sizelabel, form.fifolderspace, form.fifilespace}) {
        EXPECT_EQ(value->size(), QSize(80, 13));
    }
    // The elapsed time is the exception among the values: empty rather than "0", and aligned left.
    EXPECT_EQ(form.scantime->text(), "");
    EXPECT_EQ(form.scantime->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(form.statusText(), "");
    EXPECT_EQ(form.Pagelister->currentIndex(), 0);
    EXPECT_EQ(form.DirTree->model()->rowCount(), 0);

    for (toolkit::ReportListView* list : {form.filelist, form.TopTen, form.duplist}) {
        // A new list holds one placeholder row, which has no data pointer behind it. The assertion
        // guards the row(0) calls that follow.
        ASSERT_EQ(list->rowCount(), 1);
        EXPECT_EQ(list->row(0).caption, "Filename");
        EXPECT_EQ(list->row(0).subItems, std::vector<std::string>{"N/A"});
        EXPECT_EQ(list->rowData(0), nullptr);
    }

    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 1000);
    // QPixmap has no equality operator, so the pixels are compared as images.
    EXPECT_EQ(form.Image1->pixmap().toImage(), toolkit::animationPicture(1).toImage());
    for (const QPixmap& picture : form.AnimationIcons)
        EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(window.control().animationFrame(), 1);
    // Still zero although the timer is active: a timeout is delivered by an event loop, and this
    // test body never runs one.
    EXPECT_EQ(window.control().refreshTicks(), 0);

    // Tab order among the controls that take the focus, the page control's pages coming
    // within the page control.
    const std::vector<QWidget*> designed{form.DriveSelection, form.Closebutton, form.savebutton,
                                         form.Pagelister, form.Button1};
    std::vector<QWidget*> met;
    QWidget* widget = form.DriveSelection;
    // The focus chain is a ring through the window's widgets, including those that take no focus,
    // so the walk collects the designed controls in the order it first meets them. The test comes
    // at the end of the loop because the start is also the stopping point.
    do {
        for (QWidget* control : designed) {
            // A control may hand its focus to an inner widget, as QTabWidget does to its tab bar,
            // so meeting either one counts as meeting the control.
            const bool isIt = widget == control || widget == control->focusProxy();
            // A control and its proxy can both turn up in the ring; without the search the second
            // meeting would add a duplicate and break the comparison.
            if (isIt && std::find(met.begin(), met.end(), control) == met.end()) {
                met.push_back(control);
            }
        }
        widget = widget->nextInFocusChain();
    } while (widget != form.DriveSelection);
    // Vector equality checks completeness as well as order, since a control never met leaves the
    // list shorter.
    EXPECT_EQ(met, designed);
}

TEST(WindowLayoutTest, TitlePaintedInMaroonRightOfTheDriveBox) {
    WindowBench bench;
    TVorlentForm form(bench.app->windowServices(), {0, 0});
    // grab() renders the form and its children off screen, so the window need not be shown.
    const QImage shown = form.grab().toImage();
    int maroon = 0;
    int maroonOutside = 0;
    // Rows 0 to 34 are the strip covered by Bevel1, which is 35 pixels high.
    for (int y = 0; y < 35; ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // Only exact maroon counts; blended pixels at the edges of smoothed letters are passed
            // over.
            if (shown.pixelColor(x, y) != QColor(128, 0, 0))
                continue;
            ++maroon;
            if (x < 340)
                ++maroonOutside;
        }
    }
    // Without this lower bound, a title that was not painted at all would pass the next check with
    // a count of zero.
    EXPECT_GT(maroon, 100);
    EXPECT_EQ(maroonOutside, 0);
}

}  // namespace
}  // namespace vorlent
