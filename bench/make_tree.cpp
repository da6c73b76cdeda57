// Makes a deterministic directory tree for the scan benchmark: the same arguments always give
// the same folders, names, sizes and links. Files are sparse (no data is written), so a tree
// of a million files takes little disk space and little time.
//
//   make_tree DIRECTORY [--files N] [--folders M] [--seed S] [--threads T] [--numbers K]
//
// The tree holds N non-folder entries (regular files, hard links, symbolic links, fifos) in M
// folders below DIRECTORY: a random recursive tree of folders, one folder of many files, a
// chain of folders hundreds of levels deep, a chain whose path is longer than the system's
// path limit, names repeated across folders in varied letter case, long names, names with
// a backslash, a newline or invalid UTF-8, and links that point at parent folders. It prints
// the totals that a scan which counts hard links once must find, as "key: value" lines.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// splitmix64: small, fast, and the same sequence on every platform and compiler.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, bound).
    std::uint64_t below(std::uint64_t bound) { return bound == 0 ? 0 : next() % bound; }
    // True with a chance of perMille / 1000.
    bool chance(unsigned perMille) { return below(1000) < perMille; }

private:
    std::uint64_t state_;
};

enum class Kind : std::uint8_t { Regular, HardLink, SymbolicLink, Fifo };

struct Folder {
    std::uint32_t parent = 0;
    std::string name;
    std::vector<std::uint32_t> subfolders;
    std::vector<std::uint32_t> files;
    std::size_t pathLength = 0;  // bytes of its path below the tree's top
};

struct File {
    std::uint32_t folder = 0;
    Kind kind = Kind::Regular;
    std::string name;
    std::int64_t size = 0;     // regular files
    std::uint32_t target = 0;  // hard links: the regular file linked to
    std::string linkText;      // symbolic links
};

struct Options {
    std::string directory;
    std::uint64_t files = 1'000'000;
    std::uint64_t folders = 100'000;
    std::uint64_t seed = 1;
    // Numbered names ("IMG_123.png") take their number below this; a smaller range repeats
    // more of them across folders, and so gives more duplicate names.
    std::uint64_t numbers = 100'000;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
};

constexpr std::array<std::string_view, 26> kStems = {
    "index",   "readme", "main",      "config",   "utils",    "test", "setup",
    "license", "notes",  "data",      "image",    "icon",     "logo", "style",
    "script",  "app",    "module",    "__init__", "makefile", "todo", "report",
    "summary", "backup", "changelog", "thumbs",   "desktop"};
constexpr std::array<std::string_view, 16> kExtensions = {
    "txt", "md",  "html", "py",  "c",  "h",   "json", "xml",
    "yml", "png", "jpg",  "css", "js", "log", "cfg",  "ini"};
constexpr std::array<std::string_view, 10> kNumberedPrefixes = {
    "IMG_", "DSC", "photo_", "scan", "track", "page", "frame", "file", "doc", "chunk"};
constexpr std::array<std::string_view, 12> kFolderWords = {"src",      "lib",   "docs",  "photos",
                                                           "music",    "build", "cache", "old",
                                                           "projects", "home",  "share", "tmp"};
constexpr std::array<std::string_view, 8> kOddNames = {
    "back\\slash", "line\nbreak", "caf\xC3\xA9", "bad\xFF\xFEutf8",
    "  spaces  ",  "tab\tname",   "-dash",       "Mixed\\Case\\SLASH"};
constexpr std::string_view kNameBytes = "abcdefghijklmnopqrstuvwxyz0123456789_-";

std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
    return text;
}

// A common name in one of several letter cases: most lower case, some capitalised, some
// upper case, so that the duplicate index meets "Readme.TXT" and "readme.txt" alike.
std::string commonName(Random& random) {
    std::string stem(kStems[random.below(kStems.size())]);
    std::string extension(kExtensions[random.below(kExtensions.size())]);
    switch (random.below(8)) {
        case 0:
            stem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(stem[0])));
            break;
        case 1:
            stem = upperAscii(stem);
            break;
        case 2:
            stem = upperAscii(stem);
            extension = upperAscii(extension);
            break;
        default:
            break;
    }
    return stem + "." + extension;
}

std::string randomRun(Random& random, std::size_t length) {
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(kNameBytes[random.below(kNameBytes.size())]);
    return text;
}

std::string fileName(Random& random, std::uint64_t numbers) {
    const std::uint64_t pick = random.below(1000);
    if (pick < 250)
        return commonName(random);
    if (pick < 700) {
        return std::string(kNumberedPrefixes[random.below(kNumberedPrefixes.size())]) +
               std::to_string(random.below(numbers)) + "." +
               std::string(kExtensions[random.below(5) + 9]);
    }
    if (pick < 998) {
        std::string name = randomRun(random, 6 + random.below(19));
        if (random.chance(700))
            name += "." + std::string(kExtensions[random.below(kExtensions.size())]);
        return name;
    }
    if (pick < 999)
        return randomRun(random, 200 + random.below(50));  // long names
    return std::string(kOddNames[random.below(kOddNames.size())]);
}

std::string folderName(Random& random) {
    const std::uint64_t pick = random.below(10);
    if (pick < 5)
        return std::string(kFolderWords[random.below(kFolderWords.size())]);
    if (pick < 6)
        return upperAscii(std::string(kFolderWords[random.below(kFolderWords.size())]));
    if (pick < 9)
        return randomRun(random, 3 + random.below(12));
    return "dir" + std::to_string(random.below(1000));
}

// Sizes: some empty, most between a byte and a few MiB, a few of many GiB (sparse, so they
// cost no disk space), spread evenly on a logarithmic scale.
std::int64_t fileSize(Random& random) {
    const std::uint64_t pick = random.below(100);
    if (pick < 8)
        return 0;
    const int maxBits = pick < 98 ? 22 : 36;
    const int bits = static_cast<int>(random.below(static_cast<std::uint64_t>(maxBits))) + 1;
    const std::uint64_t low = 1ULL << (bits - 1);
    return static_cast<std::int64_t>(low + random.below(low));
}

class Plan {
public:
    explicit Plan(const Options& options) : random_(options.seed), numbers_(options.numbers) {
        makeFolders(options.folders);
        makeFiles(options.files);
        makeUnique();
    }

    std::vector<Folder> folders;
    std::vector<File> files;

private:
    std::uint32_t addFolder(std::uint32_t parent, std::string name) {
        const auto index = static_cast<std::uint32_t>(folders.size());
        const std::size_t pathLength =
            index == 0 ? 0 : folders[parent].pathLength + name.size() + 1;
        folders.push_back(Folder{parent, std::move(name), {}, {}, pathLength});
        if (index != 0)
            folders[parent].subfolders.push_back(index);
        return index;
    }

    // Hard links are made by path, so they stay in folders well within the path limit.
    bool linkable(std::uint32_t folder) const { return folders[folder].pathLength < 3000; }

    void makeFolders(std::uint64_t count) {
        addFolder(0, "");  // the tree's top, the directory given
        // A chain hundreds of levels deep and one whose path passes 4096 bytes: 30 names of
        // 200 bytes each.
        const std::uint64_t deepLevels = std::min<std::uint64_t>(count / 4, 600);
        const std::uint64_t longLevels = std::min<std::uint64_t>(count / 8, 30);
        std::uint32_t chain = addFolder(0, "deep");
        for (std::uint64_t level = 1; level < deepLevels; ++level) {
            chain = addFolder(chain, "level" + std::to_string(level % 10));
        }
        chain = addFolder(0, "long");
        for (std::uint64_t level = 1; level < longLevels; ++level) {
            chain = addFolder(chain, std::string(200, static_cast<char>('a' + level % 26)));
        }
        // The rest: a random recursive tree; now and then a parent among the first folders,
        // which gives a few folders with very many subfolders.
        const std::size_t firstRegular = folders.size();
        while (folders.size() < count + 1) {
            std::uint32_t parent = 0;
            const std::size_t regular = folders.size() - firstRegular;
            if (regular > 0 && !random_.chance(50)) {
                parent = static_cast<std::uint32_t>(firstRegular + random_.below(regular));
            } else if (regular > 0) {
                parent = static_cast<std::uint32_t>(
                    firstRegular + random_.below(std::min<std::size_t>(regular, 20)));
            }
            addFolder(parent, folderName(random_));
        }
    }

    void makeFiles(std::uint64_t count) {
        const std::size_t folderCount = folders.size();
        // One folder holds 5% of the files, the rest spread over every folder.
        const auto wide = static_cast<std::uint32_t>(folderCount > 2 ? folderCount / 2 : 0);
        std::vector<std::uint32_t> regular;  // earlier regular files, for hard links
        for (std::uint64_t i = 0; i < count; ++i) {
            File file;
            file.folder =
                random_.chance(50) ? wide : static_cast<std::uint32_t>(random_.below(folderCount));
            file.name = fileName(random_, numbers_);
            const std::uint64_t pick = random_.below(1000);
            if (pick < 10 && !regular.empty() && linkable(file.folder)) {
                file.kind = Kind::HardLink;
                file.target = regular[random_.below(regular.size())];
            } else if (pick < 12) {
                file.kind = Kind::SymbolicLink;
                static constexpr std::array<std::string_view, 4> kTargets = {"..", ".", "/",
                                                                             "../../missing"};
                file.linkText = std::string(kTargets[random_.below(kTargets.size())]);
            } else if (pick < 13) {
                file.kind = Kind::Fifo;
            } else {
                file.size = fileSize(random_);
                if (linkable(file.folder))
                    regular.push_back(static_cast<std::uint32_t>(files.size()));
            }
            files.push_back(std::move(file));
        }
        for (std::uint32_t i = 0; i < files.size(); ++i) {
            folders[files[i].folder].files.push_back(i);
        }
    }

    // Names within one folder must differ: a repeated one gets "~2", "~3" appended.
    void makeUnique() {
        std::vector<std::string*> names;
        for (Folder& folder : folders) {
            names.clear();
            for (std::uint32_t sub : folder.subfolders)
                names.push_back(&folders[sub].name);
            for (std::uint32_t file : folder.files)
                names.push_back(&files[file].name);
            std::stable_sort(names.begin(), names.end(),
                             [](const std::string* a, const std::string* b) { return *a < *b; });
            std::size_t runStart = 0;
            for (std::size_t i = 1; i < names.size(); ++i) {
                if (*names[i] == *names[runStart]) {
                    // No generated name holds "~", so the suffix makes the name unique.
                    *names[i] += "~" + std::to_string(i - runStart + 1);
                } else {
                    runStart = i;
                }
            }
        }
    }

    Random random_;
    std::uint64_t numbers_;
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "make_tree: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

// Depth-first order of the folders, parents before children.
std::vector<std::uint32_t> depthFirstOrder(const std::vector<Folder>& folders) {
    std::vector<std::uint32_t> order;
    order.reserve(folders.size());
    std::vector<std::uint32_t> pending{0};
    while (!pending.empty()) {
        const std::uint32_t folder = pending.back();
        pending.pop_back();
        order.push_back(folder);
        const auto& subs = folders[folder].subfolders;
        pending.insert(pending.end(), subs.rbegin(), subs.rend());
    }
    return order;
}

// Visits the folders in depth-first order with a descriptor for each, opened relative to its
// parent's, so that no path limit applies. makeFolders: create each folder first.
template <typename Visit>
void visitFolders(const std::vector<Folder>& folders, const std::vector<std::uint32_t>& order,
                  int topDescriptor, bool makeFolders, Visit&& visit) {
    std::vector<std::pair<std::uint32_t, int>> open{{0, topDescriptor}};
    for (std::uint32_t folder : order) {
        if (folder != 0) {
            while (open.back().first != folders[folder].parent) {
                close(open.back().second);
                open.pop_back();
            }
            const int parent = open.back().second;
            const char* name = folders[folder].name.c_str();
            if (makeFolders && mkdirat(parent, name, 0755) != 0 && errno != EEXIST) {
                fail("mkdir " + folders[folder].name);
            }
            const int descriptor = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (descriptor < 0)
                fail("open " + folders[folder].name);
            open.emplace_back(folder, descriptor);
        }
        visit(folder, open.back().second);
    }
    for (std::size_t i = 1; i < open.size(); ++i)
        close(open[i].second);
}

std::string relativePath(const std::vector<Folder>& folders, std::uint32_t folder,
                         const std::string& name) {
    std::string path = name;
    for (; folder != 0; folder = folders[folder].parent)
        path = folders[folder].name + "/" + path;
    return path;
}

void createFiles(const Plan& plan, int descriptor, std::uint32_t folder) {
    for (std::uint32_t index : plan.folders[folder].files) {
        const File& file = plan.files[index];
        const char* name = file.name.c_str();
        switch (file.kind) {
            case Kind::Regular: {
                const int fd =
                    openat(descriptor, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                if (fd < 0)
                    fail("create " + file.name);
                if (file.size > 0 && ftruncate(fd, file.size) != 0)
                    fail("size " + file.name);
                close(fd);
                break;
            }
            case Kind::SymbolicLink:
                if (symlinkat(file.linkText.c_str(), descriptor, name) != 0)
                    fail("link " + file.name);
                break;
            case Kind::Fifo:
                if (mkfifoat(descriptor, name, 0644) != 0)
                    fail("fifo " + file.name);
                break;
            case Kind::HardLink:
                break;  // made once every regular file exists
        }
    }
}

std::uint64_t parseNumber(const char* text, const char* what) {
    std::uint64_t value = 0;
    const char* end = text + std::strlen(text);
    auto [rest, error] = std::from_chars(text, end, value);
    if (error != std::errc{} || rest != end) {
        std::fprintf(stderr, "make_tree: %s wants a number, not \"%s\"\n", what, text);
        std::exit(2);
    }
    return value;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const auto value = [&](const char* what) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "make_tree: %s wants a value\n", what);
                std::exit(2);
            }
            return parseNumber(argv[++i], what);
        };
        if (argument == "--files") {
            options.files = value("--files");
        } else if (argument == "--folders") {
            options.folders = value("--folders");
        } else if (argument == "--seed") {
            options.seed = value("--seed");
        } else if (argument == "--threads") {
            options.threads = static_cast<unsigned>(std::max<std::uint64_t>(1, value("--threads")));
        } else if (argument == "--numbers") {
            options.numbers = std::max<std::uint64_t>(1, value("--numbers"));
        } else if (options.directory.empty() && !argument.starts_with("--")) {
            options.directory = argument;
        } else {
            options.directory.clear();
            break;
        }
    }
    if (options.directory.empty()) {
        std::fprintf(stderr,
                     "usage: make_tree DIRECTORY [--files N] [--folders M] [--seed S] "
                     "[--threads T] [--numbers K]\n");
        std::exit(2);
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    const Plan plan(options);

    if (mkdir(options.directory.c_str(), 0755) != 0 && errno != EEXIST)
        fail(options.directory);
    const int top = open(options.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0)
        fail(options.directory);

    const std::vector<std::uint32_t> order = depthFirstOrder(plan.folders);
    visitFolders(plan.folders, order, top, true, [](std::uint32_t, int) {});

    // Each thread visits every folder and fills the ones that fall to it.
    std::vector<std::thread> workers;
    for (unsigned worker = 0; worker < options.threads; ++worker) {
        workers.emplace_back([&, worker] {
            visitFolders(plan.folders, order, top, false, [&](std::uint32_t folder, int fd) {
                if (folder % options.threads == worker)
                    createFiles(plan, fd, folder);
            });
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    std::int64_t bytes = 0;
    std::uint64_t hardLinks = 0;
    std::uint64_t symbolicLinks = 0;
    for (const File& file : plan.files) {
        switch (file.kind) {
            case Kind::Regular:
                bytes += file.size;
                break;
            case Kind::SymbolicLink:
                bytes += static_cast<std::int64_t>(file.linkText.size());  // a link's own size
                ++symbolicLinks;
                break;
            case Kind::HardLink: {
                const File& target = plan.files[file.target];
                const std::string from = relativePath(plan.folders, target.folder, target.name);
                const std::string to = relativePath(plan.folders, file.folder, file.name);
                if (linkat(top, from.c_str(), top, to.c_str(), 0) != 0)
                    fail("hard link " + to);
                ++hardLinks;
                break;
            }
            case Kind::Fifo:
                break;
        }
    }
    close(top);

    std::printf("files: %llu\nfolders: %llu\nbytes: %lld\nhard_links: %llu\nsymbolic_links: %llu\n",
                static_cast<unsigned long long>(plan.files.size()),
                static_cast<unsigned long long>(plan.folders.size() - 1),
                static_cast<long long>(bytes), static_cast<unsigned long long>(hardLinks),
                static_cast<unsigned long long>(symbolicLinks));
    return 0;
}
