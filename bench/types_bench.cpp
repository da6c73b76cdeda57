// Measures the file types window on a scanned directory, on Qt's offscreen platform unless
// another is set. Each round walks the directory as a scan does it (timed as scan_bench times
// it), then counts the types of the top folder in the window, from the choice to the rows
// shown, while a timer on the window thread notes its longest gap between two ticks from the
// moment the window has opened (its first showing is timed apart). Prints the medians as
// "key: value" lines.
//
//   types_bench DIRECTORY [--rounds R] [--threads N|auto] [--picture FILE]
//
// With --picture, the window of the last round is written as a PNG file, the largest files of
// its first type listed.

#include <sys/resource.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_output.h"
#include "engine/fs/drive_table.h"
#include "engine/fs/linux_file_system.h"
#include "engine/fs/volume.h"
#include "engine/scan_model.h"
#include "engine/walk/folder_walk.h"
#include "engine/walk/parallel_folder_walk.h"
#include "engine/walk/scan_drive.h"
#include "engine/walk/walk_threads.h"
#include "toolkit/folder_tree_model.h"
#include "types/file_types_window.h"

namespace {

using namespace vorlent;
using Steady = std::chrono::steady_clock;

constexpr char kLetter = 'C';

double secondsSince(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: types_bench DIRECTORY [--rounds R] [--threads N|auto] [--picture FILE]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::string directoryText;
    unsigned rounds = 5;
    unsigned threads = 0;
    std::string picture;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--rounds" && i + 1 < argc) {
            if (!bench::parseCount(argv[++i], rounds))
                usage();
        } else if (argument == "--threads" && i + 1 < argc) {
            if (!bench::parseThreads(argv[++i], threads))
                usage();
        } else if (argument == "--picture" && i + 1 < argc) {
            picture = argv[++i];
        } else if (directoryText.empty() && !argument.starts_with("--")) {
            directoryText = argument;
        } else {
            usage();
        }
    }
    if (directoryText.empty())
        usage();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const std::string directory = bench::measuredDirectory(directoryText, "types_bench").string();
    if (threads == 0)
        threads = defaultWalkThreads(directory);

    DriveTable drives;
    Drive drive;
    drive.letter = kLetter;
    drive.mountPoint = directory;
    drives.add(drive);
    LinuxFileSystem fileSystem;
    const ScanDrive scanDrive = resolveScanDrive(kLetter, drives);
    ValueFormat format;

    // Each round: the scan's walk, as scan_bench times it (its duplicate rows left out), then
    // the window's count of the types of the walk's top folder, so that both meet the same
    // state of the machine.
    std::vector<double> scanSeconds;
    std::vector<double> countSeconds;
    double longestStallMs = 0;
    double openMs = 0;
    int typeRows = 0;
    std::string status;
    std::int64_t files = 0;
    std::int64_t folders = 0;
    for (unsigned round = 0; round < rounds; ++round) {
        ScanModel model;
        model.drive = FormDriveFigures(fileSystem, drives, kLetter);
        model.root = newRootNode(scanDrive.rootText, true);
        emptyTopFiles(model.topFiles);
        const Steady::time_point scanStart = Steady::now();
        if (threads == 1) {
            FolderWalk(model, fileSystem).WalkFolder(scanDrive, *model.root);
        } else {
            ParallelFolderWalk(model, fileSystem, threads, systemThreads(),
                               mostWalkThreads(threads))
                .WalkFolder(scanDrive, *model.root);
        }
        orderChildren(*model.root);
        scanSeconds.push_back(secondsSince(scanStart));
        model.duplicates.release();
        files = model.totals.TotalFiles.get();
        folders = model.totals.TotalFolders.get();

        toolkit::FolderTreeModel tree(model.root);
        TFileTypes window(tree, fileSystem, format, systemThreads());
        window.resize(720, 560);
        Steady::time_point lastTick = Steady::now();
        double roundStall = 0;
        QTimer ticks;
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const Steady::time_point now = Steady::now();
            roundStall = std::max(
                roundStall, std::chrono::duration<double, std::milli>(now - lastTick).count());
            lastTick = now;
        });
        const Steady::time_point start = Steady::now();
        // The window thread waits in its event loop, as the program's does, until the rows come.
        QEventLoop loop;
        QObject::connect(&window.types(), &QAbstractItemModel::modelReset, &loop, [&] {
            if (window.types().rowCount() > 0)
                loop.quit();
        });
        QTimer::singleShot(std::chrono::minutes(2), &loop, &QEventLoop::quit);
        window.showFolder(model.root.get(), directory, threads);
        // From here the count runs on its threads: the window thread's own work is the poll
        // and, at the end, the rows.
        openMs = std::max(openMs, secondsSince(start) * 1000);
        lastTick = Steady::now();
        ticks.start();
        loop.exec();
        countSeconds.push_back(secondsSince(start));
        // The rows painted once, in the stall too.
        QCoreApplication::processEvents();
        ticks.stop();
        longestStallMs = std::max(longestStallMs, roundStall);
        typeRows = window.types().rowCount();
        status = window.Statuslabel->text().toStdString();
        if (!picture.empty() && round + 1 == rounds) {
            window.TypelistDblClick(0);
            QCoreApplication::processEvents();
            if (!window.grab().save(QString::fromStdString(picture), "PNG"))
                std::fprintf(stderr, "types_bench: %s could not be written\n", picture.c_str());
        }
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    bench::printFigure("files", files);
    bench::printFigure("folders", folders);
    bench::printFigure("threads", threads);
    bench::printFigure("rounds", rounds);
    std::printf("scan_seconds_median: %.3f\n", median(scanSeconds));
    std::printf("types_seconds_median: %.3f\n", median(countSeconds));
    std::printf("types_seconds_best: %.3f\n",
                *std::min_element(countSeconds.begin(), countSeconds.end()));
    std::printf("types_to_scan: %.3f\n", median(countSeconds) / median(scanSeconds));
    std::printf("window_open_ms_most: %.1f\n", openMs);
    std::printf("window_longest_stall_ms: %.1f\n", longestStallMs);
    bench::printFigure("type_rows", typeRows);
    std::printf("status: %s\n", status.c_str());
    bench::printFigure("peak_rss_bytes", static_cast<std::int64_t>(usage.ru_maxrss) * 1024);
    return 0;
}
