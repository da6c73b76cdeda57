#pragma once
// What the scan run and scan control tests share: a file system that lets a test act at the
// moment the walk opens a folder, a gate that holds the walk there until the test lets it
// go, and one program's worth of engine objects over an in-memory drive.

#include <functional>
#include <memory>
#include <string>

#include "engine/fs/drive_table.h"
#include "engine/fs/file_system.h"
#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "session/scan/folder_caption.h"
#include "session/scan/scan_control.h"
#include "session/scan/scan_run.h"
#include "tests/session/recording_scan_view.h"
#include "tests/support/gate.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/watching_file_system.h"

namespace vorlent {

using testsupport::Gate;
using testsupport::ManualClock;

// The engine's objects of one program run over an in-memory file system. Drive c is the
// folder /c on a volume of 4096 clusters of 1024 bytes, 512 of them free.
struct ScanBench {
    MemoryFileSystem memory;
    testsupport::WatchingFileSystem fileSystem{memory};
    DriveTable drives;
    RecordingScanView view;
    ValueFormat format;
    ManualClock clock;
    ScanModel model;
    // Both outlive the run, whose threads may wait at them: the walk at the first, the
    // view's calls (through onCall) at the second.
    Gate gate;
    Gate viewGate;
    // The sequential walk: the tests follow the moments at which it counts files and folders
    // and opens each folder.
    ScanRun run{model, fileSystem, drives, view, format, clock, ScanRunOptions{.walkThreads = 1}};
    ScanControl control{model, run, view, format, clock};

    ScanBench() { addDrive('c', "/c", FreeSpaceFigures{2, 512, 512, 4096}); }
    // A test that fails while a thread waits at a gate must not leave the run's destructor
    // waiting for it.
    ~ScanBench() {
        gate.release();
        viewGate.release();
    }

    // A lettered folder on a volume of its own with those figures.
    void addDrive(char letter, const std::string& mountPoint, FreeSpaceFigures figures) {
        memory.addFolder(mountPoint);
        memory.setVolume(mountPoint, figures);
        drives.add(Drive{letter, mountPoint, "ext4", "", DriveKind::Fixed});
    }

    // The caption the folder tree shows for the node.
    std::string captionOf(const FolderNode& node) const { return folderCaption(node, format); }

    // The walk waits at the gate when it opens that folder.
    void holdWalkAt(const std::string& folder) { fileSystem.holdAtOpen(folder, gate); }

    // Prepares a scan of the letter and waits until its thread has ended.
    void scan(char letter) {
        run.PrepareScan(letter);
        run.waitForThreads();
    }

    // F5 as the window reports it: with the drive box's state and letter.
    void pressF5(char letter) {
        control.FormKeyUp(kF5Key, letter, view.isEnabled(Control::DriveSelection));
    }
};

}  // namespace vorlent
