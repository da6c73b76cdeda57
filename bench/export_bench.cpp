// Measures scans as export files beside the scan itself, on one directory, in one run:
// the export of the directory to a file, the opening of that file to a complete scan model,
// and the scan (scan_bench), each as a process of its own so that each peak memory is its
// own; beside them ncdu's own export (ncdu -x -o FILE) and import (ncdu -f FILE -o /dev/null)
// of the same directory. Rounds alternate their order; medians are printed as "key: value".
//
//   export_bench DIRECTORY [--rounds R] [--threads N|auto] [--scan-bench PATH] [--ncdu PATH]
//   export_bench --export DIRECTORY FILE [--threads N|auto]   (one export, its figures)
//   export_bench --open FILE [--threads N|auto]               (one opening, its figures)

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_output.h"
#include "engine/export/export_file_system.h"
#include "engine/export/export_walk.h"
#include "engine/export/export_writer.h"
#include "engine/export/output_thread.h"
#include "engine/fs/drive_table.h"
#include "engine/fs/linux_file_system.h"
#include "engine/scan_model.h"
#include "engine/walk/folder_walk.h"
#include "engine/walk/parallel_folder_walk.h"
#include "engine/walk/scan_drive.h"
#include "engine/walk/walk_threads.h"
#include "session/scan/scan_file.h"

#ifndef SCAN_BENCH_PROGRAM
#define SCAN_BENCH_PROGRAM "scan_bench"
#endif

namespace {

using namespace vorlent;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::int64_t peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
}

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: export_bench DIRECTORY [--rounds R] [--threads N|auto] "
                 "[--scan-bench PATH] [--ncdu PATH]\n"
                 "       export_bench --export DIRECTORY FILE [--threads N|auto]\n"
                 "       export_bench --open FILE [--threads N|auto]\n");
    std::exit(2);
}

DriveTable driveAt(const std::string& directory) {
    DriveTable drives;
    Drive drive;
    drive.letter = 'c';
    drive.mountPoint = directory;
    drives.add(drive);
    return drives;
}

// The export as the command line writes it, timed from the walk's start to the file closed.
int exportOnce(const std::string& directory, const std::string& file, unsigned threads) {
    const DriveTable drives = driveAt(directory);
    LinuxFileSystem fileSystem;
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(file.c_str());
        return 1;
    }
    struct stat status;
    stat(directory.c_str(), &status);
    const auto start = Clock::now();
    reserveExportDescriptors();  // as the command line does, before its writing thread
    OutputThread output(fd, systemThreads());
    ExportWriter writer([&output](std::string_view bytes) { return output.write(bytes); });
    writer.begin({"vorlent", "bench", 0, std::nullopt});
    const std::atomic<bool> never{false};
    const ExportCounts counts =
        exportDrive(resolveScanDrive('c', drives), fileSystem, writer, directory,
                    {static_cast<std::uint64_t>(status.st_dev), threads, nullptr}, never);
    int error = 0;
    const bool written = writer.finish() && output.finish(error);
    close(fd);
    const double seconds = secondsSince(start);
    if (!written)
        return 1;
    bench::printFigure("files", counts.files);
    bench::printFigure("folders", counts.folders);
    std::printf("seconds: %.3f\n", seconds);
    bench::printFigure("peak_rss_bytes", peakResidentBytes());
    return 0;
}

// The file read and walked into a complete model, as a scan of it makes one: tree, Top 20,
// duplicate index and its rows; 0 threads: as the scan takes.
int openOnce(const std::string& file, unsigned threads) {
    const auto start = Clock::now();
    std::string problem;
    const std::optional<ScanFile> read = readScanFile(file, problem);
    if (!read) {
        std::fprintf(stderr, "export_bench: %s\n", problem.c_str());
        return 1;
    }
    const double readSeconds = secondsSince(start);
    // As many threads as the scan of the scanned folder would take.
    if (threads == 0)
        threads = defaultWalkThreads(read->tree->rootName);
    ExportFileSystem fileSystem(read->tree->rootName, read->tree);
    const DriveTable drives = driveAt(read->tree->rootName);
    ScanModel model;
    model.drive.ClusterSize = 4096;
    const ScanDrive drive = resolveScanDrive('c', drives);
    model.root = newRootNode(drive.rootText, true);
    emptyTopFiles(model.topFiles);
    if (threads == 1)
        FolderWalk(model, fileSystem).WalkFolder(drive, *model.root);
    else
        ParallelFolderWalk(model, fileSystem, threads).WalkFolder(drive, *model.root);
    orderChildren(*model.root);
    const std::vector<DuplicateRow> rows = model.duplicates.rows();
    model.duplicates.release();
    const double seconds = secondsSince(start);
    bench::printFigure("files", model.totals.TotalFiles.get());
    bench::printFigure("folders", model.totals.TotalFolders.get());
    bench::printFigure("bytes", model.root->record.total());
    bench::printFigure("duplicate_rows", static_cast<std::int64_t>(rows.size()));
    std::printf("read_seconds: %.3f\n", readSeconds);
    std::printf("seconds: %.3f\n", seconds);
    bench::printFigure("peak_rss_bytes", peakResidentBytes());
    return 0;
}

// One child process: its wall time, its peak memory and the "key: value" lines it printed.
struct Run {
    double wallSeconds = 0;
    std::int64_t peakBytes = 0;
    std::map<std::string, double> figures;
};

Run runChild(const std::vector<std::string>& arguments) {
    int channel[2];
    if (pipe(channel) != 0)
        std::exit(1);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(channel[1], STDOUT_FILENO);
        close(channel[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(channel[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Run run;
    run.wallSeconds = secondsSince(start);
    run.peakBytes = static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "export_bench: %s failed\n", arguments.front().c_str());
        std::exit(1);
    }
    std::size_t at = 0;
    while (at < output.size()) {
        const std::size_t end = std::min(output.find('\n', at), output.size());
        const std::string line = output.substr(at, end - at);
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos)
            run.figures[line.substr(0, colon)] = std::atof(line.c_str() + colon + 2);
        at = end + 1;
    }
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::int64_t fileBytes(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_size : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    unsigned threads = 0;
    unsigned rounds = 5;
    std::string scanBench = SCAN_BENCH_PROGRAM;
    std::string ncdu = "ncdu";
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--threads" && hasValue) {
            if (!bench::parseThreads(arguments[++i], threads))
                usage();
        } else if (argument == "--rounds" && hasValue) {
            if (!bench::parseCount(arguments[++i], rounds))
                usage();
        } else if (argument == "--scan-bench" && hasValue) {
            scanBench = arguments[++i];
        } else if (argument == "--ncdu" && hasValue) {
            ncdu = arguments[++i];
        } else {
            plain.push_back(argument);
        }
    }
    if (plain.size() == 3 && plain[0] == "--export") {
        const std::string directory = bench::measuredDirectory(plain[1], "export_bench");
        return exportOnce(directory, plain[2],
                          threads != 0 ? threads : defaultWalkThreads(directory));
    }
    if (plain.size() == 2 && plain[0] == "--open")
        return openOnce(plain[1], threads);
    if (plain.size() != 1 || plain[0].starts_with("--"))
        usage();

    const std::string directory = bench::measuredDirectory(plain[0], "export_bench");
    const std::string self = std::filesystem::canonical("/proc/self/exe");
    char folder[] = "/tmp/export-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    const std::string ours = std::string(folder) + "/ours.json";
    const std::string theirs = std::string(folder) + "/ncdu.json";
    const std::string threadText = threads == 0 ? "auto" : std::to_string(threads);

    // Each measurement, by name, as a process.
    const std::vector<std::pair<std::string, std::vector<std::string>>> measurements = {
        {"scan", {scanBench, directory, "--threads", threadText}},
        {"export", {self, "--export", directory, ours, "--threads", threadText}},
        {"open", {self, "--open", ours, "--threads", threadText}},
        {"ncdu_export", {ncdu, "-x", "-o", theirs, directory}},
        {"ncdu_import", {ncdu, "-f", theirs, "-o", "/dev/null"}},
    };
    // A warm-up of each, which also writes the files the openings read.
    for (const auto& [name, command] : measurements)
        runChild(command);
    std::map<std::string, std::vector<double>> seconds;
    std::map<std::string, std::vector<double>> wall;
    std::map<std::string, std::vector<double>> peak;
    for (unsigned round = 0; round < rounds; ++round) {
        for (std::size_t step = 0; step < measurements.size(); ++step) {
            // Every other round in the reverse order.
            const auto& [name, command] =
                measurements[round % 2 ? measurements.size() - 1 - step : step];
            const Run run = runChild(command);
            const auto figure = run.figures.find("seconds");
            seconds[name].push_back(figure != run.figures.end() ? figure->second : run.wallSeconds);
            wall[name].push_back(run.wallSeconds);
            peak[name].push_back(static_cast<double>(run.peakBytes));
        }
    }
    for (const auto& [name, command] : measurements) {
        std::printf("%s_seconds_median: %.3f\n", name.c_str(), median(seconds[name]));
        std::printf("%s_process_seconds_median: %.3f\n", name.c_str(), median(wall[name]));
        bench::printFigure((name + "_peak_rss_bytes_median").c_str(),
                           static_cast<std::int64_t>(median(peak[name])));
    }
    std::printf("export_to_scan: %.2f\n", median(seconds["export"]) / median(seconds["scan"]));
    std::printf("open_to_scan: %.2f\n", median(seconds["open"]) / median(seconds["scan"]));
    std::printf("open_to_scan_memory: %.2f\n", median(peak["open"]) / median(peak["scan"]));
    bench::printFigure("export_file_bytes", fileBytes(ours));
    bench::printFigure("ncdu_file_bytes", fileBytes(theirs));
    bench::printFigure("rounds", rounds);
    std::filesystem::remove_all(folder);
    return 0;
}
