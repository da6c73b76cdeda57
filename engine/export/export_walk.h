#pragma once
// The walk of a drive into an export file: the scan's walk (the same listing, one volume, "."
// and ".." skipped, links never followed, the stop after the entry in hand) with the model
// left out: each entry is written in depth-first listing order as soon as its folder is
// listed. Folders are listed ahead on helper threads (FolderPrefetch), a window of them at a
// time, so memory stays bounded by that window times the widest folder.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/export/export_writer.h"
#include "engine/fs/file_system.h"
#include "engine/threads/thread_starter.h"
#include "engine/walk/scan_drive.h"

namespace vorlent {

struct ExportCounts {
    std::int64_t files = 0;
    std::int64_t folders = 0;  // below the root
};

struct ExportWalkOptions {
    std::optional<std::uint64_t> rootDevice;  // none: not known
    unsigned threads = 1;                     // listing threads, the caller's included
    ThreadStarter* starter = nullptr;         // none: the system's
};

// Grows the process's descriptor table to what an export keeps open (exportDrive does too):
// before the caller starts a thread of its own, so that the growth costs no wait.
void reserveExportDescriptors();

// Writes the drive's root (named rootName, the scanned path) and everything below it into the
// writer, between its begin and finish. The root's device is written on the root, and a file's
// own where it differs. A root that cannot be listed is written as a folder with a read error.
ExportCounts exportDrive(const ScanDrive& drive, FileSystem& fileSystem, ExportWriter& writer,
                         std::string_view rootName, const ExportWalkOptions& options,
                         const std::atomic<bool>& stopRequested);

}  // namespace vorlent
