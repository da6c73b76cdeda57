#pragma once
// The main window: the drive box and the painted title along the top, the page control with
// the folder tree, the files of the selected folder, the Top 20 and the duplicates on the
// left, the drive figures, slack totals and scan status on the right above the buttons, and
// the status bar at the bottom. The layout is built in vorlent_form_layout.cpp, the scan's
// view of the window in main_window_view.cpp.

#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <array>
#include <memory>

#include "session/scan_control.h"
#include "session/scan_run.h"
#include "session/scan_view.h"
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
class FolderViews;
class MainWindowView;
class TopTenPage;

inline constexpr int kFirstColumnWidth = 145;
inline constexpr int kSecondColumnWidth = 85;

class TVorlentForm : public QWidget {
    Q_OBJECT

public:
    // Opens at a fifth of the start dialog's place (its top left corner given).
    TVorlentForm(const WindowServices& services, QPoint openerTopLeft);
    ~TVorlentForm() override;

    // The first scan, asked for by the start dialog's "Begin".
    void PrepareScan(char letter);
    // First column 145 wide, second 85, repainted.
    static void resetColumnWidths(toolkit::ReportListView& list);

    QString statusText() const;
    void setStatusText(const QString& text);

    // Handlers.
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

    // The label whose caption the scan sets.
    QLabel* captionLabel(Caption caption) const;
    ScanRun& scanRun() { return *run_; }
    ScanControl& scanControl() { return *control_; }
    MainWindowView& scanView() { return *view_; }
    FolderViews& folderViews() { return *folderViews_; }
    const WindowServices& services() const { return services_; }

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
    // Where the page "Files of selected folder" lists the selected folder's files.
    void listSelectedFolderFiles();
    void FormPaint();

    WindowServices services_;
    std::unique_ptr<MainWindowView> view_;
    std::unique_ptr<ScanRun> run_;
    std::unique_ptr<ScanControl> control_;
    std::unique_ptr<FolderViews> folderViews_;
    std::unique_ptr<toolkit::HelpViewer> helpViewer_;
};

}  // namespace vorlent
