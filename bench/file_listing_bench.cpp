// Measures the listing of one folder's files and a Size sort of its rows: a folder of many
// files (100,000 by default, sparse, so they take no space) is made in a fresh folder under
// /tmp, listed with the real listing thread into a view that collects the rows, and the rows
// are then sorted both ways as the file list sorts them. Prints "key: value" lines; the goals
// are a listing within 1 s and a sort under 200 ms.
//
//   file_listing_bench [--files N] [--runs N] [--in DIRECTORY]

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fs/drive_table.h"
#include "engine/fs/linux_file_system.h"
#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "engine/walk/scan_drive.h"
#include "session/listing/folder_file_listing.h"
#include "session/listing/size_text_order.h"

namespace {

using namespace vorlent;
using Clock = std::chrono::steady_clock;

struct Options {
    int files = 100000;
    int runs = 3;
    std::string parent = "/tmp";
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: file_listing_bench [--files N] [--runs N] [--in DIRECTORY]\n");
    std::exit(2);
}

int parseCount(std::string_view value) {
    int count = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
    if (error != std::errc{} || end != value.data() + value.size() || count <= 0)
        usage();
    return count;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (i + 1 >= argc)
            usage();
        if (argument == "--files") {
            options.files = parseCount(argv[++i]);
        } else if (argument == "--runs") {
            options.runs = parseCount(argv[++i]);
        } else if (argument == "--in") {
            options.parent = argv[++i];
        } else {
            usage();
        }
    }
    return options;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A fresh folder with the files, removed again when the benchmark ends.
class FileFolder {
public:
    FileFolder(const std::string& parent, int files) {
        std::string pattern = parent + "/vorlent-listing-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        root_ = pattern;
        const std::string folder = root_ + "/files";
        std::filesystem::create_directory(folder);
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < files; ++i) {
            const std::string name = "file-" + std::to_string(i) + ".dat";
            const int file = openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            // Sizes from 0 to 50 MB, many of them shared, so that ties by name occur too.
            const auto size = static_cast<off_t>((std::uint64_t{2654435761} * i) % 50000000 /
                                                 (i % 3 == 0 ? 1000 : 1));
            if (file < 0 || ftruncate(file, size) != 0) {
                std::perror("making the files");
                std::exit(1);
            }
            close(file);
        }
        close(fd);
    }
    ~FileFolder() { std::filesystem::remove_all(root_); }

    const std::string& root() const { return root_; }

private:
    std::string root_;
};

// Takes each batch as the window would, at once, and notes when "Ready" arrives.
class CollectingView final : public FileListView {
public:
    void setStatus(ListingNumber, const std::string& text) override {
        if (text == "Ready") {
            std::lock_guard lock(mutex_);
            readyAt_ = Clock::now();
        }
    }
    void setPagelisterEnabled(ListingNumber, bool) override {}
    void clearFileList() override {
        std::lock_guard lock(mutex_);
        rows_.clear();
        batches_ = 0;
    }
    void addFileRows(ListingNumber, std::vector<FileRow> rows) override {
        std::lock_guard lock(mutex_);
        rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                     std::make_move_iterator(rows.end()));
        ++batches_;
    }

    std::vector<FileRow> takeRows() {
        std::lock_guard lock(mutex_);
        return std::move(rows_);
    }
    int batches() const {
        std::lock_guard lock(mutex_);
        return batches_;
    }
    Clock::time_point readyAt() const {
        std::lock_guard lock(mutex_);
        return readyAt_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<FileRow> rows_;
    int batches_ = 0;
    Clock::time_point readyAt_{};
};

double sortRows(std::vector<FileRow> rows, int direction, const std::string& thousands) {
    const Clock::time_point start = Clock::now();
    std::stable_sort(rows.begin(), rows.end(), [&](const FileRow& a, const FileRow& b) {
        return CompareSizeText({a.name, a.sizeText}, {b.name, b.sizeText}, direction, thousands) <
               0;
    });
    return millisecondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    const Clock::time_point makingStart = Clock::now();
    const FileFolder folder(options.parent, options.files);
    std::printf("files: %d\n", options.files);
    std::printf("make_ms: %.0f\n", millisecondsSince(makingStart));

    DriveTable drives;
    drives.add(Drive{'c', folder.root(), "", "", DriveKind::Fixed});
    const ScanDrive drive = resolveScanDrive('C', drives);
    LinuxFileSystem fileSystem;
    const ValueFormat format;
    ScanModel model;
    model.root = std::make_unique<FolderNode>();
    model.root->record.FolderName = "C:\\";
    auto filesNode = std::make_unique<FolderNode>();
    filesNode->record.FolderName = "files";
    const FolderNode& files = model.root->addChild(std::move(filesNode));

    std::vector<FileRow> rows;
    for (int run = 1; run <= options.runs; ++run) {
        CollectingView view;
        FolderFileListing listing(model, fileSystem, view, format);
        model.ListedNode = nullptr;
        const Clock::time_point start = Clock::now();
        listing.listSelectedFolder(&files, drive);
        listing.waitForListing();
        const double ready =
            std::chrono::duration<double, std::milli>(view.readyAt() - start).count();
        rows = view.takeRows();
        std::printf("listing_run_%d_ms: %.1f\n", run, ready);
        std::printf("listing_run_%d_rows: %zu\n", run, rows.size());
        std::printf("listing_run_%d_batches: %d\n", run, view.batches());
    }

    const std::string& thousands = format.separators().thousands;
    std::printf("sort_largest_first_ms: %.1f\n", sortRows(rows, 1, thousands));
    std::printf("sort_smallest_first_ms: %.1f\n", sortRows(rows, -1, thousands));
    return rows.size() == static_cast<std::size_t>(options.files) ? 0 : 1;
}
