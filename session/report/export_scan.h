#pragma once
// The command line's export: walks a drive, or a directory as the root of a drive of its own,
// as the scan walks it, and writes the scan as an ncdu JSON export file (engine/export) to a
// file or to standard output, with the drive's figures in the metadata.

#include <cstdio>
#include <string>

#include "engine/fs/drive_table.h"
#include "engine/fs/file_system.h"

namespace vorlent {

struct ExportScanParts {
    FileSystem& fileSystem;
    const DriveTable& drives;  // the letter names the volume, or the directory, to walk
    char letter = 'c';
    // The directory's place on its volume ("\home\me"); empty for a whole drive.
    std::string folderText;
    std::string outputPath;  // "-": standard output
    std::FILE* standardOutput = stdout;
    // Threads that list folders; 0: as many as the scan's walk takes for the drive.
    unsigned threads = 0;
};

// Nothing when written, else the message (without its closing ".").
std::optional<std::string> exportScan(const ExportScanParts& parts);

}  // namespace vorlent
