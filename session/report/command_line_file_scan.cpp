#include "session/report/command_line_file_scan.h"

#include "engine/export/export_file_system.h"

namespace vorlent {

ScanFileResult scanFileWithoutWindows(const ScanFile& file, ScanModel& model,
                                      const ValueFormat& format, const Clock& clock,
                                      ScanRunOptions options, std::FILE* progress) {
    ScanFileResult result;
    result.letter = file.letter();
    result.folderText = file.folderText();
    ExportFileSystem fileSystem(file.tree->rootName, file.tree);
    DriveTable drives;
    drives.add(scanFileDrive(file, result.letter, file.tree->rootName));
    result.scan = scanWithoutWindows({model, fileSystem, drives, format, clock, options},
                                     result.letter, progress);
    return result;
}

}  // namespace vorlent
