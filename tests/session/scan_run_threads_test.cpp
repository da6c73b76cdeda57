// A scan run on several walk threads shows, call for call, what the sequential one shows.

#include <gtest/gtest.h>

#include <string>

#include "engine/fs/drive_table.h"
#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "session/scan/scan_run.h"
#include "tests/engine/parallel_walk_fixtures.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/session/recording_scan_view.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_file_system.h"

namespace vorlent {
namespace {

using paralleltest::buildEqualSizes;
using paralleltest::buildHardLinks;

TEST(ParallelWalkTest, AScanRunOnSeveralThreadsShowsWhatTheSequentialOneShows) {
    // Every call the scan makes on the view, in order, and the model it leaves: the Top 20
    // rows, the tree with its captions and the root's children ordered, the figures.
    const auto scan = [](unsigned threads) {
        MemoryFileSystem memory;
        memory.addFolder("/c");
        memory.setVolume("/c", FreeSpaceFigures{2, 512, 512, 1 << 20});
        buildHardLinks(memory);
        buildEqualSizes(memory);
        DriveTable drives;
        drives.add(Drive{'c', "/c", "ext4", "", DriveKind::Fixed});
        RecordingScanView view;
        ValueFormat format;
        testsupport::ManualClock clock;
        ScanModel model;
        {
            ScanRun run(model, memory, drives, view, format, clock,
                        ScanRunOptions{.walkThreads = threads});
            run.PrepareScan('c');
            run.waitForThreads();
        }
        std::string text;
        for (const std::string& line : view.lines())
            text += line + "\n";
        return text + paralleltest::describeWholeModel(model);
    };
    const std::string expected = scan(1);
    EXPECT_NE(expected.find("status Ready"), std::string::npos);
    for (unsigned threads : {2u, 8u, 0u})
        EXPECT_EQ(scan(threads), expected) << threads << " threads";
}

}  // namespace
}  // namespace vorlent
