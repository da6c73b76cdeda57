#pragma once
// The command line's scan of an export file, as scanWithoutWindows scans a drive: the scan
// run's own walk over the file's folders.

#include <cstdio>
#include <string>

#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "session/report/command_line_scan.h"
#include "session/scan/clock.h"
#include "session/scan/scan_file.h"
#include "session/scan/scan_run.h"

namespace vorlent {

// The letter and the directory's place are the file's own (ScanFile).
struct ScanFileResult {
    CommandLineScanResult scan;
    char letter = 'c';
    std::string folderText;
};
ScanFileResult scanFileWithoutWindows(const ScanFile& file, ScanModel& model,
                                      const ValueFormat& format, const Clock& clock,
                                      ScanRunOptions options, std::FILE* progress);

}  // namespace vorlent
