#pragma once
// A scan read from an export file (ours, ncdu's or gdu's), and the drive that names its tree:
// the scan of the file is the scan run's own walk over the file's folders (ExportFileSystem),
// so the model, the Top 20 and the duplicate rows are those a scan of those files gives.

#include <memory>
#include <optional>
#include <string>

#include "engine/export/export_reader.h"
#include "engine/export/export_tree.h"
#include "engine/fs/drive_table.h"

namespace vorlent {

struct ScanFile {
    std::string path;  // of the export file
    std::shared_ptr<const ExportTree> tree;

    // The letter the scan was made on, as the file's own metadata tells it; c otherwise.
    char letter() const;
    // The place of a scanned directory below its volume's root ("\home\me"), as the report
    // names its root; empty for a whole drive or a file without the program's metadata.
    std::string folderText() const;
    // The drive figures are in the file (only in the program's own files).
    bool figuresKnown() const;
};

// Reads the file; nothing on a fault, with the message "FILE: byte 12: what is wrong".
std::optional<ScanFile> readScanFile(const std::string& path, std::string& problem,
                                     const ExportReadLimits& limits = {});

// The drive entry of the file's tree under that letter, its root at rootPath (a native path
// of ExportFileSystem, which the drive box shows as its place).
Drive scanFileDrive(const ScanFile& file, char letter, const std::string& rootPath);

}  // namespace vorlent
