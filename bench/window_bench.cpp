// Measures the main window through one scan of a directory, on Qt's offscreen platform unless
// another is set: the start dialog's "Begin" opens the real windows and scans the directory as
// drive x, while probes on the window thread watch from outside. Prints "key: value" lines.
//
//   window_bench DIRECTORY [--list FOLDER]
//
// A 5 ms timer on the window thread notes each of its turns, so that the longest gap between
// two turns is the longest time the thread was kept from its events. The walk's own start and
// end are the scan model's ScanStartTime and ScanFinishTime (a steady clock); the tick of the
// main window's Timer1, the status bar's texts, the folder tree's reset and the first paint of
// the tree after it are noted as the window thread sees them.
//
// After "Ready" it sorts the Duplicates page by "Count" twice, as two header clicks do, opens the
// duplicate files dialog on the name with the most files, opens the folder map on the top
// folder, with --list lists FOLDER (a path below DIRECTORY, "/" between names) on the Files
// page and sorts the listing by "Size", and last expands the whole tree with "*".

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_output.h"
#include "duplicates/dup_file_info.h"
#include "duplicates/duplicates_page.h"
#include "engine/fs/drive_table.h"
#include "engine/fs/linux_dup_dialog_file_system.h"
#include "engine/fs/linux_file_system.h"
#include "engine/scan_model.h"
#include "engine/text.h"
#include "map/folder_map.h"
#include "session/listing/size_text_order.h"
#include "tests/support/toolkit/recording_message_boxes.h"
#include "toolkit/drive_box.h"
#include "toolkit/folder_tree_model.h"
#include "toolkit/folder_tree_view.h"
#include "toolkit/report_list_view.h"
#include "ui/main_window_menus.h"
#include "ui/opener.h"
#include "ui/vorlent_app.h"
#include "ui/vorlent_form.h"

namespace {

using namespace vorlent;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
using Time = Steady::time_point;

constexpr char kLetter = 'x';
constexpr auto kProbeInterval = 5ms;
// After "Ready" the tree gets this long to be painted before the run gives up waiting.
constexpr auto kPaintGrace = 2s;
constexpr auto kRunTimeout = 30min;
constexpr int kFilesPage = 1;
constexpr int kDuplicatesPage = 3;
constexpr int kSizeColumn = 1;  // "Size" on the Files page, "Count" on the Duplicates page

// The window thread's turns at a timer of its own, as often as it gets them.
class TurnProbe {
public:
    TurnProbe() {
        turns_.reserve(1 << 20);
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kProbeInterval);
        QObject::connect(&timer_, &QTimer::timeout, [this] { turns_.push_back(Steady::now()); });
    }
    void start() {
        turns_.push_back(Steady::now());
        timer_.start();
    }
    void stop() { timer_.stop(); }
    const std::vector<Time>& turns() const { return turns_; }

private:
    QTimer timer_;
    std::vector<Time> turns_;
};

// Notes the first paint of a widget after each call of expect, and tells of it.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget& widget, std::function<void()> onPainted)
        : onPainted_(std::move(onPainted)) {
        widget.installEventFilter(this);
    }
    void expect() {
        expecting_ = true;
        paintedAt.reset();
    }
    std::optional<Time> paintedAt;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (expecting_ && event->type() == QEvent::Paint) {
            paintedAt = Steady::now();
            expecting_ = false;
            onPainted_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onPainted_;
    bool expecting_ = false;
};

double milliseconds(Steady::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

// The longest span between two consecutive times that overlaps [from, to].
Steady::duration longestGap(const std::vector<Time>& times, Time from, Time to) {
    Steady::duration longest{};
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (times[i] > from && times[i - 1] < to)
            longest = std::max(longest, times[i] - times[i - 1]);
    }
    return longest;
}

// The spans between consecutive times that both lie within [from, to], shortest first.
std::vector<double> intervalsWithin(const std::vector<Time>& times, Time from, Time to) {
    std::vector<double> spans;
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (times[i - 1] >= from && times[i] <= to)
            spans.push_back(milliseconds(times[i] - times[i - 1]));
    }
    std::sort(spans.begin(), spans.end());
    return spans;
}

double mean(const std::vector<double>& values) {
    if (values.empty())
        return 0;
    double sum = 0;
    for (double value : values)
        sum += value;
    return sum / static_cast<double>(values.size());
}

double median(const std::vector<double>& sorted) {
    if (sorted.empty())
        return 0;
    const std::size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string oneMinute;
    file >> oneMinute;
    return oneMinute.empty() ? "-" : oneMinute;
}

void printMilliseconds(const char* key, double value) {
    std::printf("%s: %.1f\n", key, value);
}

void printSince(const char* key, Time from, const std::optional<Time>& at) {
    if (at) {
        printMilliseconds(key, milliseconds(*at - from));
    } else {
        std::printf("%s: none\n", key);
    }
}

// The tree's node for a path below the top folder, nullptr when the tree has none.
const FolderNode* nodeAt(const FolderNode& top, const std::string& path) {
    const FolderNode* node = &top;
    std::size_t start = 0;
    while (node != nullptr && start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(start, end - start);
        const FolderNode* found = nullptr;
        for (const auto& child : node->children) {
            if (toLowerAscii(child->record.FolderName) == name)
                found = child.get();
        }
        node = found;
        start = end + 1;
    }
    return node;
}

// Runs the message loop until the condition holds or the time is up; whether it holds. The
// turn probe's timer wakes the loop at least every 5 ms.
bool runUntil(const std::function<bool()>& condition, Steady::duration limit) {
    const Time until = Steady::now() + limit;
    while (!condition() && Steady::now() < until)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return condition();
}

std::string keyOf(const char* key, const char* part) {
    return std::string(key) + part;
}

// A header click on the list's size or count column, as the list's header reports it; a long
// list is sorted on a thread of its own while the window thread goes on. Prints the time until
// the rows stand in their new order, the time until the list has been painted after it and the
// longest time the window thread gave its timer no turn meanwhile.
void measureSort(toolkit::ReportListView& list, const TurnProbe& probe, const char* key) {
    bool painted = false;
    std::optional<Time> sortedAt;
    PaintWatch paint(*list.viewport(), [&painted] { painted = true; });
    const QMetaObject::Connection sorted =
        QObject::connect(&list, &toolkit::ReportListView::rowsSorted, [&] {
            sortedAt = Steady::now();
            paint.expect();
        });
    runUntil([] { return false; }, 50ms);  // the list shown and settled first
    const Time clicked = Steady::now();
    emit list.header()->sectionClicked(kSizeColumn);
    runUntil([&] { return sortedAt.has_value() && painted; }, kRunTimeout);
    QObject::disconnect(sorted);
    printSince(keyOf(key, "_ms").c_str(), clicked, sortedAt);
    printSince(keyOf(key, "_painted_ms").c_str(), clicked, paint.paintedAt);
    printMilliseconds(
        keyOf(key, "_max_gui_stall_ms").c_str(),
        milliseconds(longestGap(probe.turns(), clicked, Steady::now()) - kProbeInterval));
}

// The row of the list whose count is highest, -1 for an empty list.
int rowWithHighestCount(const toolkit::ReportListView& list, const std::string& thousands) {
    int best = -1;
    std::int64_t highest = 0;
    for (int row = 0; row < list.rowCount(); ++row) {
        const std::optional<std::int64_t> count =
            ReadCountText(list.rowTexts(row).subItem(0), thousands);
        if (count && (best < 0 || *count > highest)) {
            best = row;
            highest = *count;
        }
    }
    return best;
}

// A double-click on the Duplicates page's row of the name with the most files: the dialog's
// search runs on a thread of its own; its rows arrive sorted in one insertion, then "Ready".
void measureDuplicateDialog(VorlentApp& app, TVorlentForm& form, const TurnProbe& probe,
                            const std::string& thousands) {
    const int row = rowWithHighestCount(*form.duplist, thousands);
    if (row < 0)
        return;
    TDupFileInfo& dialog = app.dupFileInfo();
    bool searching = false;
    std::optional<Time> readyAt;
    const QMetaObject::Connection status =
        QObject::connect(dialog.Status1, &QStatusBar::messageChanged, [&](const QString& text) {
            if (text == QLatin1String("Ready")) {
                if (searching)
                    readyAt = Steady::now();
            } else {
                searching = true;
            }
        });
    form.duplist->setRowSelected(row, true);
    std::printf("dup_dialog_name: %s\n",
                std::string(form.duplist->rowTexts(row).caption()).c_str());
    const Time opened = Steady::now();
    form.TabSheet4->duplistDblClick();
    runUntil([&] { return readyAt.has_value(); }, kRunTimeout);
    QObject::disconnect(status);
    std::printf("dup_dialog_rows: %d\n", dialog.filelist->rowCount());
    printSince("dup_dialog_ready_ms", opened, readyAt);
    printMilliseconds(
        "dup_dialog_max_gui_stall_ms",
        milliseconds(longestGap(probe.turns(), opened, Steady::now()) - kProbeInterval));
    dialog.hide();
}

// "Show map" on the top folder: the map laid out and painted.
void measureMap(VorlentApp& app, const FolderNode& top, const TurnProbe& probe) {
    const Time opened = Steady::now();
    app.wiredMainWindow()->menus().showMap(&top);
    TFolderMap* map = app.wiredMainWindow()->menus().folderMap();
    bool painted = false;
    PaintWatch paint(*map->Canvas, [&painted] { painted = true; });
    paint.expect();
    runUntil([&painted] { return painted; }, kRunTimeout);
    printSince("map_open_ms", opened, paint.paintedAt);
    printMilliseconds(
        "map_max_gui_stall_ms",
        milliseconds(longestGap(probe.turns(), opened, Steady::now()) - kProbeInterval));
    map->hide();
}

// "*" on the tree's top folder: every folder with subfolders expanded, a slice at a time.
void measureExpandAll(TVorlentForm& form, const TurnProbe& probe) {
    toolkit::FolderTreeView& tree = *form.DirTree;
    tree.selectNode(tree.folderModel().nodeAt(tree.folderModel().index(0, 0)));
    runUntil([] { return false; }, 50ms);
    const Time pressed = Steady::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
    QCoreApplication::sendEvent(&tree, &press);
    runUntil([&tree] { return !tree.isExpanding(); }, kRunTimeout);
    const Time expanded = Steady::now();
    printMilliseconds("expand_all_ms", milliseconds(expanded - pressed));
    printMilliseconds(
        "expand_all_max_gui_stall_ms",
        milliseconds(longestGap(probe.turns(), pressed, Steady::now()) - kProbeInterval));
}

}  // namespace

int main(int argc, char** argv) {
    std::string listedFolder;
    if (argc == 4 && std::string_view(argv[2]) == "--list") {
        listedFolder = argv[3];
    } else if (argc != 2) {
        std::fprintf(stderr, "usage: window_bench DIRECTORY [--list FOLDER]\n");
        return 2;
    }
    const std::filesystem::path directory = bench::measuredDirectory(argv[1], "window_bench");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // As the program entry does: the regional separators, no command line for the toolkit.
    std::setlocale(LC_ALL, "");
    int argumentCount = 1;
    char* arguments[] = {argv[0], nullptr};
    QApplication application(argumentCount, arguments);
    QApplication::setQuitOnLastWindowClosed(false);

    DriveTable drives;
    drives.add(Drive{kLetter, directory.string(), "", "", DriveKind::Fixed});
    auto boxes = std::make_unique<toolkit::RecordingMessageBoxes>();
    const toolkit::RecordingMessageBoxes& shownBoxes = *boxes;
    VorlentApp app(AppParts{std::make_unique<LinuxFileSystem>(), std::move(drives),
                            std::make_unique<SystemClock>(), ValueFormat(Separators::fromLocale()),
                            std::move(boxes), [](int) {},
                            std::make_unique<LinuxDupDialogFileSystem>()});
    app.start();
    const std::string loadBefore = loadAverage();

    TurnProbe probe;
    probe.start();

    // "Begin" on drive x; it returns once the scan thread has started. Everything that thread
    // hands to the window is queued, so the watches below miss none of it.
    if (!app.opener().drivestart->setLetter(kLetter)) {
        std::fprintf(stderr, "window_bench: the start dialog offers no drive %c\n", kLetter);
        return 1;
    }
    app.opener().Button1Click();
    TVorlentForm& form = *app.mainWindow();

    std::vector<Time> ticks;
    QObject::connect(form.Timer1, &QTimer::timeout, [&ticks] { ticks.push_back(Steady::now()); });

    QEventLoop loop;
    bool scanning = false;
    std::optional<Time> readyAt;
    // Once "Ready" is there, the tree's first paint after its reset ends the run.
    PaintWatch treePaint(*form.DirTree->viewport(), [&] {
        if (readyAt)
            loop.quit();
    });
    std::optional<Time> treeResetAt;
    std::optional<Time> duplicateRowsAt;
    QObject::connect(&form, &TVorlentForm::statusChanged, [&](const QString& text) {
        if (text == QLatin1String("Scanning drive...")) {
            scanning = true;
        } else if (scanning && !readyAt && text == QLatin1String("Ready")) {
            readyAt = Steady::now();
            // The tree was reset before "Ready"; its paint may already have happened.
            if (treePaint.paintedAt) {
                loop.quit();
            } else {
                QTimer::singleShot(kPaintGrace, &loop, &QEventLoop::quit);
            }
        }
    });
    QObject::connect(&form.DirTree->folderModel(), &QAbstractItemModel::modelReset, [&] {
        if (scanning && !readyAt) {
            treeResetAt = Steady::now();
            treePaint.expect();
        }
    });
    QObject::connect(form.duplist->model(), &QAbstractItemModel::rowsInserted, [&] {
        if (scanning && !readyAt)
            duplicateRowsAt = Steady::now();
    });
    QTimer::singleShot(kRunTimeout, &loop, &QEventLoop::quit);
    loop.exec();
    probe.stop();

    if (!readyAt) {
        std::fprintf(stderr, "window_bench: no \"Ready\" within the time allowed\n");
        return 1;
    }
    // The scan thread's last steps after "Ready" hand nothing back for it to wait on.
    app.wiredMainWindow()->run().waitForThreads();
    QCoreApplication::processEvents();

    const ScanTotals& totals = app.model().totals;
    const Time walkStart = totals.ScanStartTime.load();
    const Time walkEnd = totals.ScanFinishTime.load();
    const std::optional<Time> shownAt =
        treePaint.paintedAt ? std::optional<Time>(std::max(*readyAt, *treePaint.paintedAt))
                            : std::nullopt;
    const std::vector<double> tickSpans = intervalsWithin(ticks, walkStart, walkEnd);

    std::printf("files: %lld\n", static_cast<long long>(totals.TotalFiles.get()));
    std::printf("folders: %lld\n", static_cast<long long>(totals.TotalFolders.get()));
    std::printf("duplicate_rows: %d\n", form.duplist->rowCount());
    std::printf("tree_root: %s\n",
                form.DirTree->folderModel().index(0, 0).data().toString().toUtf8().constData());
    std::printf("walk_seconds: %.3f\n", std::chrono::duration<double>(walkEnd - walkStart).count());
    printSince("publish_ms", walkEnd, shownAt);
    printSince("duplicate_rows_shown_ms", walkEnd, duplicateRowsAt);
    printSince("tree_reset_ms", walkEnd, treeResetAt);
    printSince("ready_status_ms", walkEnd, readyAt);
    printSince("tree_painted_ms", walkEnd, treePaint.paintedAt);
    printMilliseconds("max_gui_stall_ms",
                      milliseconds(longestGap(probe.turns(), walkStart, walkEnd) - kProbeInterval));
    printMilliseconds("publish_max_gui_stall_ms",
                      milliseconds(longestGap(probe.turns(), walkEnd, *readyAt) - kProbeInterval));
    std::printf("tick_count: %zu\n", tickSpans.empty() ? 0 : tickSpans.size() + 1);
    printMilliseconds("tick_interval_ms_mean", mean(tickSpans));
    printMilliseconds("tick_interval_ms_median", median(tickSpans));
    printMilliseconds("tick_interval_ms_min", tickSpans.empty() ? 0 : tickSpans.front());
    printMilliseconds("tick_interval_ms_max", tickSpans.empty() ? 0 : tickSpans.back());

    // The Duplicates page sorted by "Count": largest first, then smallest first.
    form.Pagelister->setCurrentIndex(kDuplicatesPage);
    probe.start();
    const Time sortsStart = Steady::now();
    measureSort(*form.duplist, probe, "count_sort");
    measureSort(*form.duplist, probe, "count_sort_again");
    printMilliseconds(
        "count_sorts_max_gui_stall_ms",
        milliseconds(longestGap(probe.turns(), sortsStart, Steady::now()) - kProbeInterval));
    const std::string thousands = Separators::fromLocale().thousands;
    measureDuplicateDialog(app, form, probe, thousands);
    measureMap(app, *app.model().root, probe);

    if (!listedFolder.empty()) {
        const FolderNode* folder = nodeAt(*app.model().root, listedFolder);
        if (folder == nullptr) {
            std::fprintf(stderr, "window_bench: the tree shows no folder %s\n",
                         listedFolder.c_str());
            return 1;
        }
        bool listing = false;
        std::optional<Time> listedAt;
        QObject::connect(&form, &TVorlentForm::statusChanged, [&](const QString& text) {
            if (text == QLatin1String("Scanning files...")) {
                listing = true;
            } else if (listing && !listedAt && text == QLatin1String("Ready")) {
                listedAt = Steady::now();
            }
        });
        form.DirTree->selectNode(folder);
        const Time chosen = Steady::now();
        form.Pagelister->setCurrentIndex(kFilesPage);
        if (!runUntil([&listedAt] { return listedAt.has_value(); }, kRunTimeout)) {
            std::fprintf(stderr, "window_bench: the listing never read \"Ready\"\n");
            return 1;
        }
        std::printf("listed_files: %d\n", form.filelist->rowCount());
        printSince("listing_ready_ms", chosen, listedAt);
        printMilliseconds(
            "listing_max_gui_stall_ms",
            milliseconds(longestGap(probe.turns(), chosen, *listedAt) - kProbeInterval));
        measureSort(*form.filelist, probe, "size_sort");
    }
    measureExpandAll(form, probe);
    probe.stop();

    std::printf("message_boxes: %zu\n", shownBoxes.boxes().size());
    std::printf("load_average: %s %s\n", loadBefore.c_str(), loadAverage().c_str());
    return 0;
}
