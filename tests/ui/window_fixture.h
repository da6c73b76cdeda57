#pragma once
// The program's windows over an in-memory file system: drive c is the folder /c and drive d
// the folder /d, each a volume of its own; the walk can be held at any folder; a clock that
// the test moves by hand; message boxes and the folders opened in the file manager recorded
// instead of shown; the end of the program recorded instead of done.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/fs/file_system.h"
#include "engine/scan_model.h"
#include "tests/support/gate.h"
#include "tests/support/listing_dup_dialog_file_system.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_cleanup_file_system.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/toolkit/recording_desktop_opener.h"
#include "tests/support/toolkit/recording_message_boxes.h"
#include "tests/support/watching_file_system.h"
#include "toolkit/drive_box.h"
#include "ui/opener.h"
#include "ui/vorlent_app.h"
#include "ui/vorlent_form.h"

namespace vorlent {

// Processes events until the condition holds; false when it still does not after a while.
// Waiting long costs nothing when all goes well: the condition is looked at continually.
inline bool processEventsUntil(const std::function<bool()>& condition) {
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A gate of the window's file system, at which a walk or a listing waits until the test lets
// it go. The window thread never waits for the held thread without processing events: the
// thread may be waiting for the window (a walk waits for it to let go of the tree's nodes).
class WindowHold {
public:
    testsupport::Gate& gate() { return gate_; }
    // Waits for the arrival while the window carries out what threads hand over to it.
    [[nodiscard]] bool waitForArrival() {
        return processEventsUntil([this] { return gate_.hasArrived(); });
    }
    // Waits for the arrival without running the window's events, so that whatever the held
    // thread handed over to the window is still queued. For a listing only: it never waits
    // for the window.
    [[nodiscard]] bool waitForArrivalQuietly() { return gate_.waitForArrival(); }
    void release() { gate_.release(); }

private:
    testsupport::Gate gate_;
};

// Volumes besides drives c and d: more lettered drives, and the mount points of every mounted
// file system as the mount table would give them.
struct BenchMounts {
    std::vector<Drive> drives;
    std::vector<std::string> mountPoints;
};

class WindowBench {
public:
    // adjust changes the fixture before the windows are made; exit, when given, is how the
    // program ends instead of being recorded.
    explicit WindowBench(const std::function<void(MemoryFileSystem&)>& adjust = nullptr,
                         ExitRequest exit = nullptr, BenchMounts mounts = {}) {
        memory.addFolder("/c");
        memory.setVolume("/c", FreeSpaceFigures{2, 512, 512, 4096});
        memory.addFile("/c/autoexec.bat", 300);
        memory.addFile("/c/dos/command.com", 5000);
        memory.addFolder("/d");
        memory.setVolume("/d", FreeSpaceFigures{8, 512, 100, 8192});
        memory.addFile("/d/readme.txt", 10);
        memory.addFile("/d/games/doom.wad", 40000);
        memory.addFile("/d/games/readme.txt", 20);
        memory.addFile("/d/work/notes.txt", 700);

        if (adjust)
            adjust(memory);

        DriveTable drives;
        drives.add(Drive{'c', "/c", "ext4", "", DriveKind::Fixed});
        drives.add(Drive{'d', "/d", "vfat", "DATA", DriveKind::Removable});
        for (Drive& drive : mounts.drives)
            drives.add(std::move(drive));

        auto watched = std::make_unique<testsupport::WatchingFileSystem>(memory);
        fileSystem_ = watched.get();
        auto manualClock = std::make_unique<testsupport::ManualClock>(std::chrono::hours(9));
        clock = manualClock.get();
        auto recording = std::make_unique<toolkit::RecordingMessageBoxes>();
        boxes = recording.get();
        auto opener = std::make_unique<toolkit::RecordingDesktopOpener>();
        desktop = opener.get();

        if (!exit)
            exit = [this](int exitCode) { onExit(exitCode); };
        auto duplicates = std::make_unique<ListingDupDialogFileSystem>(*watched, memory);
        AppParts parts{std::move(watched),   std::move(drives),    std::move(manualClock),
                       ValueFormat(),        std::move(recording), std::move(exit),
                       std::move(duplicates)};
        parts.desktop = std::move(opener);
        parts.mountPoints = std::move(mounts.mountPoints);
        auto trashing = std::make_unique<testsupport::MemoryCleanUpFileSystem>(memory);
        space = trashing.get();
        parts.spaceFileSystem = std::move(trashing);
        parts.trashPlaces = TrashPlaces{"/home/user/.local/share/Trash", 1000};
        app = std::make_unique<VorlentApp>(std::move(parts));
    }

    ~WindowBench() {
        gate.release();
        // The scan's last changes reach the window before the window goes.
        processEventsUntil([this] { return !app->model().flags.ScanRunning; });
        QCoreApplication::processEvents();
    }

    // The walk waits at the gate when it opens that folder (native path).
    void holdWalkAt(std::string folder) { fileSystem_->holdAtOpen(std::move(folder), gate.gate()); }

    // The roots that the scans have listed so far, one per walk.
    std::vector<std::string> scannedRoots() const {
        std::vector<std::string> roots;
        for (const std::string& folder : fileSystem_->openedByPath()) {
            if (folder == "/c" || folder == "/d")
                roots.push_back(folder);
        }
        return roots;
    }

    TOpener& opener() { return app->opener(); }
    TVorlentForm& form() { return *app->mainWindow(); }

    // Chooses the drive in the start dialog and presses "Begin".
    TVorlentForm& begin(char letter) {
        EXPECT_TRUE(opener().drivestart->setLetter(letter));
        opener().Button1Click();
        return form();
    }

    // Waits until the running scan has published and its last changes reached the window.
    bool waitForScanEnd() {
        return processEventsUntil([this] {
            return !app->model().flags.ScanRunning && form().DriveSelection->isEnabled();
        });
    }

    // Ticks the main window's timer until the program asks to end.
    bool tickUntilExit() {
        return processEventsUntil([this] {
            if (exitCodes.empty())
                form().Timer1Timer();
            return !exitCodes.empty();
        });
    }

    MemoryFileSystem memory;
    WindowHold gate;
    testsupport::ManualClock* clock = nullptr;
    toolkit::RecordingMessageBoxes* boxes = nullptr;
    toolkit::RecordingDesktopOpener* desktop = nullptr;
    // What "Move to Trash" and "Delete..." were asked to do, on the memory tree.
    testsupport::MemoryCleanUpFileSystem* space = nullptr;
    std::vector<int> exitCodes;
    // Called when the program asks to end, before exitCodes records it.
    std::function<void()> onExitRequest;
    std::unique_ptr<VorlentApp> app;

private:
    void onExit(int exitCode) {
        if (onExitRequest)
            onExitRequest();
        exitCodes.push_back(exitCode);
    }

    testsupport::WatchingFileSystem* fileSystem_ = nullptr;  // the app's
};

}  // namespace vorlent
