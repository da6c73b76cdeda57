#include "session/report/report_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/fs/folder_identity.h"
#include "engine/fs/linux_file_system.h"
#include "engine/fs/owned_descriptor.h"
#include "engine/text.h"
#include "session/report/command_line_file_scan.h"
#include "session/report/command_line_scan.h"
#include "session/report/export_scan.h"
#include "session/report/linux_report_files.h"
#include "session/report/report_writer.h"
#include "session/scan/folder_caption.h"

#ifndef VORLENT_VERSION
#define VORLENT_VERSION "1.0"
#endif

namespace vorlent {

namespace {

constexpr const char* kUsage =
    "Usage: vorlent --report FILE [--folders] [--top20] [DRIVE-LETTER | DIRECTORY]\n"
    "       vorlent --report FILE [--folders] [--top20] --open SCAN-FILE\n"
    "       vorlent --export SCAN-FILE [DRIVE-LETTER | DIRECTORY]\n"
    "       vorlent --open SCAN-FILE\n"
    "       vorlent\n"
    "\n"
    "Without arguments, Vorlent opens its windows. With --report it scans a drive or a\n"
    "directory without any window and writes the report that \"Save information\" writes:\n"
    "the folder tree with each folder's size, and the twenty largest files.\n"
    "\n"
    "  --report FILE  the report file; the folder tree replaces the file, the Top 20 list\n"
    "                 alone is added to its end\n"
    "  --folders      write the folder tree\n"
    "  --top20        write the Top 20 list (both when neither is given)\n"
    "  --export SCAN-FILE  scan without any window and write the scan as an ncdu JSON\n"
    "                 export file (- for standard output), which ncdu -f, gdu -f and\n"
    "                 vorlent --open read\n"
    "  --open SCAN-FILE  the scan in an export file (Vorlent's, ncdu -o's or gdu -o's):\n"
    "                 with --report, the report of it; alone, the windows on it\n"
    "  DRIVE-LETTER   a drive of the start dialog: d, d: or d:\\\n"
    "  DIRECTORY      a volume's mount point scans that drive; any other directory is\n"
    "                 scanned as the root of a drive of its own, on its volume's letter\n"
    "                 (a one-letter directory name needs a path: ./d). A directory on a\n"
    "                 file system without a letter (/proc, /sys, /dev) is refused.\n"
    "                 Without either, the drive of the current directory.\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when the report was written, 1 when writing it failed, 2 when the\n"
    "command line is wrong or the drive or directory cannot be scanned (no such drive,\n"
    "a directory that cannot be listed or lies on no drive).\n";

struct ReportRequest {
    bool help = false;
    bool version = false;
    std::optional<std::string> file;
    ReportSections sections;
    std::optional<std::string> target;
    std::optional<std::string> exportFile;
    std::optional<std::string> openFile;
};

// The report file's name, given once and not empty.
bool takeReportFile(ReportRequest& request, const std::string& name, std::string& problem) {
    if (name.empty()) {
        problem = "--report needs a file name";
        return false;
    }
    if (request.file) {
        problem = "more than one report file: " + *request.file + ", " + name;
        return false;
    }
    request.file = name;
    return true;
}

// The request, or the reason it cannot be understood.
std::optional<ReportRequest> parse(std::span<const std::string> arguments, std::string& problem) {
    ReportRequest request;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && argument.starts_with("-") && argument.size() > 1) {
            if (argument == "--") {
                optionsEnded = true;
            } else if (argument == "-h" || argument == "--help") {
                request.help = true;
            } else if (argument == "--version") {
                request.version = true;
            } else if (argument == "--folders") {
                request.sections.folderTree = true;
            } else if (argument == "--top20") {
                request.sections.topTwenty = true;
            } else if (argument == "--report") {
                if (i + 1 == arguments.size()) {
                    problem = "--report needs a file name";
                    return std::nullopt;
                }
                if (!takeReportFile(request, arguments[++i], problem))
                    return std::nullopt;
            } else if (argument.starts_with("--report=")) {
                if (!takeReportFile(request, argument.substr(9), problem))
                    return std::nullopt;
            } else if (argument == "--export" || argument == "--open") {
                if (i + 1 == arguments.size()) {
                    problem = argument + " needs a file name";
                    return std::nullopt;
                }
                (argument == "--export" ? request.exportFile : request.openFile) = arguments[++i];
            } else {
                problem = "unknown option " + argument;
                return std::nullopt;
            }
            continue;
        }
        if (request.target) {
            problem = "more than one drive or directory: " + *request.target + ", " + argument;
            return std::nullopt;
        }
        if (argument.empty()) {
            // Not the current folder: an empty name names nothing.
            problem = "an empty argument names no drive or directory";
            return std::nullopt;
        }
        request.target = argument;
    }
    if (request.exportFile && (request.file || request.openFile)) {
        problem = "--export writes a scan of a drive or directory, not with --report or --open";
        return std::nullopt;
    }
    if (request.openFile && request.target) {
        problem = "--open reads the scan in its file, not a drive or directory: " + *request.target;
        return std::nullopt;
    }
    if (!request.help && !request.version && !request.file && !request.exportFile) {
        problem = "--report FILE is missing";
        return std::nullopt;
    }
    if (!request.sections.folderTree && !request.sections.topTwenty)
        request.sections = {true, true};
    return request;
}

// d, d: or d:\ in either case.
std::optional<char> driveLetterOf(const std::string& argument) {
    if (argument.empty() || argument.size() > 3)
        return std::nullopt;
    const char letter = lowerAscii(argument[0]);
    if (letter < 'a' || letter > 'z')
        return std::nullopt;
    if (argument.size() >= 2 && argument[1] != ':')
        return std::nullopt;
    if (argument.size() == 3 && argument[2] != '\\')
        return std::nullopt;
    return letter;
}

// Whether the directory open at that descriptor lies on the mount whose root is the drive's:
// a path below a drive's mount point may lead into a file system that has no letter (/proc,
// /sys, /dev, a ramfs), and the walk would take it for a folder of that drive. A root that
// cannot be looked at is taken at its word.
bool liesOnTheMountOf(int directory, const std::string& driveRoot) {
    const OwnedDescriptor root(::open(driveRoot.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const std::optional<FolderIdentity> rootIdentity =
        root ? identifyFolder(root.get()) : std::nullopt;
    const std::optional<FolderIdentity> identity = identifyFolder(directory);
    return !rootIdentity || !identity || TreeMount(*rootIdentity).holds(*identity);
}

// What is scanned: the drive of a letter in the drive table the scan uses. For a directory
// that is not a volume's mount point, that table names the directory with its volume's
// letter, and folderText is its path below the volume's root ("\home\me").
struct ScanTarget {
    char letter = 'c';
    DriveTable drives;
    std::string folderText;
};

std::optional<ScanTarget> resolveTarget(const std::optional<std::string>& argument,
                                        const ReportCommandParts& parts, std::string& problem) {
    ScanTarget target{'c', parts.drives, {}};
    if (!argument) {
        // As the start dialog's drive box starts.
        target.letter = parts.drives.driveOf(parts.currentDirectory).value_or('c');
        if (!parts.drives.find(target.letter) && !parts.drives.drives().empty())
            target.letter = parts.drives.drives().begin()->first;
        return target;
    }
    if (const std::optional<char> letter = driveLetterOf(*argument)) {
        if (!parts.drives.find(*letter)) {
            problem = std::string("there is no drive ") + *letter + ":";
            return std::nullopt;
        }
        target.letter = *letter;
        return target;
    }

    const std::filesystem::path given = std::filesystem::path(parts.currentDirectory) / *argument;
    char resolved[PATH_MAX];
    if (::realpath(given.c_str(), resolved) == nullptr) {
        problem = "cannot scan " + *argument + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const std::string directory = resolved;
    // Opened as the walk opens its root: a directory that cannot be listed has no report.
    const OwnedDescriptor listing(
        ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (!listing) {
        problem = "cannot scan " + *argument + ": " + std::strerror(errno);
        return std::nullopt;
    }
    for (const auto& [letter, drive] : parts.drives.drives()) {
        if (drive.mountPoint == directory) {
            target.letter = letter;
            return target;
        }
    }
    const std::optional<char> letter = parts.drives.driveOf(directory);
    if (!letter || !liesOnTheMountOf(listing.get(), parts.drives.find(*letter)->mountPoint)) {
        problem = *argument + " lies on no drive";
        return std::nullopt;
    }
    Drive drive = *parts.drives.find(*letter);
    std::string below = directory.substr(std::min(drive.mountPoint.size(), directory.size()));
    if (!below.empty() && below.front() == '/')
        below.erase(0, 1);
    target.letter = *letter;
    target.folderText = "\\" + below;
    for (char& c : target.folderText) {
        if (c == '/')
            c = '\\';
    }
    drive.mountPoint = directory;
    target.drives.add(std::move(drive));
    return target;
}

// The scan named the directory as a drive's root ("C:\", its files' folder "C:"); the report
// names it by its place on the volume ("C:\home\me", "C:\home\me\sub"): gives the root's
// name for the report's tree and renames the rows' folders.
std::string nameByPlace(const std::string& folderText, const ScanModel& model,
                        std::vector<TopTenRow>& rows) {
    constexpr std::size_t kDrivePrefix = 2;  // "C:"
    std::string rootName;
    if (model.root && model.root->record.FolderName.size() > kDrivePrefix) {
        rootName = model.root->record.FolderName;
        rootName.replace(kDrivePrefix, 1, folderText);
    }
    for (TopTenRow& row : rows) {
        if (row.folderPath.size() >= kDrivePrefix)
            row.folderPath.insert(kDrivePrefix, folderText);
    }
    return rootName;
}

void complain(std::FILE* err, const std::string& text) {
    std::fprintf(err, "vorlent: %s\n", text.c_str());
}

}  // namespace

int runReportCommand(std::span<const std::string> arguments, ReportCommandParts& parts) {
    std::string problem;
    const std::optional<ReportRequest> request = parse(arguments, problem);
    if (!request) {
        complain(parts.err, problem);
        std::fputs("Try 'vorlent --help' for more information.\n", parts.err);
        return kCommandMisused;
    }
    if (request->help) {
        std::fputs(kUsage, parts.out);
        return kCommandWritten;
    }
    if (request->version) {
        std::fputs("vorlent " VORLENT_VERSION "\n", parts.out);
        return kCommandWritten;
    }
    std::optional<ScanTarget> target;
    ScanModel model;
    CommandLineScanResult scan;
    if (request->openFile) {
        // The scan in the file instead of a drive's.
        const std::optional<ScanFile> file = readScanFile(*request->openFile, problem);
        if (!file) {
            complain(parts.err, problem);
            return kCommandMisused;
        }
        ScanFileResult opened = scanFileWithoutWindows(*file, model, parts.format, parts.clock,
                                                       parts.scanOptions, nullptr);
        target = ScanTarget{opened.letter, {}, opened.folderText};
        scan = std::move(opened.scan);
    } else {
        target = resolveTarget(request->target, parts, problem);
        if (!target) {
            complain(parts.err, problem);
            return kCommandMisused;
        }
        if (request->exportFile) {
            const std::optional<std::string> failed =
                exportScan({parts.fileSystem, target->drives, target->letter, target->folderText,
                            *request->exportFile, parts.out});
            if (failed)
                complain(parts.err, *failed + ".");
            return failed ? kCommandFailed : kCommandWritten;
        }
        scan = scanWithoutWindows(
            {model, parts.fileSystem, target->drives, parts.format, parts.clock, parts.scanOptions},
            target->letter, parts.showProgress ? parts.err : nullptr);
    }
    if (scan.error) {
        // Nothing is written of a scan that did not run.
        complain(parts.err, *scan.error + ".");
        return kCommandFailed;
    }
    std::vector<TopTenRow>& rows = scan.topTen;
    std::string rootName;
    if (!target->folderText.empty())
        rootName = nameByPlace(target->folderText, model, rows);

    const std::optional<ReportError> error = writeReport(
        parts.files, *request->file, request->sections,
        {model.root.get(), rows, target->letter,
         [&format = parts.format, &rootName](std::string& line, const FolderNode& node) {
             appendFolderCaption(line, node, format, rootName);
         }});
    if (error) {
        // The text of the window's error box.
        complain(parts.err, error->message + ".");
        return kCommandFailed;
    }
    return kCommandWritten;
}

int runReportCommandOnThisMachine(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    LinuxFileSystem fileSystem;
    const DriveTable drives = DriveTable::fromMountTable();
    LinuxReportFiles files;
    const ValueFormat format(Separators::fromLocale());
    const SystemClock clock;
    ReportCommandParts parts{fileSystem, drives, files,
                             format,     clock,  fileSystem.currentDirectory(),
                             stdout,     stderr, isatty(STDERR_FILENO) == 1};
    return runReportCommand(arguments, parts);
}

}  // namespace vorlent
