#pragma once
// One scan without any window: the scan run that the main window drives, with a view of its
// own that keeps the Top 20 rows the window would list and, on a terminal, shows the running
// counts on one line of standard error.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/fs/drive_table.h"
#include "engine/fs/file_system.h"
#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "session/scan/clock.h"
#include "session/scan/scan_run.h"
#include "session/scan/scan_view.h"

namespace vorlent {

struct CommandLineScanParts {
    ScanModel& model;
    FileSystem& fileSystem;
    const DriveTable& drives;
    const ValueFormat& format;
    const Clock& clock;
    // Its starter also starts the progress line's thread.
    ScanRunOptions options;
};

// What a scan without windows leaves besides the captioned tree in the model.
struct CommandLineScanResult {
    std::vector<TopTenRow> topTen;
    // The message of the error box the window would have shown (a scan thread that could not
    // be started); the tree and the rows are then not the drive's.
    std::optional<std::string> error;
};

// Scans the drive of that letter to its published end. Progress goes to progress, when
// given, and is wiped from it at the end.
CommandLineScanResult scanWithoutWindows(CommandLineScanParts parts, char letter,
                                         std::FILE* progress);

}  // namespace vorlent
