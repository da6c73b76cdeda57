#pragma once
// The walk of a drive into an export file: the scan's walk (the same listing, one volume, "."
// and ".." skipped, links never followed, the stop after the entry in hand) with the model
// left out: each entry is written as it is listed, depth first, so the walk holds one open
// listing per level of the deepest folder chain and nothing of the folders already written.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/export/export_writer.h"
#include "engine/fs/file_system.h"
#include "engine/walk/scan_drive.h"

namespace vorlent {

struct ExportCounts {
    std::int64_t files = 0;
    std::int64_t folders = 0;  // below the root
};

// Writes the drive's root (named rootName, the scanned path) and everything below it into the
// writer, between its begin and finish. The root's device is written on the root, and a file's
// own where it differs; without a root device none is known. A root that cannot be listed is
// written as a folder with a read error.
ExportCounts exportDrive(const ScanDrive& drive, FileSystem& fileSystem, ExportWriter& writer,
                         std::string_view rootName, std::optional<std::uint64_t> rootDevice,
                         const std::atomic<bool>& stopRequested);

}  // namespace vorlent
