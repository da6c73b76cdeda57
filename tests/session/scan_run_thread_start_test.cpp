// A scan run whose threads cannot be started: without a scan thread it shows the application's
// error box and leaves the windows usable for another scan; without a clearing thread the
// shutdown clears on the calling thread; without walk threads the scan shows what the
// sequential one shows. With a starter that refuses, and for a user at the system's limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/fs/drive_table.h"
#include "engine/scan_model.h"
#include "engine/threads/thread_starter.h"
#include "engine/value_format.h"
#include "session/scan/scan_run.h"
#include "tests/engine/parallel_walk_fixtures.h"
#include "tests/engine/thread_limit.h"
#include "tests/session/recording_scan_view.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/refusing_starter.h"

namespace vorlent {
namespace {

// A clock that stands still: every scan takes no time.
class StillClock final : public Clock {
public:
    std::chrono::steady_clock::time_point now() const override { return {}; }
};

// One program's engine objects over an in-memory drive c.
struct Program {
    explicit Program(ScanRunOptions options)
        : run(model, memory, drives, view, format, clock, options) {
        memory.addFolder("/c");
        memory.setVolume("/c", FreeSpaceFigures{2, 512, 512, 4096});
        drives.add(Drive{'c', "/c", "ext4", "", DriveKind::Fixed});
        paralleltest::buildHardLinks(memory);
        paralleltest::buildEqualSizes(memory);
    }

    MemoryFileSystem memory;
    DriveTable drives;
    RecordingScanView view;
    ValueFormat format;
    StillClock clock;
    ScanModel model;
    ScanRun run;
};

bool holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ScanRunThreadStartTest, WithoutAScanThreadTheErrorBoxShowsAndTheWindowsStayUsable) {
    RefusingStarter starter(0);
    Program program(ScanRunOptions{.walkThreads = 1, .threads = &starter});
    program.run.PrepareScan('c');
    program.run.waitForThreads();

    std::vector<std::string> lines = program.view.takeLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"status Ready", "enable DriveSelection 1",
                                        std::string("error box ") + kNoThreadMessage}));
    EXPECT_FALSE(program.model.flags.ScanRunning);
    EXPECT_TRUE(program.view.isEnabled(Control::DriveSelection));
    EXPECT_EQ(program.model.root, nullptr);

    // Another scan, once a thread can be started, runs as any other.
    starter.allow(1);
    program.run.PrepareScan('c');
    program.run.waitForThreads();
    lines = program.view.takeLines();
    EXPECT_EQ(lines.back(), "enable DriveSelection 1");
    EXPECT_TRUE(holds(lines, "status Ready"));
    EXPECT_FALSE(holds(lines, std::string("error box ") + kNoThreadMessage));
    ASSERT_NE(program.model.root, nullptr);
    EXPECT_GT(program.model.root->record.total(), 0);
}

TEST(ScanRunThreadStartTest, WithoutAClearingThreadTheShutdownClearsOnTheCallingThread) {
    RefusingStarter starter(1);
    Program program(ScanRunOptions{.walkThreads = 1, .threads = &starter});
    program.run.PrepareScan('c');
    program.run.waitForThreads();
    ASSERT_NE(program.model.root, nullptr);

    program.model.flags.ShutdownRequested = true;
    program.model.flags.ClearRunning = true;
    program.run.startClearingThread();
    EXPECT_TRUE(program.model.flags.ClearDone);
    EXPECT_EQ(program.model.root, nullptr);
}

TEST(ScanRunThreadStartTest, WithoutWalkThreadsTheScanShowsWhatTheSequentialOneShows) {
    const auto scan = [](unsigned threads, int allowed) {
        RefusingStarter starter(allowed);
        Program program(ScanRunOptions{.walkThreads = threads, .threads = &starter});
        program.run.PrepareScan('c');
        program.run.waitForThreads();
        std::string text;
        for (const std::string& line : program.view.lines())
            text += line + "\n";
        return text + paralleltest::describeWholeModel(program.model);
    };
    const std::string expected = scan(1, 1);
    // The scan thread, then the name feed's thread and some of the walk's seven others.
    for (int allowed : {1, 2, 4})
        EXPECT_EQ(scan(8, allowed), expected) << allowed << " threads started";
}

TEST(ScanRunThreadStartTest, AUserAtTheThreadLimitGetsTheErrorBox) {
    // Room for the child itself and no thread.
    const std::optional<std::string> failure = threadlimit::runUnderThreadLimit(1, [] {
        Program program(ScanRunOptions{.walkThreads = 15});
        program.run.PrepareScan('c');
        program.run.waitForThreads();
        const std::vector<std::string> lines = program.view.lines();
        if (lines.empty() || lines.back() != std::string("error box ") + kNoThreadMessage)
            return "the last call was " + (lines.empty() ? std::string("none") : lines.back());
        if (program.model.flags.ScanRunning || !program.view.isEnabled(Control::DriveSelection))
            return std::string("the windows were left as for a running scan");
        return std::string();
    });
    if (!failure)
        GTEST_SKIP() << "a child at the thread limit cannot be arranged here";
    EXPECT_EQ(*failure, "");
}

}  // namespace
}  // namespace vorlent
