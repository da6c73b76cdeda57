// Makes a chain of folders nested many levels deep for the scan benchmark: DIRECTORY/d/d/...,
// each folder holding one empty file "f" and, but for the deepest, the next folder "d"; with
// --leaves, each also holds a folder "leaf" with one empty file "g", which a walk on several
// threads hands to other threads. A walk of it keeps one listing open per level, so it runs far
// past any descriptor limit; the folders are made relative to their parent's descriptor, since
// the chain's path outgrows the system's path limit.
//
//   make_chain DIRECTORY [--levels N] [--leaves]
//
// N is 50,000 by default. It prints the files and folders that a scan must find, as
// "key: value" lines.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "make_chain: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: make_chain DIRECTORY [--levels N] [--leaves]\n");
    std::exit(2);
}

struct Options {
    std::string directory;
    std::uint64_t levels = 50'000;
    bool leaves = false;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--levels" && i + 1 < argc) {
            const std::string_view value = argv[++i];
            auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), options.levels);
            if (error != std::errc{} || end != value.data() + value.size())
                usage();
        } else if (argument == "--leaves") {
            options.leaves = true;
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

void makeFile(int folder, const char* name) {
    const int fd = openat(folder, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        fail(std::string("create ") + name);
    close(fd);
}

void makeLeaf(int folder) {
    if (mkdirat(folder, "leaf", 0755) != 0 && errno != EEXIST)
        fail("mkdir leaf");
    const int leaf = openat(folder, "leaf", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (leaf < 0)
        fail("open leaf");
    makeFile(leaf, "g");
    close(leaf);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    if (mkdir(options.directory.c_str(), 0755) != 0 && errno != EEXIST)
        fail(options.directory);
    int folder = open(options.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        fail(options.directory);
    for (std::uint64_t level = 1; level <= options.levels; ++level) {
        if (mkdirat(folder, "d", 0755) != 0 && errno != EEXIST)
            fail("mkdir at level " + std::to_string(level));
        const int next = openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (next < 0)
            fail("open at level " + std::to_string(level));
        close(folder);
        folder = next;
        makeFile(folder, "f");
        if (options.leaves)
            makeLeaf(folder);
    }
    close(folder);
    const std::uint64_t perLevel = options.leaves ? 2 : 1;
    std::printf("files: %llu\nfolders: %llu\nbytes: 0\n",
                static_cast<unsigned long long>(options.levels * perLevel),
                static_cast<unsigned long long>(options.levels * perLevel));
    return 0;
}
