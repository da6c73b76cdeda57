// Measures "Move to Trash" and "Delete..." of a large folder in the real main window, on Qt's
// offscreen platform unless another is set: how long the change takes, how long after its end
// every figure of the window is right again (the refresh has put the new tree, figures, Top 20
// and duplicate rows in place and the tree has its place back), and the longest time the
// window thread was kept from its events meanwhile; with a fresh scan (F5) of the same drive in
// the same run for comparison. Prints "key: value" lines.
//
//   cleanup_bench DRIVE FOLDER [--rounds R] [--make-tree PATH]
//
// DRIVE is scanned as drive x; FOLDER, a folder below it, is moved to the Trash and put back,
// then deleted and made again by make_tree (--files 100000 --folders 10000 --seed 7), R rounds
// (3 by default), each with a fresh scan before each change. The trash used is the home trash,
// made inside DRIVE (XDG_DATA_HOME=DRIVE/.local/share), so the folder stays on the drive as it
// does for a user whose home lies on the scanned volume. Medians over the rounds are printed,
// and every round's figures on a line of its own.

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_output.h"
#include "engine/fs/drive_table.h"
#include "engine/fs/linux_dup_dialog_file_system.h"
#include "engine/fs/linux_file_system.h"
#include "engine/scan_model.h"
#include "session/scan/folder_paths.h"
#include "tests/support/toolkit/recording_message_boxes.h"
#include "toolkit/drive_box.h"
#include "toolkit/folder_tree_view.h"
#include "ui/cleanup_entries.h"
#include "ui/opener.h"
#include "ui/vorlent_app.h"
#include "ui/vorlent_form.h"

#ifndef VORLENT_MAKE_TREE
#define VORLENT_MAKE_TREE "make_tree"
#endif

namespace {

using namespace vorlent;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
using Time = Steady::time_point;
namespace fs = std::filesystem;

constexpr char kLetter = 'x';

// The window thread's turns at a 1 ms timer of its own.
class TurnProbe {
public:
    TurnProbe() {
        turns_.reserve(1 << 22);
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1ms);
        QObject::connect(&timer_, &QTimer::timeout, [this] { turns_.push_back(Steady::now()); });
        turns_.push_back(Steady::now());
        timer_.start();
    }
    // The longest span between two turns that overlaps [from, to].
    Steady::duration longestGap(Time from, Time to) const {
        Steady::duration longest{};
        for (std::size_t i = 1; i < turns_.size(); ++i) {
            if (turns_[i] > from && turns_[i - 1] < to)
                longest = std::max(longest, turns_[i] - turns_[i - 1]);
        }
        return longest;
    }

private:
    QTimer timer_;
    std::vector<Time> turns_;
};

double milliseconds(Steady::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

bool runUntil(const std::function<bool()>& condition, Steady::duration limit = 30min) {
    const Time until = Steady::now() + limit;
    while (!condition() && Steady::now() < until)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return condition();
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

const FolderNode* nodeOf(const FolderNode& root, const fs::path& relative) {
    const FolderNode* node = &root;
    for (const fs::path& part : relative) {
        const FolderNode* found = nullptr;
        for (const auto& child : node->children) {
            if (child->record.FolderName == part.string())
                found = child.get();
        }
        if (found == nullptr)
            return nullptr;
        node = found;
    }
    return node;
}

struct Change {
    double operationMs = 0;     // the choice to the change's end (its status text)
    double figuresRightMs = 0;  // the change's end to every figure right again
    double stallMs = 0;         // the window thread's longest stall, choice to figures right
};

class Bench {
public:
    Bench(VorlentApp& app, TurnProbe& probe, fs::path drive, fs::path folder)
        : app_(app), probe_(probe), drive_(std::move(drive)), folder_(std::move(folder)) {
        QObject::connect(&form(), &TVorlentForm::statusChanged, [this](const QString& text) {
            if (text.startsWith(QLatin1String("Moved ")) ||
                text.startsWith(QLatin1String("Deleted ")))
                changeEnd_ = Steady::now();
        });
    }
    TVorlentForm& form() { return *app_.mainWindow(); }
    bool idle() { return !app_.model().flags.ScanRunning && form().DriveSelection->isEnabled(); }

    // F5: the seconds until the fresh scan has published.
    double freshScan() {
        const Time start = Steady::now();
        form().FormKeyUp(116, Qt::NoModifier);
        runUntil([this] { return idle(); });
        app_.wiredMainWindow()->run().waitForThreads();
        return std::chrono::duration<double>(Steady::now() - start).count();
    }

    std::int64_t folderFiles() {
        const FolderNode* node = nodeOf(*app_.model().root, fs::relative(folder_, drive_));
        return node ? node->record.FileCount.get() + node->record.SubFileCount.get() : -1;
    }

    std::optional<Change> change(bool trash) {
        CleanUpEntries& entries = app_.wiredMainWindow()->spaceEntries();
        const FolderNode* node = nodeOf(*app_.model().root, fs::relative(folder_, drive_));
        if (node == nullptr)
            return std::nullopt;
        form().DirTree->selectNode(node);
        QCoreApplication::processEvents();
        std::vector<ChosenItem> items = entries.selectedTreeItems();
        changeEnd_.reset();
        const Time chosen = Steady::now();
        if (trash)
            entries.moveToTrash(std::move(items), node);
        else
            entries.askAndDelete(std::move(items), node);
        if (!runUntil([this] { return changeEnd_.has_value() && idle(); }))
            return std::nullopt;
        const Time right = Steady::now();
        app_.wiredMainWindow()->run().waitForThreads();
        return Change{milliseconds(*changeEnd_ - chosen), milliseconds(right - *changeEnd_),
                      milliseconds(probe_.longestGap(chosen, right))};
    }

private:
    VorlentApp& app_;
    TurnProbe& probe_;
    fs::path drive_;
    fs::path folder_;
    std::optional<Time> changeEnd_;
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    std::string makeTree = VORLENT_MAKE_TREE;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (argument == "--make-tree" && i + 1 < argc) {
            makeTree = argv[++i];
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() != 2 || rounds < 1) {
        std::fprintf(stderr, "usage: cleanup_bench DRIVE FOLDER [--rounds R] [--make-tree PATH]\n");
        return 2;
    }
    const fs::path drive = bench::measuredDirectory(positional[0], "cleanup_bench");
    const fs::path folder = fs::weakly_canonical(positional[1]);
    const std::string remake = "'" + makeTree + "' '" + folder.string() +
                               "' --files 100000 --folders 10000 --seed 7 > /dev/null";
    if (!fs::exists(folder) && std::system(remake.c_str()) != 0)
        return 1;
    const fs::path dataHome = drive / ".local/share";
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setlocale(LC_ALL, "");
    int argumentCount = 1;
    char* arguments[] = {argv[0], nullptr};
    QApplication application(argumentCount, arguments);
    QApplication::setQuitOnLastWindowClosed(false);

    DriveTable drives;
    drives.add(Drive{kLetter, drive.string(), "", "", DriveKind::Fixed});
    auto boxes = std::make_unique<toolkit::RecordingMessageBoxes>();
    toolkit::RecordingMessageBoxes& answers = *boxes;
    VorlentApp app(AppParts{std::make_unique<LinuxFileSystem>(), std::move(drives),
                            std::make_unique<SystemClock>(), ValueFormat(Separators::fromLocale()),
                            std::move(boxes), [](int) {},
                            std::make_unique<LinuxDupDialogFileSystem>()});
    app.start();
    TurnProbe probe;
    if (!app.opener().drivestart->setLetter(kLetter))
        return 1;
    app.opener().Button1Click();
    Bench bench(app, probe, drive, folder);
    runUntil([&] { return bench.idle(); });

    std::vector<double> scans, trashOperation, trashRight, trashStall, deleteOperation, deleteRight,
        deleteStall;
    const std::string trashed = (dataHome / "Trash/files" / folder.filename()).string();
    const std::string info =
        (dataHome / "Trash/info" / (folder.filename().string() + ".trashinfo")).string();
    std::int64_t files = 0;
    for (int round = 0; round < rounds; ++round) {
        scans.push_back(bench.freshScan());
        files = bench.folderFiles();
        const std::optional<Change> trash = bench.change(true);
        if (!trash || !fs::exists(trashed)) {
            std::fprintf(stderr, "cleanup_bench: the folder was not moved to the Trash\n");
            return 1;
        }
        // Back where it was for the deletion.
        fs::rename(trashed, folder);
        fs::remove(info);
        scans.push_back(bench.freshScan());
        answers.queueAnswer(toolkit::Answer::Yes);
        const std::optional<Change> removal = bench.change(false);
        if (!removal || fs::exists(folder)) {
            std::fprintf(stderr, "cleanup_bench: the folder was not deleted\n");
            return 1;
        }
        if (std::system(remake.c_str()) != 0)
            return 1;
        std::printf(
            "round %d: fresh_scan_s %.3f %.3f trash_ms %.1f +%.1f stall %.1f "
            "delete_ms %.1f +%.1f stall %.1f\n",
            round + 1, scans[scans.size() - 2], scans.back(), trash->operationMs,
            trash->figuresRightMs, trash->stallMs, removal->operationMs, removal->figuresRightMs,
            removal->stallMs);
        trashOperation.push_back(trash->operationMs);
        trashRight.push_back(trash->figuresRightMs);
        trashStall.push_back(trash->stallMs);
        deleteOperation.push_back(removal->operationMs);
        deleteRight.push_back(removal->figuresRightMs);
        deleteStall.push_back(removal->stallMs);
    }
    std::printf("drive_files: %lld\n", static_cast<long long>(app.model().totals.TotalFiles.get()));
    std::printf("folder_files: %lld\n", static_cast<long long>(files));
    std::printf("fresh_scan_seconds_median: %.3f\n", median(scans));
    std::printf("trash_operation_ms_median: %.1f\n", median(trashOperation));
    std::printf("trash_figures_right_after_ms_median: %.1f\n", median(trashRight));
    std::printf("trash_longest_stall_ms_median: %.1f\n", median(trashStall));
    std::printf("delete_operation_ms_median: %.1f\n", median(deleteOperation));
    std::printf("delete_figures_right_after_ms_median: %.1f\n", median(deleteRight));
    std::printf("delete_longest_stall_ms_median: %.1f\n", median(deleteStall));
    return 0;
}
