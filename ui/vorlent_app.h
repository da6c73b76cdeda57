#pragma once
// The application: the program's one scan model, the services it scans through and its
// windows, from start-up to the end of the program. The start dialog comes first, then the
// save-options dialog, then the duplicate files dialog, all hidden; the main window follows
// on "Begin". This is the one place where the windows and the parts behind them are wired.

#include <QPoint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/fs/cleanup_file_system.h"
#include "engine/fs/drive_table.h"
#include "engine/fs/dup_dialog_file_system.h"
#include "engine/fs/file_system.h"
#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "session/duplicates/dup_date_time.h"
#include "session/scan/clock.h"
#include "session/scan/scan_control.h"
#include "session/scan/scan_run.h"
#include "session/scan/unknown_figures_view.h"
#include "toolkit/message_boxes.h"
#include "ui/cleanup_entries.h"
#include "ui/folder_views.h"
#include "ui/main_window_menus.h"
#include "ui/main_window_view.h"
#include "ui/scan_file_parts.h"
#include "ui/vorlent_form.h"
#include "ui/window_services.h"

namespace vorlent {

class TOpener;
class Tsaveform;
class TDupFileInfo;

// The main window wired to what works behind it: the scan's view of its controls, the scan
// run, the scan control (its timer, "Close", the drive box and F5), the folder views and the
// context menus.
//
// Its end stops the scan (ShutdownRequested) and waits for every thread that the run started,
// carrying out the changes those threads hand to the window meanwhile, so that a thread
// waiting for the window thread in a hand-over goes on instead of waiting forever for a
// window thread that waits for it.
class WiredMainWindow {
public:
    // The window opens at a fifth of the start dialog's place (its top left corner given).
    WiredMainWindow(const WindowServices& services, QPoint openerTopLeft);
    ~WiredMainWindow();

    WiredMainWindow(const WiredMainWindow&) = delete;
    WiredMainWindow& operator=(const WiredMainWindow&) = delete;

    // Shows the window and starts its first scan, of that drive.
    void beginScan(char letter);
    // The re-scan that the duplicate files dialog offers: none, as for F5, while a scan is
    // being prepared or runs or after Close (false); else the drive box shows the letter,
    // without taking it for a change of drive, and the scan starts.
    bool rescanDrive(char letter);

    TVorlentForm& form() { return form_; }
    ScanRun& run() { return run_; }
    ScanControl& control() { return control_; }
    FolderViews& folderViews() { return folderViews_; }
    MainWindowMenus& menus() { return menus_; }
    CleanUpEntries& spaceEntries() { return spaceEntries_; }

private:
    void endScanThreads();
    void rereadScanFileOnRescan(const ScanFileDrive& drive, toolkit::MessageBoxes& messageBoxes);

    ScanModel& model_;
    TVorlentForm form_;
    MainWindowView scanView_;
    // What the scan run shows: a scan file's unknown drive figures as "not known".
    UnknownFiguresView figuresView_;
    ScanRun run_;
    ScanControl control_;
    FolderViews folderViews_;
    MainWindowMenus menus_;
    CleanUpEntries spaceEntries_;
};

// What the application scans through and how it ends.
struct AppParts {
    std::unique_ptr<FileSystem> fileSystem;
    DriveTable drives;
    std::unique_ptr<Clock> clock;
    ValueFormat format;
    std::unique_ptr<toolkit::MessageBoxes> messageBoxes;
    ExitRequest exit;
    // What the duplicate files dialog searches and deletes through: the product's one way to
    // change the disk, which must be given (there is no stand-in).
    std::unique_ptr<DupDialogFileSystem> duplicateFileSystem;
    DateTimeSeparators dateTime = {};
    // How a folder is shown in the file manager; none: the desktop's own opener.
    std::unique_ptr<toolkit::DesktopOpener> desktop = {};
    // The mount point of every mounted file system, lettered or not (the folder tree tells a
    // folder where another volume is mounted from one that could not be read).
    std::vector<std::string> mountPoints = {};
    // What "Move to Trash" and "Delete..." go through, and where the user's trashes are;
    // none: the machine's, for this process's user.
    std::unique_ptr<CleanUpFileSystem> spaceFileSystem = {};
    std::optional<TrashPlaces> trashPlaces = {};
    // The scan file the windows open on, without the start dialog (addScanFile); none: the
    // start dialog comes first.
    std::optional<ScanFileDrive> scanFile = std::nullopt;

    // The machine's file system and volumes, the system clock, the regional separators
    // (setlocale must have run), real message boxes, and the end of the message loop.
    static AppParts ofThisMachine();
};

class VorlentApp {
public:
    // Every part but the desktop opener must be given (std::invalid_argument otherwise).
    explicit VorlentApp(AppParts parts);
    ~VorlentApp();

    VorlentApp(const VorlentApp&) = delete;
    VorlentApp& operator=(const VorlentApp&) = delete;

    // Shows the start dialog.
    void start();

    ApplicationSettings& settings() { return settings_; }
    ScanModel& model() { return model_; }
    TOpener& opener() { return *Opener; }
    Tsaveform& saveform() { return *saveform_; }
    TDupFileInfo& dupFileInfo() { return *DupFileInfo; }
    // The main window; nullptr before "Begin".
    TVorlentForm* mainWindow() { return VorlentForm ? &VorlentForm->form() : nullptr; }
    // The main window with what works behind it; nullptr before "Begin".
    WiredMainWindow* wiredMainWindow() { return VorlentForm.get(); }
    // What the main window is made with.
    WindowServices windowServices();

private:
    void openMainWindow(QPoint openerTopLeft, char letter);

    AppParts parts_;
    ApplicationSettings settings_;
    ScanModel model_;
    std::unique_ptr<TOpener> Opener;
    std::unique_ptr<Tsaveform> saveform_;
    std::unique_ptr<TDupFileInfo> DupFileInfo;
    // Declared last, so that it goes first: its scans' threads end before the model goes.
    std::unique_ptr<WiredMainWindow> VorlentForm;
};

}  // namespace vorlent
