// Makes a tree of backup snapshots for the scan benchmark: one snapshot of N files in folders of
// a thousand, and K - 1 more that hold hard links to the first one's files, name for name, as
// a snapshot tool that links unchanged files makes them. The walk meets every file K times,
// and counts its bytes once. Files are sparse (no data is written); the same arguments always
// give the same tree.
//
//   make_snapshots DIRECTORY [--files N] [--snapshots K]
//
// It prints the totals a scan must find, as "key: value" lines.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::uint64_t kFilesPerFolder = 1000;

struct Options {
    std::string directory;
    std::uint64_t files = 100'000;
    std::uint64_t snapshots = 20;
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: make_snapshots DIRECTORY [--files N] [--snapshots K]\n");
    std::exit(2);
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "make_snapshots: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::uint64_t* target = nullptr;
        if (argument == "--files") {
            target = &options.files;
        } else if (argument == "--snapshots") {
            target = &options.snapshots;
        } else if (options.directory.empty() && !argument.starts_with("--")) {
            options.directory = argument;
            continue;
        } else {
            usage();
        }
        if (i + 1 >= argc)
            usage();
        const std::string_view value = argv[++i];
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), *target);
        if (error != std::errc{} || end != value.data() + value.size() || *target == 0)
            usage();
    }
    if (options.directory.empty())
        usage();
    return options;
}

std::string snapshotName(std::uint64_t snapshot) {
    return "snapshot" + std::to_string(snapshot);
}

std::string filePath(std::uint64_t snapshot, std::uint64_t file) {
    return snapshotName(snapshot) + "/d" + std::to_string(file / kFilesPerFolder) + "/f" +
           std::to_string(file);
}

// Sizes from a byte to a few MiB, spread by a fixed multiplicative hash of the file's number.
std::int64_t sizeOf(std::uint64_t file) {
    return static_cast<std::int64_t>((file * 2654435761u) % (4u << 20)) + 1;
}

void makeFolders(int top, std::uint64_t snapshot, std::uint64_t folders) {
    if (mkdirat(top, snapshotName(snapshot).c_str(), 0755) != 0 && errno != EEXIST)
        fail(snapshotName(snapshot));
    for (std::uint64_t folder = 0; folder < folders; ++folder) {
        const std::string path = snapshotName(snapshot) + "/d" + std::to_string(folder);
        if (mkdirat(top, path.c_str(), 0755) != 0 && errno != EEXIST)
            fail(path);
    }
}

void makeSnapshot(int top, std::uint64_t snapshot, std::uint64_t files) {
    for (std::uint64_t file = 0; file < files; ++file) {
        const std::string path = filePath(snapshot, file);
        if (snapshot == 0) {
            const int fd =
                openat(top, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ftruncate(fd, sizeOf(file)) != 0)
                fail(path);
            close(fd);
        } else if (linkat(top, filePath(0, file).c_str(), top, path.c_str(), 0) != 0 &&
                   errno != EEXIST) {
            fail(path);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    if (mkdir(options.directory.c_str(), 0755) != 0 && errno != EEXIST)
        fail(options.directory);
    const int top = open(options.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0)
        fail(options.directory);

    const std::uint64_t folders = (options.files + kFilesPerFolder - 1) / kFilesPerFolder;
    for (std::uint64_t snapshot = 0; snapshot < options.snapshots; ++snapshot)
        makeFolders(top, snapshot, folders);
    makeSnapshot(top, 0, options.files);
    {
        std::vector<std::jthread> linkers;
        for (std::uint64_t snapshot = 1; snapshot < options.snapshots; ++snapshot)
            linkers.emplace_back([&, snapshot] { makeSnapshot(top, snapshot, options.files); });
    }
    close(top);

    std::int64_t bytes = 0;
    for (std::uint64_t file = 0; file < options.files; ++file)
        bytes += sizeOf(file);
    std::printf("files: %llu\n",
                static_cast<unsigned long long>(options.files * options.snapshots));
    std::printf("folders: %llu\n",
                static_cast<unsigned long long>(options.snapshots * (folders + 1)));
    std::printf("bytes: %lld\n", static_cast<long long>(bytes));
    return 0;
}
