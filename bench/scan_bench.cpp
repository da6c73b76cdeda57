// Measures one scan of a directory: the real walk into the scan model, with the Top 20 table
// and the duplicate index, as a scan run does it, and prints its figures as "key: value"
// lines of plain digits.
//
//   scan_bench DIRECTORY [--threads N|auto]
//
// One thread walks sequentially (FolderWalk); more walk on that many threads
// (ParallelFolderWalk); "auto", the default, takes the number the program itself would take
// for the directory's volume.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_output.h"
#include "engine/capped_sum.h"
#include "engine/fs/drive_table.h"
#include "engine/fs/linux_file_system.h"
#include "engine/fs/volume.h"
#include "engine/scan_model.h"
#include "engine/walk/folder_walk.h"
#include "engine/walk/parallel_folder_walk.h"
#include "engine/walk/scan_drive.h"
#include "engine/walk/walk_threads.h"

namespace {

using namespace vorlent;

constexpr char kLetter = 'C';

struct Options {
    std::string directory;
    unsigned threads = 0;      // 0: as the program would choose
    unsigned mostThreads = 0;  // 0: as the program would choose
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: scan_bench DIRECTORY [--threads N|auto] [--most-threads M]\n");
    std::exit(2);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--threads" && i + 1 < argc) {
            if (!bench::parseThreads(argv[++i], options.threads))
                usage();
        } else if (argument == "--most-threads" && i + 1 < argc) {
            if (!bench::parseCount(argv[++i], options.mostThreads))
                usage();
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

// The scan thread's preparation of the model before its walk: a root node named by the root
// text, an empty Top 20 table, counters and slack at 0.
void prepareModel(ScanModel& model, const ScanDrive& drive) {
    model.root = newRootNode(drive.rootText, true);
    emptyTopFiles(model.topFiles);
    model.totals.TotalFiles.set(0);
    model.totals.TotalFolders.set(0);
    model.totals.FileSlackSum = 0;
    model.totals.DuplicateCount = 0;
}

std::int64_t peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    const std::filesystem::path directory =
        bench::measuredDirectory(options.directory, "scan_bench");
    const unsigned threads =
        options.threads != 0 ? options.threads : defaultWalkThreads(directory.string());

    DriveTable drives;
    Drive drive;
    drive.letter = kLetter;
    drive.mountPoint = directory.string();
    drives.add(drive);
    LinuxFileSystem fileSystem;

    ScanModel model;
    model.drive = FormDriveFigures(fileSystem, drives, kLetter);
    if (model.drive.DriveSize < 0) {
        std::fprintf(stderr, "scan_bench: the volume of %s cannot be read\n", directory.c_str());
        return 1;
    }
    const ScanDrive scanDrive = resolveScanDrive(kLetter, drives);
    prepareModel(model, scanDrive);

    const auto start = std::chrono::steady_clock::now();
    unsigned threadsReached = threads;
    if (threads == 1) {
        FolderWalk(model, fileSystem).WalkFolder(scanDrive, *model.root);
    } else {
        // A number given is kept; the program's own choice grows while the disk rewards it.
        unsigned most = options.threads != 0 ? threads : mostWalkThreads(threads);
        if (options.mostThreads != 0)
            most = options.mostThreads;
        ParallelFolderWalk walk(model, fileSystem, threads, systemThreads(), most);
        walk.WalkFolder(scanDrive, *model.root);
        threadsReached = walk.mostThreadsAtWork();
    }
    orderChildren(*model.root);
    // As the scan run does: the duplicate count is the rows' counts summed.
    const std::vector<DuplicateRow> rows = model.duplicates.takeRows();
    for (const DuplicateRow& row : rows)
        model.totals.DuplicateCount = cappedSum(model.totals.DuplicateCount, row.count);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const std::int64_t files = model.totals.TotalFiles.get();
    bench::printFigure("files", files);
    bench::printFigure("folders", model.totals.TotalFolders.get());
    bench::printFigure("bytes", model.root->record.total());
    bench::printFigure("file_slack", model.totals.FileSlackSum);
    bench::printFigure("duplicate_rows", static_cast<std::int64_t>(rows.size()));
    bench::printFigure("duplicate_files", model.totals.DuplicateCount);
    std::printf("seconds: %.3f\n", seconds);
    bench::printFigure("files_per_second",
                       seconds > 0 ? static_cast<std::int64_t>(files / seconds) : 0);
    bench::printFigure("peak_rss_bytes", peakResidentBytes());
    bench::printFigure("threads", threads);
    bench::printFigure("threads_reached", threadsReached);
    return 0;
}
