#pragma once
// The report file: the folder tree of the last completed scan and its Top 20 list as plain
// text, the names and paths as their bytes, every line ending in CR LF, without byte-order or
// end-of-file mark. The main window's save dialog and the command line write it through the
// same functions; nothing here knows a window.
//
// Folder-tree section: the file is created anew; one line per node of the tree, depth first,
// children in the order the folder view shows them, one tab per level, then the node's
// caption.
// Top 20 section: added to the end of an existing file after an empty line (an end-of-file
// mark 0x1A among its last 128 bytes cuts the file off first), or a new file, or written from
// its first byte into a file that is not a regular file; the header
// "Top 20 - Largest Files on c:", an empty line, one line per row: the size text right-aligned
// in 12 characters, " - ", the folder path, "\" and the name.

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "engine/scan_model.h"
#include "session/report/report_files.h"
#include "session/scan/scan_view.h"

namespace vorlent {

// Adds the caption a node's line ends in to the line (session/scan/folder_caption.h); without
// one a node is written by its name.
using FolderCaptions = std::function<void(std::string& line, const FolderNode& node)>;

struct ReportSections {
    bool folderTree = false;
    bool topTwenty = false;
};

// What the report reads: a complete tree and list, unchanged while they are written.
struct ReportContent {
    const FolderNode* root = nullptr;  // no tree: an empty folder-tree section
    std::span<const TopTenRow> topTen;
    char driveLetter = 'c';  // as the drive box shows it; the header has it in lower case
    FolderCaptions captions = {};
};

// Why writing stopped: the message the error box shows, without its closing ".".
struct ReportError {
    std::string message;
};

// Writes the ticked sections to the file in that order, each one closed before the next
// begins; both go through one open of a file that is not a regular file (a fifo, a
// terminal), whose reader would otherwise see an end between them. Stops at the first
// failure; what was written before it stays.
std::optional<ReportError> writeReport(ReportFiles& files, const std::string& fileName,
                                       ReportSections sections, const ReportContent& content);

std::optional<ReportError> writeFolderTreeSection(ReportFiles& files, const std::string& fileName,
                                                  const FolderNode* root,
                                                  const FolderCaptions& captions);
std::optional<ReportError> writeTopTwentySection(ReportFiles& files, const std::string& fileName,
                                                 std::span<const TopTenRow> rows, char driveLetter);

// The message of a failed operation of the Top 20 section, by the system's error number.
std::string fileErrorMessage(int error);

}  // namespace vorlent
