// The main window's controls, each at its designed place, caption, alignment and colour.

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "duplicates/duplicates_page.h"
#include "report/top_ten_page.h"
#include "toolkit/drive_box.h"
#include "toolkit/folder_tree_view.h"
#include "toolkit/page_builder.h"
#include "toolkit/pictures.h"
#include "toolkit/report_list_view.h"
#include "ui/bevel.h"
#include "ui/form_look.h"
#include "ui/vorlent_form.h"

namespace vorlent {

namespace {

constexpr int kClientWidth = 557;
constexpr int kClientHeight = 423;
// Left edge of the figures in both GroupBox1 and GroupBox3, counted from the box's own edge, so
// that the two columns line up.
constexpr int kValueLeft = 118;

using toolkit::addBottomPanel;
using toolkit::makeCaptionLabel;
using toolkit::makeGroupBox;
using toolkit::makeValueLabel;
using toolkit::named;
using toolkit::setTextColour;

// The place is in the parent's coordinates, and the parent owns the button. With auto-default off,
// QPushButton does not itself take Enter as a press.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect place) {
    auto* pushButton = named(new QPushButton(caption, parent), name);
    pushButton->setGeometry(place);
    pushButton->setAutoDefault(false);
    return pushButton;
}

}  // namespace

// Sets the component pointers, which have no value before this runs. The constructor therefore
// calls it ahead of FormCreate, connectHandlers and the attaching of the save dialog. No handler
// is connected yet, so changes made to the controls while building start nothing.
void TVorlentForm::buildLayout() {
    setFixedSize(kClientWidth, kClientHeight);
    setFont(formFont());
    setTextColour(this, Qt::black);

    buildTopBand();
    buildPages();
    buildFigures();
    buildButtons();

    StatusPanel = named(new QStatusBar(this), "StatusPanel");
    // Fills the strip below the pages: they end at 35 + 369 = 404, and 404 + 19 = 423, the client
    // height.
    StatusPanel->setGeometry(0, 404, kClientWidth, 19);
    StatusPanel->setSizeGripEnabled(false);
    // The bar lies above the line between the window's halves, which ends where the bar begins.
    StatusPanel->setAutoFillBackground(true);
    StatusPanel->raise();

    // Only set up here; the constructor starts it once the timeout is connected and the save
    // dialog and the duplicates page have their services.
    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(1000);
    // A coarse timer may fire 5% early or late; the progress tick keeps its pace.
    Timer1->setTimerType(Qt::PreciseTimer);

    // Each call puts its second control right after its first, so the calls must follow the chain:
    // drive box, Close, Save information, pages, Help. They come last because the controls have to
    // exist.
    setTabOrder(DriveSelection, Closebutton);
    setTabOrder(Closebutton, savebutton);
    setTabOrder(savebutton, Pagelister);
    setTabOrder(Pagelister, Button1);
}

void TVorlentForm::buildTopBand() {
    Bevel1 = named(new BevelLine(this, BevelEdge::Bottom), "Bevel1");
    Bevel1->setGeometry(0, 0, kClientWidth, 35);
    Bevel2 = named(new BevelLine(this, BevelEdge::Left), "Bevel2");
    // Stands in the gap between the pages, which end at 275, and the figures, which begin at 302.
    // It runs from -2 to 426, past both edges of the window, so neither end of the line shows.
    Bevel2->setGeometry(284, -2, 2, 428);

    DriveSelection = named(
        new toolkit::DriveBox(services_.drives, services_.fileSystem.currentDirectory(), this),
        "DriveSelection");
    // The height comes from the box itself, as it depends on the font and style; the other three
    // numbers are fixed.
    DriveSelection->setGeometry(32, 6, 195, DriveSelection->sizeHint().height());
}

// The four pages are made first and added afterwards, since addTab needs the finished page
// pointers. Adding the first one makes it current and emits currentChanged, which reaches no
// handler yet, so PagelisterChange does not run here.
void TVorlentForm::buildPages() {
    Pagelister = named(new QTabWidget(this), "Pagelister");
    Pagelister->setGeometry(0, 35, 275, 369);
    // The window's black text holds in every state but one: while the page control is
    // disabled, its tab captions are drawn disabled.
    QPalette tabs = Pagelister->tabBar()->palette();
    // Only the Disabled group is changed, with the application's colour in place of the window's
    // black; the active and inactive captions keep theirs.
    tabs.setColor(QPalette::Disabled, QPalette::WindowText,
                  QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    Pagelister->tabBar()->setPalette(tabs);

    buildFoldersPage();
    buildFilesPage();
    TabSheet3 = new TopTenPage(Pagelister);
    // The form's own pointers lead to controls that the page made, so scanWidgets and
    // resetColumnWidths can use them like the form's other controls. The same holds for the
    // duplicates page below.
    TopTen = TabSheet3->TopTen;
    ttsize = TabSheet3->ttsize;
    TabSheet4 = new DuplicatesPage(Pagelister);
    duplist = TabSheet4->duplist;
    dupfcount = TabSheet4->dupfcount;

    // The order of these calls is the order of the tabs. PagelisterChange compares the current
    // page with TabSheet2 and not with an index, so it does not depend on this order.
    Pagelister->addTab(TabSheet1, QStringLiteral("Folders"));
    Pagelister->addTab(TabSheet2, QStringLiteral("Files of selected folder"));
    Pagelister->addTab(TabSheet3, QStringLiteral("Top 20"));
    Pagelister->addTab(TabSheet4, QStringLiteral("Duplicates"));
    Pagelister->setCurrentIndex(0);
}

void TVorlentForm::buildFoldersPage() {
    TabSheet1 = named(new QWidget(Pagelister), "TabSheet1");
    DirTree = named(new toolkit::FolderTreeView(services_.model.root, TabSheet1), "DirTree");
    DirTree->folderModel().setPictures(toolkit::treePictures());
    Panel1 = addBottomPanel(TabSheet1, DirTree, "Panel1", 52);

    GroupBox2 =
        makeGroupBox(Panel1, "GroupBox2", QStringLiteral("In selected folder"), {4, 0, 259, 50});
    // Navy is meant for the box's title, but a widget's colours pass to its children, so the loop
    // below gives the four labels black again.
    setTextColour(GroupBox2, kNavy);
    Label9 =
        makeCaptionLabel(GroupBox2, "Label9", QStringLiteral("Space used by folders:"), {37, 15});
    fifolderspace = makeValueLabel(GroupBox2, "fifolderspace", {148, 15});
    Label10 = makeCaptionLabel(GroupBox2, "Label10", QStringLiteral("Folder count:"), {83, 31});
    fifoldercount = makeValueLabel(GroupBox2, "fifoldercount", {148, 31});
    for (QLabel* label : {Label9, fifolderspace, Label10, fifoldercount}) {
        setTextColour(label, Qt::black);
    }
}

void TVorlentForm::buildFilesPage() {
    TabSheet2 = named(new QWidget(Pagelister), "TabSheet2");
    filelist = named(new toolkit::ReportListView(TabSheet2), "filelist");
    // The same widths that resetColumnWidths restores at each page change, so the list starts as
    // it will later be reset.
    filelist->setColumns({{QStringLiteral("Name"), kFirstColumnWidth, Qt::AlignLeft},
                          {QStringLiteral("Size"), kSecondColumnWidth, Qt::AlignRight}});
    // A placeholder, so that the list is not empty before the first listing; its last field is a
    // null pointer.
    filelist->addRow({"Filename", {"N/A"}, nullptr});
    Panel4 = addBottomPanel(TabSheet2, filelist, "Panel4", 47);

    // This box has no title, so it starts 2 pixels above the panel's edge; it ends at -2 + 46 =
    // 44, within the panel's 47.
    GroupBox6 = makeGroupBox(Panel4, "GroupBox6", QString(), {3, -2, 261, 46});
    Label6 =
        makeCaptionLabel(GroupBox6, "Label6", QStringLiteral("Space used by files:"), {44, 11});
    fifilespace = makeValueLabel(GroupBox6, "fifilespace", {142, 11});
    Label11 = makeCaptionLabel(GroupBox6, "Label11", QStringLiteral("File count:"), {90, 27});
    fifilecount = makeValueLabel(GroupBox6, "fifilecount", {142, 27});
}

// Three boxes of equal width stand in a column. Their places are relative to the window, those of
// the labels to their box. The first ends at 43 + 84 = 127, 5 pixels above the second.
void TVorlentForm::buildFigures() {
    GroupBox1 =
        makeGroupBox(this, "GroupBox1", QStringLiteral("Drive Information"), {302, 43, 239, 84});
    Label1 = makeCaptionLabel(GroupBox1, "Label1", QStringLiteral("Drive size:"), {66, 15});
    sizelabel = makeValueLabel(GroupBox1, "sizelabel", {kValueLeft, 15});
    Label3 = makeCaptionLabel(GroupBox1, "Label3", QStringLiteral("Folder count:"), {53, 31});
    foldercountlabel = makeValueLabel(GroupBox1, "foldercountlabel", {kValueLeft, 31});
    Label5 = makeCaptionLabel(GroupBox1, "Label5", QStringLiteral("File count:"), {66, 47});
    filecountlabel = makeValueLabel(GroupBox1, "filecountlabel", {kValueLeft, 47});
    Label13 = makeCaptionLabel(GroupBox1, "Label13", QStringLiteral("Drive available:"), {42, 63});
    // The available space is shown twice, here and in availablelabel below. They are separate
    // labels with separate entries in scanWidgets, so a change to one does not show in the other.
    availablelabel2 = makeValueLabel(GroupBox1, "availablelabel2", {kValueLeft, 63});

    GroupBox3 =
        makeGroupBox(this, "GroupBox3", QStringLiteral("Space Totals"), {302, 132, 239, 84});
    // Shared by the two slack captions; the figures beside them get no tool tip.
    const QString slackHint = QStringLiteral("Slack is allocated but un-used drive space.");
    Label4 = makeCaptionLabel(GroupBox3, "Label4", QStringLiteral("Folder slack:"), {55, 14});
    Label4->setToolTip(slackHint);
    folderslacklabel = makeValueLabel(GroupBox3, "folderslacklabel", {kValueLeft, 14});
    Label7 = makeCaptionLabel(GroupBox3, "Label7", QStringLiteral("File slack:"), {68, 31});
    Label7->setToolTip(slackHint);
    FileSlackLabel = makeValueLabel(GroupBox3, "FileSlackLabel", {kValueLeft, 31});
    Label2 = makeCaptionLabel(GroupBox3, "Label2", QStringLiteral("Drive available:"), {42, 47});
    availablelabel = makeValueLabel(GroupBox3, "availablelabel", {kValueLeft, 47});
    Label15 = makeCaptionLabel(GroupBox3, "Label15", QStringLiteral("File space:"), {64, 63});
    driveusedlabel = makeValueLabel(GroupBox3, "driveusedlabel", {kValueLeft, 63});

    GroupBox7 =
        makeGroupBox(this, "GroupBox7", QStringLiteral("Scanning Status"), {302, 222, 239, 77});
    Label14 = makeCaptionLabel(GroupBox7, "Label14", QStringLiteral("Elapsed time:"), {11, 33});
    // Made by hand because it needs a width of 70 and left alignment; it keeps the height of the
    // other value labels.
    scantime = named(new QLabel(GroupBox7), "scantime");
    scantime->setGeometry(77, 33, 70, toolkit::kValueLabelSize.height());
    scantime->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1 = named(new QLabel(GroupBox7), "Image1");
    Image1->setGeometry(183, 25, 32, 32);
    Image1->setAlignment(Qt::AlignCenter);
    // The first picture of the animation, which FormCreate also puts into AnimationIcons[0] (64 +
    // 1 is the letter A). That array is still empty here, so the picture is fetched by name.
    Image1->setPixmap(toolkit::pictureByName(QStringLiteral("GLASSA")));
}

void TVorlentForm::buildButtons() {
    // Centred in height beside the other two: they span 305 to 360, with the middle at 332.5, and
    // so is 320 + 25 / 2. The clicks are connected in connectHandlers.
    savebutton =
        button(this, "savebutton", QStringLiteral("Save information"), {310, 320, 111, 25});
    Button1 = button(this, "Button1", QStringLiteral("Help"), {450, 305, 86, 25});
    Closebutton = button(this, "Closebutton", QStringLiteral("Close"), {450, 335, 86, 25});
}

}  // namespace vorlent
