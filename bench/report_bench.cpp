// Measures the report: the folder-tree section of a scanned directory written to a file, and
// the command line's whole report of the directory against scan_bench's walk of it, both as
// whole processes in the same run. Prints "key: value" lines of plain figures.
//
//   report_bench DIRECTORY [--rounds R] [--program PATH] [--scan-bench PATH]
//
// The file goes to a temporary folder under /tmp, removed at the end.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_output.h"
#include "engine/fs/drive_table.h"
#include "engine/fs/linux_file_system.h"
#include "engine/value_format.h"
#include "session/report/command_line_scan.h"
#include "session/report/linux_report_files.h"
#include "session/report/report_writer.h"
#include "session/scan/folder_caption.h"

// The environment both measured programs are started with: posix_spawn gets it unchanged, so
// settings of the calling shell reach them too.
extern char** environ;

namespace {

using namespace vorlent;
using Stopwatch = std::chrono::steady_clock;

#ifdef VORLENT_PROGRAM
constexpr const char* kProgram = VORLENT_PROGRAM;
#else
// An empty path means no program is known. Unless both paths are filled in, by the build or by an
// option, main skips the whole-process comparison and prints the tree section's figures alone.
constexpr const char* kProgram = "";
#endif
#ifdef SCAN_BENCH_PROGRAM
constexpr const char* kScanBench = SCAN_BENCH_PROGRAM;
#else
constexpr const char* kScanBench = "";
#endif

struct Options {
    std::string directory;
    int rounds = 5;
    std::string program = kProgram;
    std::string scanBench = kScanBench;
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: report_bench DIRECTORY [--rounds R] [--program PATH] "
                 "[--scan-bench PATH]\n");
    std::exit(2);
}

// An option given last, without its value, matches no branch that takes one, and its leading "--"
// keeps it from being taken as the directory, so it ends in usage. A second directory ends there
// as well.
Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--rounds" && i + 1 < argc) {
            const std::string_view value = argv[++i];
            auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), options.rounds);
            // The number must use up the whole argument: "5x" parses as 5 but stops before the x
            // and is refused. At least one round is needed because the medians and minima in main
            // read from lists that must not be empty.
            if (error != std::errc{} || end != value.data() + value.size() || options.rounds < 1)
                usage();
        } else if (argument == "--program" && i + 1 < argc) {
            options.program = argv[++i];
        } else if (argument == "--scan-bench" && i + 1 < argc) {
            options.scanBench = argv[++i];
        } else if (options.directory.empty() && !argument.starts_with("--")) {
            options.directory = argument;
        } else {
            usage();
        }
    }
    if (options.directory.empty())
        usage();
    return options;
}

// Takes its own copy, so the caller's list keeps its order of rounds. The list must hold at least
// one value. An even count averages the middle two: 3, 1, 10, 2 sorts to 1, 2, 3, 10 and gives
// 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double secondsSince(Stopwatch::time_point start) {
    return std::chrono::duration<double>(Stopwatch::now() - start).count();
}

// The wall time of one whole process, its output thrown away; negative when it failed.
double timeProcess(const std::vector<std::string>& command) {
    // These pointers reach into the strings of command, which must stay unchanged until the spawn
    // has returned. The cast is needed only because posix_spawn asks for char* entries.
    std::vector<char*> arguments;
    for (const std::string& argument : command)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    // The argument list has no count, so the null entry is what marks its end.
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Applies in the child alone: this process keeps its own standard output for the figures, and
    // the child's error messages still appear.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Started before the spawn, so the cost of creating and loading the process counts as part of
    // its time.
    const Stopwatch::time_point start = Stopwatch::now();
    pid_t child = 0;
    // posix_spawn does not search PATH, so the first entry has to be a usable path to the program.
    // It returns an error number directly, with 0 for success.
    const int failed =
        posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = secondsSince(start);
    // Death by a signal and a non-zero exit code both give -1, a value no real duration can have,
    // so main can spot a failure among the times.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void print(const char* key, double value) {
    std::printf("%s: %.3f\n", key, value);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    const std::filesystem::path directory =
        bench::measuredDirectory(options.directory, "report_bench");
    char pattern[] = "/tmp/vorlent-report-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::fprintf(stderr, "report_bench: no temporary folder\n");
        return 1;
    }
    const std::string folder = pattern;
    const std::string file = folder + "/report.txt";

    // The scan the command line makes: the directory as drive c, published.
    DriveTable drives;
    drives.add(Drive{'c', directory.string(), "", "", DriveKind::Fixed});
    LinuxFileSystem fileSystem;
    const ValueFormat format;
    const SystemClock clock;
    ScanModel model;
    scanWithoutWindows({model, fileSystem, drives, format, clock, {}}, 'c', nullptr);

    std::vector<double> writes;
    LinuxReportFiles files;
    for (int round = 0; round < options.rounds; ++round) {
        const Stopwatch::time_point start = Stopwatch::now();
        const FolderCaptions captions = [&format](std::string& line, const FolderNode& node) {
            appendFolderCaption(line, node, format);
        };
        if (auto failure = writeFolderTreeSection(files, file, model.root.get(), captions)) {
            std::fprintf(stderr, "report_bench: %s\n", failure->message.c_str());
            return 1;
        }
        writes.push_back(secondsSince(start));
    }
    std::error_code error;
    bench::printFigure("folders", model.totals.TotalFolders.get());
    bench::printFigure("tree_section_bytes",
                       static_cast<std::int64_t>(std::filesystem::file_size(file, error)));
    print("tree_section_ms_median", median(writes) * 1000);
    print("tree_section_ms_best", *std::min_element(writes.begin(), writes.end()) * 1000);

    // The command line's report against scan_bench's walk, in turns, after one warm-up each.
    if (!options.program.empty() && !options.scanBench.empty()) {
        const std::vector<std::string> report = {options.program, "--report", file,
                                                 directory.string()};
        const std::vector<std::string> walk = {options.scanBench, directory.string()};
        timeProcess(walk);
        timeProcess(report);
        std::vector<double> reports;
        std::vector<double> walks;
        for (int round = 0; round < options.rounds; ++round) {
            const bool reportFirst = round % 2 == 1;
            if (reportFirst)
                reports.push_back(timeProcess(report));
            walks.push_back(timeProcess(walk));
            if (!reportFirst)
                reports.push_back(timeProcess(report));
        }
        if (std::min(*std::min_element(reports.begin(), reports.end()),
                     *std::min_element(walks.begin(), walks.end())) < 0) {
            std::fprintf(stderr, "report_bench: a program failed\n");
            return 1;
        }
        print("command_line_report_seconds_median", median(reports));
        print("scan_bench_seconds_median", median(walks));
        print("command_line_to_scan_bench", median(reports) / median(walks));
    }
    std::filesystem::remove_all(folder, error);
    return 0;
}
