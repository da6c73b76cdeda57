#pragma once
// The windows opened on a scan file (vorlent --open FILE): the file's tree becomes a drive of
// its own in the drive box, on the last free letter, beside the machine's drives; the scan run,
// the file list and the duplicate files dialog reach it through the application's file systems,
// which send its paths to the file's tree (engine/export/scan_file_routing.h). F5 and a change
// back to its entry read the file again.

#include <optional>
#include <string>

#include "engine/export/export_file_system.h"
#include "session/scan/scan_file.h"

namespace vorlent {

struct AppParts;

struct ScanFileDrive {
    char letter = 0;
    std::string path;                        // of the export file
    ExportFileSystem* fileSystem = nullptr;  // within the application's file system
};

// Gives the parts the file's tree as a drive; nothing when no letter is free (or the parts
// have no duplicate files dialog's file system to give the file's beside).
std::optional<ScanFileDrive> addScanFile(AppParts& parts, const ScanFile& file);

// Reads the file again into its drive's tree; the message when it cannot be read, after which
// the tree read before stays.
std::optional<std::string> rereadScanFile(const ScanFileDrive& drive);

}  // namespace vorlent
