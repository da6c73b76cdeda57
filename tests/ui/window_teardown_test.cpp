// The end of the program's windows while the scan's threads still run: a thread that waits for
// the window thread in a hand-over (the tree's beginUpdate) must not keep the window thread,
// which waits for that thread to end, waiting for ever; and a walk under way stops instead of
// walking the rest of the drive.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tests/ui/window_fixture.h"

namespace vorlent {
namespace {

using namespace std::chrono_literals;

// Ends the test program when the step it guards has not ended within the bound. A window
// thread that waits for a thread waiting for it never returns; the test must then fail rather
// than keep the test run waiting.
class HangGuard {
public:
    explicit HangGuard(const char* step) : step_(step) {
        watcher_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (!ended_.wait_for(lock, kBound, [this] { return done_; })) {
                std::fprintf(stderr,
                             "%s: not over within %lld s, the threads wait for each other\n", step_,
                             static_cast<long long>(kBound.count()));
                std::fflush(stderr);
                std::_Exit(EXIT_FAILURE);
            }
        });
    }
    ~HangGuard() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        watcher_.join();
    }

private:
    static constexpr std::chrono::seconds kBound{20};
    const char* step_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watcher_;
};

// The program's windows over drive c: a few files in its root and in /c/dos, and /c/held with
// twenty folders of one file each, where the walk can be held as it opens /c/held.
class TeardownBench {
public:
    TeardownBench() {
        memory.addFolder("/c");
        memory.setVolume("/c", FreeSpaceFigures{2, 512, 512, 4096});
        memory.addFile("/c/autoexec.bat", 300);
        memory.addFile("/c/dos/command.com", 5000);
        for (int folder = 0; folder < kHeldSubfolders; ++folder) {
            memory.addFile("/c/held/f" + std::to_string(folder) + "/file.txt", 10);
        }
        DriveTable drives;
        drives.add(Drive{'c', "/c", "ext4", "", DriveKind::Fixed});
        auto watched = std::make_unique<testsupport::WatchingFileSystem>(memory);
        watched->onOpen = [this](const std::string& folder) {
            if (folder.rfind(kHeld + "/", 0) == 0)
                ++openedBelowHeld;
            if (holding && folder == kHeld)
                gate.gate().arriveAndWait();
        };
        auto duplicates = std::make_unique<ListingDupDialogFileSystem>(*watched, memory);
        app = std::make_unique<VorlentApp>(AppParts{
            std::move(watched), std::move(drives),
            std::make_unique<testsupport::ManualClock>(std::chrono::hours(9)), ValueFormat(),
            std::make_unique<toolkit::RecordingMessageBoxes>(), [](int) {}, std::move(duplicates)});
    }

    ~TeardownBench() {
        gate.release();
        app.reset();
    }

    ScanModel& model() { return app->model(); }
    TVorlentForm& form() { return *app->mainWindow(); }

    // Chooses drive c in the start dialog and presses "Begin"; returns once the scan thread
    // has been started.
    void begin() {
        EXPECT_TRUE(app->opener().drivestart->setLetter('c'));
        app->opener().Button1Click();
    }
    bool waitForScanEnd() {
        return processEventsUntil(
            [this] { return !model().flags.ScanRunning && form().DriveSelection->isEnabled(); });
    }

    // The end of the windows, which must come within the guard's bound.
    void endWindows(const std::string& when) {
        const std::string step = "the end of the windows with " + when;
        HangGuard guard(step.c_str());
        app.reset();
    }

    static constexpr int kHeldSubfolders = 20;
    inline static const std::string kHeld = "/c/held";

    MemoryFileSystem memory;
    WindowHold gate;
    std::atomic<bool> holding{false};
    std::atomic<int> openedBelowHeld{0};
    std::unique_ptr<VorlentApp> app;
};

// Waits, without running anything on the window thread, until the condition holds.
bool waitWithoutEvents(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(WindowTeardownTest, TheWindowsEndWhileAThreadWaitsInItsHandOverToTheWindowThread) {
    struct Case {
        const char* when;
        // Leaves a thread of the scan run at, or on its way to, a hand-over that waits for the
        // window thread: from then on the window thread runs nothing until the windows end.
        std::function<void(TeardownBench&)> arrange;
    };
    const Case cases[] = {
        {"the first scan's thread at the start of its walk",
         [](TeardownBench& bench) { bench.begin(); }},
        {"a rescan's thread at the start of its walk",
         [](TeardownBench& bench) {
             bench.begin();
             ASSERT_TRUE(bench.waitForScanEnd());
             bench.form().FormKeyUp(kF5Key, Qt::NoModifier);
             ASSERT_TRUE(bench.model().flags.ScanRunning);
         }},
        {"the shutdown's clearing thread",
         [](TeardownBench& bench) {
             bench.begin();
             ASSERT_TRUE(bench.waitForScanEnd());
             ASSERT_GT(bench.model().totals.TotalFiles.get(), 0);
             bench.form().ClosebuttonClick();
             // The first tick after Close starts the clearing thread, which empties the
             // counts just before it hands the tree's beginUpdate over.
             bench.form().Timer1Timer();
             ASSERT_TRUE(waitWithoutEvents(
                 [&bench] { return bench.model().totals.TotalFiles.get() == 0; }));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        TeardownBench bench;
        c.arrange(bench);
        bench.endWindows(c.when);
    }
}

TEST(WindowTeardownTest, TheEndOfTheWindowsStopsAWalkUnderWay) {
    TeardownBench bench;
    bench.holding = true;
    bench.begin();
    ASSERT_TRUE(bench.gate.waitForArrival());

    // The walk goes on once the windows' end has asked every scan to stop (or, should it never
    // ask, after a while, so that the walk then shows how far it went).
    const ScanFlags& flags = bench.model().flags;
    std::thread releaser([&bench, &flags] {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (!flags.ShutdownRequested && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(1ms);
        }
        bench.gate.release();
    });
    bench.endWindows("a walk held at " + TeardownBench::kHeld);
    releaser.join();

    // The walk stopped after the entry in hand: at most the first of the twenty folders below
    // the held one was opened.
    EXPECT_LE(bench.openedBelowHeld, 1);
}

}  // namespace
}  // namespace vorlent
