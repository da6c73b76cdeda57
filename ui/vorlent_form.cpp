#include "ui/vorlent_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "duplicates/duplicates_page.h"
#include "report/saveform.h"
#include "report/top_ten_page.h"
#include "toolkit/drive_box.h"
#include "toolkit/folder_tree_view.h"
#include "toolkit/help_viewer.h"
#include "toolkit/pictures.h"
#include "toolkit/report_list_view.h"
#include "ui/bevel.h"
#include "ui/form_look.h"
#include "ui/window_placement.h"

namespace vorlent {

namespace {

constexpr char kCaption[] = "Vorlent";
constexpr char kVersion[] = "1.0";
constexpr char kHelpFile[] = "VORLENT.HLP";
constexpr int kTitleLeft = 340;
constexpr int kTitleTop = -1;
// "Times New Roman" at 20 points on a 96 dots-per-inch desktop.
constexpr int kTitlePixels = 27;

}  // namespace

TVorlentForm::TVorlentForm(const WindowServices& services, QPoint openerTopLeft)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowMinimizeButtonHint),
      services_(services) {
    setObjectName(QStringLiteral("VorlentForm"));
    buildLayout();
    FormCreate(openerTopLeft);
    connectHandlers();
    services_.saveform.attach({services_.model, *TopTen, *DriveSelection, *savebutton,
                               [this](const QString& text) { setStatusText(text); },
                               services_.messageBoxes, services_.format},
                              this);
    TabSheet4->setDuplicateFiles(
        services_.DupFileInfo, [this] { return DriveSelection->letter(); }, services_.messageBoxes);
    Timer1->start();
    // The window sees every key before the control that has the focus.
    qApp->installEventFilter(this);
}

TVorlentForm::~TVorlentForm() {
    qApp->removeEventFilter(this);
    Timer1->stop();
    FormDestroy();
}

void TVorlentForm::FormCreate(QPoint openerTopLeft) {
    setWindowTitle(
        QStringLiteral("%1 - v%2").arg(QLatin1String(kCaption), QLatin1String(kVersion)));
    move(mainWindowPlacement(openerTopLeft));
    for (int picture = 1; picture <= static_cast<int>(AnimationIcons.size()); ++picture) {
        AnimationIcons[static_cast<std::size_t>(picture - 1)] =
            toolkit::pictureByName(QStringLiteral("GLASS") + QChar(64 + picture));
    }
}

void TVorlentForm::FormDestroy() {
    AnimationIcons = {};
}

void TVorlentForm::connectHandlers() {
    connect(Timer1, &QTimer::timeout, this, &TVorlentForm::Timer1Timer);
    connect(Closebutton, &QPushButton::clicked, this, &TVorlentForm::ClosebuttonClick);
    connect(Button1, &QPushButton::clicked, this, &TVorlentForm::Button1Click);
    connect(savebutton, &QPushButton::clicked, this, &TVorlentForm::savebuttonClick);
    connect(DriveSelection, &toolkit::DriveBox::driveChanged, this,
            &TVorlentForm::DriveSelectionChange);
    connect(TabSheet3, &TopTenPage::showStatus, this, &TVorlentForm::setStatusText);
    // A page change is always allowed, so the widths are reset just before the new page is
    // taken up.
    connect(Pagelister, &QTabWidget::currentChanged, this, [this] {
        PagelisterChanging();
        PagelisterChange();
    });
}

void TVorlentForm::showForFirstScan(char letter) {
    resetColumnWidths(*TopTen);
    resetColumnWidths(*filelist);
    show();
    // The window's scan control ignores this change of the drive box: it is still quiet.
    DriveSelection->setLetter(letter);
}

void TVorlentForm::resetColumnWidths(toolkit::ReportListView& list) {
    list.setColumnWidth(0, kFirstColumnWidth);
    list.setColumnWidth(1, kSecondColumnWidth);
    list.viewport()->update();
}

QString TVorlentForm::statusText() const {
    return StatusPanel->currentMessage();
}

void TVorlentForm::setStatusText(const QString& text) {
    StatusPanel->showMessage(text);
    emit statusChanged(text);
}

StatusLine TVorlentForm::statusLine() {
    return [this](const QString& text) { setStatusText(text); };
}

ScanWidgets TVorlentForm::scanWidgets() {
    return {this,
            {{Caption::sizelabel, sizelabel},
             {Caption::availablelabel, availablelabel},
             {Caption::availablelabel2, availablelabel2},
             {Caption::filecountlabel, filecountlabel},
             {Caption::foldercountlabel, foldercountlabel},
             {Caption::fifoldercount, fifoldercount},
             {Caption::fifolderspace, fifolderspace},
             {Caption::fifilecount, fifilecount},
             {Caption::fifilespace, fifilespace},
             {Caption::folderslacklabel, folderslacklabel},
             {Caption::FileSlackLabel, FileSlackLabel},
             {Caption::driveusedlabel, driveusedlabel},
             {Caption::scantime, scantime},
             {Caption::dupfcount, dupfcount},
             {Caption::ttsize, ttsize}},
            statusLine(),
            DriveSelection,
            Pagelister,
            savebutton,
            &services_.saveform,
            Timer1,
            DirTree,
            filelist,
            TabSheet3,
            TabSheet4,
            Image1,
            AnimationIcons};
}

FolderWidgets TVorlentForm::folderWidgets() {
    return {DirTree,
            duplist,
            {{Caption::fifoldercount, fifoldercount},
             {Caption::fifolderspace, fifolderspace},
             {Caption::fifilecount, fifilecount},
             {Caption::fifilespace, fifilespace}},
            {this, statusLine(), Pagelister, filelist}};
}

void TVorlentForm::Button1Click() {
    services_.settings.helpFile = QLatin1String(kHelpFile);
    if (!helpViewer_)
        helpViewer_ = std::make_unique<toolkit::HelpViewer>(services_.messageBoxes);
    helpViewer_->showContents(services_.settings.helpFile, this);
}

void TVorlentForm::savebuttonClick() {
    services_.saveform.show();
    services_.saveform.raise();
    services_.saveform.activateWindow();
}

void TVorlentForm::PagelisterChanging() {
    for (toolkit::ReportListView* list : {filelist, TopTen, duplist})
        resetColumnWidths(*list);
    Pagelister->update();
}

void TVorlentForm::PagelisterChange() {
    setStatusText(QStringLiteral("Ready"));
    if (Pagelister->currentWidget() == TabSheet2)
        emit filesPageChosen();
}

void TVorlentForm::Timer1Timer() {
    emit timerTicked();
}

void TVorlentForm::ClosebuttonClick() {
    // The shutdown's clearing empties the tree and the lists: the report may not read them.
    services_.saveform.withdrawReport();
    emit closeChosen();
}

void TVorlentForm::DriveSelectionChange(char letter) {
    emit driveChosen(letter);
}

void TVorlentForm::FormKeyUp(int key, Qt::KeyboardModifiers) {
    // The modifier keys are not looked at: Shift+F5 and Ctrl+F5 rescan as F5 does.
    emit keyReleased(key, DriveSelection->letter(), DriveSelection->isEnabled());
}

bool TVorlentForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && pressesFocusedButton(watched, event))
        return true;
    if (event->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    // F5 is the one key the window acts on, and no control of it uses F5, so the window
    // takes it: the release then reaches the window once, not once per control that passes
    // it on to its parent.
    if (widget && widget->window() == this && key->key() == Qt::Key_F5 && !key->isAutoRepeat()) {
        FormKeyUp(kF5Key, key->modifiers());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TVorlentForm::pressesFocusedButton(QObject* watched, QEvent* event) {
    // A button outside a dialog takes Space only; Enter presses the focused button here too,
    // as it does in the dialogs.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button == nullptr || button->window() != this || !button->isEnabled())
        return false;
    if (!key->isAutoRepeat())
        button->click();
    return true;
}

void TVorlentForm::paintEvent(QPaintEvent*) {
    FormPaint();
}

void TVorlentForm::FormPaint() {
    QPainter painter(this);
    painter.setFont(serifFont(kTitlePixels, true));
    const QString title = QLatin1String(kCaption);
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect place(kTitleLeft, kTitleTop, metrics.horizontalAdvance(title), metrics.height());
    painter.fillRect(place, palette().window());
    painter.setPen(kMaroon);
    painter.drawText(place, Qt::AlignLeft | Qt::AlignTop, title);
}

void TVorlentForm::closeEvent(QCloseEvent* event) {
    // The window manager's close request: the orderly shutdown of "Close", which ends the
    // program once the background work has finished.
    ClosebuttonClick();
    event->ignore();
}

}  // namespace vorlent
