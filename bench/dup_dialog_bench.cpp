// Measures one retrieval of the real duplicate files dialog on the offscreen platform (unless
// QT_QPA_PLATFORM names another): how long after the search's end its rows stand in the list
// and the status bar reads "Ready". Prints "key: value" lines.
//
//   QT_QPA_PLATFORM=offscreen dup_dialog_bench DIRECTORY NAME [--any-extension] [--expected N]
//
// The dialog is opened for NAME with the count N (without --expected, a count no drive
// reaches, so the whole directory is searched); with --any-extension the box is then ticked
// and that second retrieval is the one measured. The search's end is the moment its last
// folder has been read to its end.

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QStatusBar>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "bench/bench_output.h"
#include "duplicates/dup_file_info.h"
#include "engine/fs/drive_table.h"
#include "engine/fs/linux_dup_dialog_file_system.h"
#include "engine/value_format.h"
#include "tests/support/forwarding_dup_dialog_file_system.h"
#include "toolkit/message_boxes.h"
#include "toolkit/report_list_view.h"

namespace {

using namespace vorlent;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string directory;
    std::string name;
    bool anyExtension = false;
    std::int32_t expected = std::numeric_limits<std::int32_t>::max();
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: dup_dialog_bench DIRECTORY NAME [--any-extension] [--expected N]\n");
    std::exit(2);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    std::size_t positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--any-extension") {
            options.anyExtension = true;
        } else if (argument == "--expected" && i + 1 < argc) {
            const std::string_view value = argv[++i];
            auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), options.expected);
            if (error != std::errc{} || end != value.data() + value.size())
                usage();
        } else if (!argument.starts_with("--") && positional < 2) {
            (positional++ == 0 ? options.directory : options.name) = argument;
        } else {
            usage();
        }
    }
    if (positional != 2)
        usage();
    return options;
}

// Passes every call on; notes when a folder was last read to its end and counts the folders
// opened.
class TimedFileSystem final : public testsupport::ForwardingDupDialogFileSystem {
public:
    using ForwardingDupDialogFileSystem::ForwardingDupDialogFileSystem;

    std::unique_ptr<SearchFolder> openSearchRoot(const std::string& folder) override {
        ++opened;
        return testsupport::wrapSearchFolder<Folder>(inner().openSearchRoot(folder), *this);
    }

    std::atomic<std::int64_t> opened{0};
    std::atomic<Clock::rep> lastReadEnd{0};

private:
    class Folder final : public testsupport::ForwardingSearchFolder {
    public:
        Folder(std::unique_ptr<SearchFolder> inner, TimedFileSystem& owner)
            : ForwardingSearchFolder(std::move(inner)), owner_(owner) {}
        bool next(SearchEntry& entry) override {
            if (inner().next(entry))
                return true;
            const Clock::rep now = Clock::now().time_since_epoch().count();
            Clock::rep seen = owner_.lastReadEnd.load();
            while (seen < now && !owner_.lastReadEnd.compare_exchange_weak(seen, now)) {
            }
            return false;
        }
        SubfolderOpening openSubfolder(std::string_view name) override {
            ++owner_.opened;
            SubfolderOpening opening = inner().openSubfolder(name);
            opening.folder =
                testsupport::wrapSearchFolder<Folder>(std::move(opening.folder), owner_);
            return opening;
        }

    private:
        TimedFileSystem& owner_;
    };
};

// No deletion is made, so no box is ever shown.
class NoMessageBoxes final : public toolkit::MessageBoxes {
public:
    toolkit::Answer askYesNo(QWidget*, const QString&, const QString&, toolkit::Answer) override {
        return toolkit::Answer::No;
    }
    void showErrorBox(const QString&) override {}
    void showPlainMessage(const QString&) override {}
};

double millisecondsBetween(Clock::rep from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - Clock::time_point(Clock::duration(from)))
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    const std::filesystem::path directory =
        bench::measuredDirectory(options.directory, "dup_dialog_bench");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argumentCount = 1;
    char* arguments[] = {argv[0], nullptr};
    QApplication application(argumentCount, arguments);

    DriveTable drives;
    Drive drive;
    drive.letter = 'c';
    drive.mountPoint = directory.string();
    drives.add(drive);
    LinuxDupDialogFileSystem machine;
    TimedFileSystem fileSystem(machine);
    ValueFormat format;
    NoMessageBoxes boxes;
    TDupFileInfo dialog({fileSystem, drives, format, DateTimeSeparators{}, boxes});

    const auto ready = [&dialog] {
        return !dialog.files().isRetrieving() &&
               dialog.Status1->currentMessage() == QStringLiteral("Ready");
    };
    const auto waitUntilReady = [&ready] {
        while (!ready())
            QApplication::processEvents(QEventLoop::AllEvents, 1);
    };

    dialog.ShowDuplicates("c:", options.name, options.expected);
    Clock::time_point start = Clock::now();
    if (options.anyExtension) {
        waitUntilReady();
        fileSystem.opened = 0;
        fileSystem.lastReadEnd = 0;
        start = Clock::now();
        dialog.CheckBox1->click();
    }
    Clock::time_point rowsShown{};
    QObject::connect(&dialog.filelist->listModel(), &QAbstractItemModel::rowsInserted,
                     [&rowsShown] { rowsShown = Clock::now(); });
    waitUntilReady();
    const Clock::time_point readyShown = Clock::now();

    const Clock::rep searchEnd = fileSystem.lastReadEnd.load();
    std::printf("rows: %d\n", dialog.filelist->rowCount());
    std::printf("folders_opened: %lld\n", static_cast<long long>(fileSystem.opened.load()));
    std::printf("search_seconds: %.3f\n",
                millisecondsBetween(start.time_since_epoch().count(),
                                    Clock::time_point(Clock::duration(searchEnd))) /
                    1000.0);
    std::printf("rows_shown_ms: %.1f\n",
                rowsShown == Clock::time_point{} ? 0.0 : millisecondsBetween(searchEnd, rowsShown));
    std::printf("ready_ms: %.1f\n", millisecondsBetween(searchEnd, readyShown));
    return 0;
}
