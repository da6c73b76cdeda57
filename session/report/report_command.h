#pragma once
// The command line: scans a drive or a directory without opening any window and writes the
// report that the main window's "Save information" writes for the same scan and ticks.
//
//   vorlent --report FILE [--folders] [--top20] [DRIVE-LETTER | DIRECTORY]
//   vorlent --help | --version
//
// Both sections when neither flag is given. Without a drive or directory, the drive of the
// current directory. A drive letter or a volume's mount point scans that drive; any other
// directory is walked as the root of a drive of its own, on its volume's letter, and the
// report names it by its path text (C:\home\me\Downloads).

#include <cstdio>
#include <span>
#include <string>

#include "engine/fs/drive_table.h"
#include "engine/fs/file_system.h"
#include "engine/value_format.h"
#include "session/report/report_files.h"
#include "session/scan/clock.h"
#include "session/scan/scan_run.h"

namespace vorlent {

// What the command works with; the program hands in the machine's, tests their own.
struct ReportCommandParts {
    FileSystem& fileSystem;
    const DriveTable& drives;
    ReportFiles& files;
    const ValueFormat& format;
    const Clock& clock;
    std::string currentDirectory;  // native path
    std::FILE* out;                // help and version
    std::FILE* err;                // failures, and progress when showProgress
    bool showProgress = false;
    ScanRunOptions scanOptions = {};
};

// Exit codes: 0 written (or help, version), 1 the report could not be written, 2 the command
// line or its drive or directory is wrong.
inline constexpr int kCommandWritten = 0;
inline constexpr int kCommandFailed = 1;
inline constexpr int kCommandMisused = 2;

// The arguments after the program's name.
int runReportCommand(std::span<const std::string> arguments, ReportCommandParts& parts);

// With the machine's file system, drives, regional settings (setlocale must have run) and
// standard streams; progress when standard error is a terminal.
int runReportCommandOnThisMachine(int argc, char** argv);

}  // namespace vorlent
