// A scan without windows whose progress line cannot have a thread: the scan runs to its end as
// ever and simply shows no progress; the next scan's line has its thread again.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/fs/drive_table.h"
#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "session/report/command_line_scan.h"
#include "session/scan/clock.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/refusing_starter.h"

namespace vorlent {
namespace {

// What a scan wrote to its progress stream, and what it found.
struct Scanned {
    std::string progress;
    CommandLineScanResult result;
    std::int64_t totalFiles = 0;
};

Scanned scan(MemoryFileSystem& memory, const DriveTable& drives, ThreadStarter& starter) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* progress = open_memstream(&buffer, &size);
    ScanModel model;
    ValueFormat format;
    SystemClock clock;
    Scanned scanned;
    scanned.result = scanWithoutWindows(
        {model, memory, drives, format, clock, {.walkThreads = 1, .threads = &starter}}, 'c',
        progress);
    std::fclose(progress);
    scanned.progress.assign(buffer, size);
    std::free(buffer);
    scanned.totalFiles = model.totals.TotalFiles.get();
    return scanned;
}

TEST(CommandLineScanThreadStartTest, WithoutTheProgressLinesThreadTheScanRunsAndShowsNoProgress) {
    MemoryFileSystem memory;
    memory.addFile("/c/a.txt", 100);
    memory.addFile("/c/docs/b.txt", 2000);
    memory.setVolume("/c", FreeSpaceFigures{2, 512, 512, 4096});
    DriveTable drives;
    drives.add(Drive{'c', "/c", "ext4", "", DriveKind::Fixed});

    // The progress line asks first, the scan thread next, then the walk for the thread that
    // counts the names, which it counts itself when refused, then the scan thread for the
    // thread that forms the duplicate rows, which it forms itself when refused.
    RefusingStarter starter(0);
    starter.allow(1, 1);
    const Scanned refused = scan(memory, drives, starter);
    EXPECT_EQ(starter.refusals(), 3);
    EXPECT_EQ(refused.progress, "");
    EXPECT_FALSE(refused.result.error);
    EXPECT_EQ(refused.totalFiles, 2);
    ASSERT_EQ(refused.result.topTen.size(), 2u);

    starter.allow(4);
    const Scanned started = scan(memory, drives, starter);
    EXPECT_EQ(starter.refusals(), 3);
    // However soon the scan ends, its line is wiped at the end.
    EXPECT_TRUE(started.progress.ends_with("\r\x1b[K")) << started.progress;
    EXPECT_FALSE(started.result.error);
    EXPECT_EQ(started.totalFiles, 2);
    EXPECT_EQ(started.result.topTen.size(), refused.result.topTen.size());
}

}  // namespace
}  // namespace vorlent
