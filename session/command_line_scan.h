#pragma once
// One scan without any window: the scan run that the main window drives, with a view of its
// own that keeps the Top 20 rows the window would list and, on a terminal, shows the running
// counts on one line of standard error.

#include <cstdio>
#include <vector>

#include "engine/fs/drive_table.h"
#include "engine/fs/file_system.h"
#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "session/clock.h"
#include "session/scan_run.h"
#include "session/scan_view.h"

namespace vorlent {

struct CommandLineScanParts {
    ScanModel& model;
    FileSystem& fileSystem;
    const DriveTable& drives;
    const ValueFormat& format;
    const Clock& clock;
    ScanRunOptions options;
};

// Scans the drive of that letter to its published end and returns the Top 20 rows; the
// captioned tree is in the model. Progress goes to progress, when given, and is wiped from
// it at the end.
std::vector<TopTenRow> scanWithoutWindows(CommandLineScanParts parts, char letter,
                                          std::FILE* progress);

}  // namespace vorlent
