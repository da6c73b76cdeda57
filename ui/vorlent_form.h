#pragma once
// The main window: the drive box and the painted title along the top, the page control with
// the folder tree, the files of the selected folder, the Top 20 and the duplicates on the
// left, the drive figures, slack totals and scan status on the right above the buttons, and
// the status bar at the bottom. The layout is built in vorlent_form_layout.cpp.
//
// The window knows nothing of what works behind it: it hands each part the controls it
// changes (scanWidgets, folderWidgets) and tells of the user's actions through its signals,
// which the application wires to the scan control and the folder views.

#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <array>
#include <memory>

#include "session/scan/scan_control.h"
#include "ui/main_window_widgets.h"
#include "ui/window_services.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;

namespace vorlent {

namespace toolkit {
class DriveBox;
class FolderTreeView;
class HelpViewer;
class ReportListView;
}  // namespace toolkit

class BevelLine;
class DuplicatesPage;
class TopTenPage;

inline constexpr int kFirstColumnWidth = 145;
inline constexpr int kSecondColumnWidth = 85;

class TVorlentForm : public QWidget {
    Q_OBJECT

public:
    // Opens at a fifth of the start dialog's place (its top left corner given).
    TVorlentForm(const WindowServices& services, QPoint openerTopLeft);
    ~TVorlentForm() override;

    // Shown for the first scan, which the start dialog's "Begin" asks for on that drive.
    void showForFirstScan(char letter);

    QString statusText() const;
    void setStatusText(const QString& text);

    // The controls that the scan's view and the folder views change.
    ScanWidgets scanWidgets();
    FolderWidgets folderWidgets();

    // Handlers. The scan's handlers (the timer, "Close", the drive box, F5) and the choice of
    // the page "Files of selected folder" tell of the action through the signals below.
    void FormCreate(QPoint openerTopLeft);
    void FormDestroy();
    void Button1Click();
    void savebuttonClick();
    void PagelisterChanging();
    void PagelisterChange();
    void Timer1Timer();
    void ClosebuttonClick();
    void DriveSelectionChange(char letter);
    // A key was released anywhere in the window; key is the key code (116 for F5).
    void FormKeyUp(int key, Qt::KeyboardModifiers shift);

    // Components, as the window's layout names them.
    BevelLine* Bevel1;
    BevelLine* Bevel2;
    toolkit::DriveBox* DriveSelection;
    QTabWidget* Pagelister;
    QWidget* TabSheet1;
    toolkit::FolderTreeView* DirTree;
    QWidget* Panel1;
    QGroupBox* GroupBox2;
    QLabel* Label9;
    QLabel* fifolderspace;
    QLabel* Label10;
    QLabel* fifoldercount;
    QWidget* TabSheet2;
    toolkit::ReportListView* filelist;
    QWidget* Panel4;
    QGroupBox* GroupBox6;
    QLabel* Label6;
    QLabel* fifilespace;
    QLabel* Label11;
    QLabel* fifilecount;
    TopTenPage* TabSheet3;
    toolkit::ReportListView* TopTen;
    QLabel* ttsize;
    DuplicatesPage* TabSheet4;
    toolkit::ReportListView* duplist;
    QLabel* dupfcount;
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* sizelabel;
    QLabel* Label3;
    QLabel* foldercountlabel;
    QLabel* Label5;
    QLabel* filecountlabel;
    QLabel* Label13;
    QLabel* availablelabel2;
    QGroupBox* GroupBox3;
    QLabel* Label4;
    QLabel* folderslacklabel;
    QLabel* Label7;
    QLabel* FileSlackLabel;
    QLabel* Label2;
    QLabel* availablelabel;
    QLabel* Label15;
    QLabel* driveusedlabel;
    QGroupBox* GroupBox7;
    QLabel* Label14;
    QLabel* scantime;
    QLabel* Image1;
    QPushButton* savebutton;
    QPushButton* Button1;
    QPushButton* Closebutton;
    QStatusBar* StatusPanel;
    QTimer* Timer1;
    // The scan animation's four pictures (GLASSA to GLASSD), owned by the window.
    std::array<QPixmap, 4> AnimationIcons;

signals:
    void statusChanged(const QString& text);
    // The user's actions that the scan control and the folder views take up.
    void timerTicked();
    void closeChosen();
    void driveChosen(char letter);
    // With the drive that the drive box shows and whether it is enabled.
    void keyReleased(int key, char shownLetter, bool driveBoxEnabled);
    // The page "Files of selected folder" was chosen (after "Ready" was shown).
    void filesPageChosen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void buildTopBand();
    void buildPages();
    void buildFoldersPage();
    void buildFilesPage();
    void buildFigures();
    void buildButtons();
    void connectHandlers();
    // First column 145 wide, second 85, repainted.
    static void resetColumnWidths(toolkit::ReportListView& list);
    StatusLine statusLine();
    // Enter on a focused button of the window presses it; true when the key was taken.
    bool pressesFocusedButton(QObject* watched, QEvent* event);
    void FormPaint();

    WindowServices services_;
    std::unique_ptr<toolkit::HelpViewer> helpViewer_;
};

}  // namespace vorlent
