#include "ui/vorlent_app.h"

#include <QApplication>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

#include "duplicates/dup_file_info.h"
#include "engine/export/scan_file_routing.h"
#include "engine/fs/linux_cleanup_file_system.h"
#include "engine/fs/linux_dup_dialog_file_system.h"
#include "engine/fs/linux_file_system.h"
#include "engine/fs/mount_table.h"
#include "engine/text.h"
#include "engine/threads/thread_starter.h"
#include "report/saveform.h"
#include "toolkit/drive_box.h"
#include "ui/classic_style.h"
#include "ui/form_look.h"
#include "ui/opener.h"

namespace vorlent {

AppParts AppParts::ofThisMachine() {
    AppParts parts{std::make_unique<LinuxFileSystem>(),
                   DriveTable::fromMountTable(),
                   std::make_unique<SystemClock>(),
                   ValueFormat(Separators::fromLocale()),
                   std::make_unique<toolkit::QtMessageBoxes>(),
                   [](int exitCode) { QCoreApplication::exit(exitCode); },
                   std::make_unique<LinuxDupDialogFileSystem>(),
                   DateTimeSeparators::fromLocale()};
    // Read once at start, as the drive table is.
    for (MountEntry& mount : readMountTable("/proc/self/mounts"))
        parts.mountPoints.push_back(std::move(mount.mountPoint));
    return parts;
}

VorlentApp::VorlentApp(AppParts parts) : parts_(std::move(parts)) {
    if (!parts_.fileSystem || !parts_.clock || !parts_.messageBoxes || !parts_.duplicateFileSystem)
        throw std::invalid_argument("VorlentApp: a part of the application is missing");
    if (!parts_.desktop)
        parts_.desktop = std::make_unique<toolkit::QtDesktopOpener>();
    if (!parts_.trashPlaces)
        parts_.trashPlaces = TrashPlaces::ofThisProcess();
    if (!parts_.spaceFileSystem)
        parts_.spaceFileSystem = std::make_unique<LinuxCleanUpFileSystem>(*parts_.trashPlaces);
    // Nothing of a scan file's tree is on this machine to be moved or deleted.
    if (parts_.scanFile)
        parts_.spaceFileSystem = std::make_unique<CleanUpFileSystemWithScanFile>(
            std::move(parts_.spaceFileSystem), *parts_.scanFile->fileSystem);
    // The title names the application to the desktop before any window exists; the help
    // file name waits in the settings until the help viewer is asked for it.
    QCoreApplication::setApplicationName(settings_.title);
    // The windows are laid out pixel by pixel; one look keeps them so on every desktop.
    if (!dynamic_cast<ClassicStyle*>(QApplication::style())) {
        QApplication::setStyle(new ClassicStyle);
    }
    QApplication::setFont(formFont());
    Opener = std::make_unique<TOpener>(
        parts_.drives, parts_.fileSystem->currentDirectory(),
        [this](QPoint openerTopLeft, char letter) { openMainWindow(openerTopLeft, letter); },
        parts_.exit);
    saveform_ = std::make_unique<Tsaveform>();
    DupFileInfo = std::make_unique<TDupFileInfo>(
        DupFileServices{*parts_.duplicateFileSystem, parts_.drives, parts_.format, parts_.dateTime,
                        *parts_.messageBoxes});
    DupFileInfo->setRescan(
        [this](char letter) { return VorlentForm && VorlentForm->rescanDrive(letter); });
}

VorlentApp::~VorlentApp() = default;

void VorlentApp::start() {
    if (parts_.scanFile) {
        // The windows open on the file at once: its scan needs no choice of drive.
        openMainWindow(Opener->geometry().topLeft(), parts_.scanFile->letter);
        return;
    }
    Opener->show();
}

WindowServices VorlentApp::windowServices() {
    return {model_,
            *parts_.fileSystem,
            parts_.drives,
            parts_.format,
            *parts_.clock,
            *parts_.messageBoxes,
            settings_,
            *saveform_,
            *DupFileInfo,
            parts_.exit,
            *parts_.desktop,
            parts_.mountPoints,
            parts_.spaceFileSystem.get(),
            &*parts_.trashPlaces,
            parts_.scanFile ? &*parts_.scanFile : nullptr};
}

void VorlentApp::openMainWindow(QPoint openerTopLeft, char letter) {
    VorlentForm = std::make_unique<WiredMainWindow>(windowServices(), openerTopLeft);
    VorlentForm->beginScan(letter);
}

WiredMainWindow::WiredMainWindow(const WindowServices& services, QPoint openerTopLeft)
    : model_(services.model),
      form_(services, openerTopLeft),
      scanView_(form_.scanWidgets(), services.messageBoxes, services.exit),
      figuresView_(scanView_, services.model),
      run_(services.model, services.fileSystem, services.drives, figuresView_, services.format,
           services.clock),
      // The scan control sets StartupQuiet, so that drive changes and F5 wait for the first
      // scan, and starts the elapsed time now; its animation starts at picture 1 with no tick
      // counted.
      control_(services.model, run_, scanView_, services.format, services.clock),
      folderViews_(form_.folderWidgets(), services, run_),
      menus_({&form_, form_.DirTree, form_.filelist, form_.TopTen}, services, run_),
      spaceEntries_(
          {&form_, form_.DirTree, form_.filelist, form_.TopTen,
           [this](const QString& text) { form_.setStatusText(text); },
           [this](std::string_view name) { return folderViews_.listedFiles().find(name); }},
          services, run_, *services.spaceFileSystem, *services.trashPlaces) {
    menus_.setCleanUpEntries(&spaceEntries_);
    scanView_.setTreePlaceNoted([this] { menus_.noteMapPlace(); });
    scanView_.setTreePlaceRestored([this] {
        folderViews_.showRefreshedFolder();
        menus_.restoreMapPlace();
    });
    QObject::connect(&form_, &TVorlentForm::timerTicked, [this] { control_.Timer1Timer(); });
    QObject::connect(&form_, &TVorlentForm::closeChosen, [this] { control_.ClosebuttonClick(); });
    QObject::connect(&form_, &TVorlentForm::driveChosen,
                     [this](char letter) { control_.DriveSelectionChange(letter); });
    QObject::connect(&form_, &TVorlentForm::keyReleased,
                     [this](int key, char shownLetter, bool driveBoxEnabled) {
                         control_.FormKeyUp(key, shownLetter, driveBoxEnabled);
                     });
    QObject::connect(&form_, &TVorlentForm::filesPageChosen, &folderViews_,
                     &FolderViews::listSelectedFolderFiles);
    if (services.scanFile)
        rereadScanFileOnRescan(*services.scanFile, services.messageBoxes);
}

void WiredMainWindow::rereadScanFileOnRescan(const ScanFileDrive& drive,
                                             toolkit::MessageBoxes& messageBoxes) {
    // The first scan is of the file just read; every later one of its letter reads it again.
    run_.setBeforeScan([drive, &messageBoxes, first = true](char letter) mutable {
        if (lowerAscii(letter) != drive.letter)
            return true;
        if (std::exchange(first, false))
            return true;
        if (const std::optional<std::string> problem = rereadScanFile(drive)) {
            messageBoxes.showPlainMessage(QString::fromStdString(*problem));
            return false;
        }
        return true;
    });
}

WiredMainWindow::~WiredMainWindow() {
    // From here on the window tells no part of any action, and no watcher of the changes
    // carried out below.
    form_.blockSignals(true);
    endScanThreads();
    // The members go next: the folder views wait for a listing that is still ending, which
    // hands its changes to the window only and never waits for it.
}

void WiredMainWindow::beginScan(char letter) {
    form_.showForFirstScan(letter);
    run_.PrepareScan(letter);
}

bool WiredMainWindow::rescanDrive(char letter) {
    ScanFlags& flags = model_.flags;
    // As for F5: none while a scan is being prepared or runs, or after Close.
    if (flags.StartupQuiet || flags.ShutdownRequested || !form_.DriveSelection->isEnabled())
        return false;
    // The drive box's change of drive waits, as before the first scan, so that it starts no
    // scan of its own.
    flags.StartupQuiet = true;
    form_.DriveSelection->setLetter(letter);
    flags.StartupQuiet = false;
    run_.PrepareScan(letter);
    return true;
}

void WiredMainWindow::endScanThreads() {
    // The walk stops after the entry in hand, the scan publishes nothing.
    model_.flags.ShutdownRequested = true;
    // The run's threads are waited for on a thread of their own, while this thread carries
    // out what they hand over: one of them may be waiting for that (the tree's beginUpdate).
    std::atomic<bool> ended{false};
    StartedThread waiter = systemThreads().start([this, &ended] {
        run_.waitForThreads();
        ended = true;
    });
    if (!waiter) {
        // Without a waiter, this thread carries out the hand-overs until the scan thread and
        // the clearing thread have taken their last steps, after which neither waits for it.
        const ScanFlags& flags = model_.flags;
        while (flags.ScanRunning || (flags.ClearRunning && !flags.ClearDone)) {
            scanView_.runWaitingChanges();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        run_.waitForThreads();
        return;
    }
    while (!ended) {
        scanView_.runWaitingChanges();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    waiter.thread.join();
}

}  // namespace vorlent
