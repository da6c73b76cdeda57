#pragma once
// The program's windows over an in-memory file system: drive c is the folder /c and drive d
// the folder /d, each a volume of its own; the walk can be held at any folder; a fake clock;
// message boxes recorded instead of shown; the end of the program recorded instead of done.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/fs/file_system.h"
#include "engine/scan_model.h"
#include "session/clock.h"
#include "tests/support/forwarding_file_system.h"
#include "tests/support/gate.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/toolkit/recording_message_boxes.h"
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

// A steady clock that the test moves by hand.
class ManualClock final : public Clock {
public:
    std::chrono::steady_clock::time_point now() const override {
        return std::chrono::steady_clock::time_point(
            std::chrono::steady_clock::duration(ticks_.load()));
    }
    void advance(std::chrono::steady_clock::duration step) { ticks_ += step.count(); }

private:
    std::atomic<std::chrono::steady_clock::rep> ticks_{
        std::chrono::steady_clock::duration(std::chrono::hours(9)).count()};
};

// Passes every call on to another file system and tells of every folder that is opened for
// listing (native path), before it is opened.
class WatchedFileSystem final : public testsupport::ForwardingFileSystem {
public:
    WatchedFileSystem(FileSystem& inner, std::function<void(const std::string&)> onOpen)
        : ForwardingFileSystem(inner), onOpen_(std::move(onOpen)) {}

    std::unique_ptr<DirectoryListing> openListing(const std::string& folder,
                                                  std::string_view pattern) override {
        onOpen_(folder);
        return testsupport::wrapListing<Listing>(inner().openListing(folder, pattern), *this,
                                                 folder);
    }

private:
    class Listing final : public testsupport::ForwardingListing {
    public:
        Listing(std::unique_ptr<DirectoryListing> inner, WatchedFileSystem& owner,
                std::string folder)
            : ForwardingListing(std::move(inner)), owner_(owner), folder_(std::move(folder)) {}

        std::unique_ptr<DirectoryListing> openSubfolder(std::string_view name,
                                                        std::string_view pattern) override {
            std::string folder = folder_ + "/" + std::string(name);
            owner_.onOpen_(folder);
            return testsupport::wrapListing<Listing>(inner().openSubfolder(name, pattern), owner_,
                                                     std::move(folder));
        }

    private:
        WatchedFileSystem& owner_;
        std::string folder_;
    };

    std::function<void(const std::string&)> onOpen_;
};

// Holds the walk when it opens a folder until the test lets it go. The window thread never
// waits for the walk: it processes events while it waits for the walk's arrival.
class WalkHold {
public:
    void arriveAndWait() { gate_.arriveAndWait(); }
    bool waitForArrival() {
        return processEventsUntil([this] { return gate_.hasArrived(); });
    }
    void release() { gate_.release(); }

private:
    testsupport::Gate gate_;
};

class WindowBench {
public:
    // adjust changes the fixture before the windows are made; exit, when given, is how the
    // program ends instead of being recorded.
    explicit WindowBench(const std::function<void(MemoryFileSystem&)>& adjust = nullptr,
                         ExitRequest exit = nullptr) {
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

        auto watched =
            std::make_unique<WatchedFileSystem>(memory, [this](const std::string& folder) {
                if (folder == "/c" || folder == "/d") {
                    std::lock_guard lock(scannedMutex_);
                    scannedRoots_.push_back(folder);
                }
                if (folder == holdAt_)
                    gate.arriveAndWait();
            });
        auto fakeClock = std::make_unique<ManualClock>();
        clock = fakeClock.get();
        auto recording = std::make_unique<toolkit::RecordingMessageBoxes>();
        boxes = recording.get();

        if (!exit)
            exit = [this](int exitCode) { onExit(exitCode); };
        app = std::make_unique<VorlentApp>(AppParts{std::move(watched), std::move(drives),
                                                    std::move(fakeClock), ValueFormat(),
                                                    std::move(recording), std::move(exit)});
    }

    ~WindowBench() {
        gate.release();
        // The scan's last changes reach the window before the window goes.
        processEventsUntil([this] { return !app->model().flags.ScanRunning; });
        QCoreApplication::processEvents();
    }

    // The walk waits at the gate when it opens that folder (native path).
    void holdWalkAt(std::string folder) { holdAt_ = std::move(folder); }

    // The roots that the scans have listed so far, one per walk.
    std::vector<std::string> scannedRoots() {
        std::lock_guard lock(scannedMutex_);
        return scannedRoots_;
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
    WalkHold gate;
    ManualClock* clock = nullptr;
    toolkit::RecordingMessageBoxes* boxes = nullptr;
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

    std::mutex scannedMutex_;
    std::vector<std::string> scannedRoots_;
    std::string holdAt_;
};

}  // namespace vorlent
