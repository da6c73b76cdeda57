// Measures one retrieval of the duplicate files dialog on a directory: the search for every
// file of one name through the machine's file system, exactly as the dialog's retrieval thread
// runs it, then the rows' sort, and prints its figures as "key: value" lines.
//
//   dup_search_bench DIRECTORY NAME [--any-extension] [--expected N] [--threads N|auto]
//
// With --expected the search stops with the row that reaches N, as the dialog's exact-name
// retrieval does; without it the whole directory is searched, as with the box ticked.
// --any-extension searches NAME's any-extension pattern. The threads are those the dialog takes
// for the directory's volume unless told.

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bench/bench_output.h"
#include "engine/fs/linux_dup_dialog_file_system.h"
#include "engine/search/search_threads.h"
#include "engine/value_format.h"
#include "session/duplicates/dup_date_time.h"
#include "session/duplicates/dup_name_pattern.h"
#include "session/duplicates/dup_row.h"
#include "session/duplicates/dup_search.h"
#include "tests/support/forwarding_dup_dialog_file_system.h"

namespace {

using namespace vorlent;

struct Options {
    std::string directory;
    std::string name;
    bool anyExtension = false;
    std::optional<std::int64_t> expected;
    unsigned threads = 0;  // 0: as the dialog would choose
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: dup_search_bench DIRECTORY NAME [--any-extension] [--expected N] "
                 "[--threads N|auto]\n");
    std::exit(2);
}

template <typename Number>
Number numberOf(std::string_view text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        usage();
    return value;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    std::size_t positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--any-extension") {
            options.anyExtension = true;
        } else if (argument == "--expected" && i + 1 < argc) {
            options.expected = numberOf<std::int64_t>(argv[++i]);
        } else if (argument == "--threads" && i + 1 < argc) {
            const std::string_view value = argv[++i];
            options.threads = value == "auto" ? 0 : numberOf<unsigned>(value);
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

// Passes every call on, counting the folders opened and noting how many had been opened when
// the search last asked for a file's details: on one thread it does so for the files it lists
// alone.
class CountingFileSystem final : public testsupport::ForwardingDupDialogFileSystem {
public:
    using ForwardingDupDialogFileSystem::ForwardingDupDialogFileSystem;

    std::unique_ptr<SearchFolder> openSearchRoot(const std::string& folder) override {
        ++opened_;
        return testsupport::wrapSearchFolder<Folder>(inner().openSearchRoot(folder), *this);
    }

    std::int64_t opened() const { return opened_; }
    std::int64_t openedByLastDetails() const { return openedByLastDetails_; }

private:
    class Folder final : public testsupport::ForwardingSearchFolder {
    public:
        Folder(std::unique_ptr<SearchFolder> inner, CountingFileSystem& owner)
            : ForwardingSearchFolder(std::move(inner)), owner_(owner) {}
        std::optional<SearchFileDetails> details(std::string_view name) override {
            owner_.openedByLastDetails_ = owner_.opened_.load();
            return inner().details(name);
        }
        SubfolderOpening openSubfolder(std::string_view name) override {
            ++owner_.opened_;
            SubfolderOpening opening = inner().openSubfolder(name);
            opening.folder =
                testsupport::wrapSearchFolder<Folder>(std::move(opening.folder), owner_);
            return opening;
        }

    private:
        CountingFileSystem& owner_;
    };

    std::atomic<std::int64_t> opened_{0};
    std::atomic<std::int64_t> openedByLastDetails_{0};
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    const std::filesystem::path directory =
        bench::measuredDirectory(options.directory, "dup_search_bench");

    LinuxDupDialogFileSystem machine;
    CountingFileSystem fileSystem(machine);
    ValueFormat format;
    const DateTimeSeparators separators;
    const std::string searchName =
        options.anyExtension ? AnyExtensionPattern(options.name) : options.name;
    DupSearchRequest request;
    request.rootText = "c:";
    request.volumeRoot = directory.string();
    request.match = DupNameMatch::forSearch(searchName, options.anyExtension);
    request.stopCount = options.anyExtension ? std::nullopt : options.expected;
    const unsigned threads =
        options.threads != 0 ? options.threads : defaultSearchThreads(request.volumeRoot);

    const auto start = std::chrono::steady_clock::now();
    DupSearchResult result = SearchDuplicates(
        {fileSystem, format, separators}, request, [] { return false; }, threads);
    const double searchSeconds = secondsSince(start);
    const auto searchEnd = std::chrono::steady_clock::now();
    SortDuplicateRows(result.rows);
    const double sortSeconds = secondsSince(searchEnd);

    bench::printFigure("rows", static_cast<std::int64_t>(result.rows.size()));
    bench::printFigure("folders_opened", result.foldersOpened);
    if (request.stopCount && threads == 1)
        bench::printFigure("folders_opened_after_last_row",
                           fileSystem.opened() - fileSystem.openedByLastDetails());
    // On several threads folders are read ahead of the search's order, up to the stop.
    if (threads > 1)
        bench::printFigure("folders_read_ahead", fileSystem.opened() - result.foldersOpened);
    std::printf("seconds: %.3f\n", searchSeconds);
    std::printf("sort_seconds: %.3f\n", sortSeconds);
    bench::printFigure("threads", threads);
    std::printf("pattern: %s\n", searchName.c_str());
    return 0;
}
