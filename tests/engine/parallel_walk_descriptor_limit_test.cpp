// The walk on several threads on real trees when the process has only a handful of descriptors
// to spare, fewer than the walk has threads: it must still give the sequential walk's result,
// never counting a folder it could read as empty.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <iterator>
#include <latch>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/fs/linux_file_system.h"
#include "engine/fs/volume.h"
#include "engine/walk/parallel_folder_walk.h"
#include "engine/walk/scan_drive.h"
#include "tests/engine/parallel_walk_fixtures.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/watching_file_system.h"

namespace vorlent {
namespace {

using testsupport::openDescriptors;

using paralleltest::walkToText;

// A chain made on a disk rather than a memory volume is shorter: making and removing each
// level there takes many times as long.
#ifdef VORLENT_SANITIZED_BUILD
constexpr int kRuns = 3;
constexpr int kChainLevels = 5'000;
constexpr int kChainLevelsOnDisk = 5'000;
#else
constexpr int kRuns = 15;
constexpr int kChainLevels = 50'000;
constexpr int kChainLevelsOnDisk = 10'000;
#endif

constexpr unsigned kThreads = 8;
constexpr std::int64_t kClusterSize = 4096;

// Removes everything below the folder open at that descriptor, however deep, holding one
// descriptor at a time besides it: down to a folder without subfolders, its files removed, then
// back up through "..", where the emptied folder is found by its inode and removed.
void removeBelow(int top) {
    struct stat topStatus;
    if (fstat(top, &topStatus) != 0)
        return;
    int at = dup(top);
    while (at >= 0) {
        // A duplicate shares the descriptor's place in the folder: each read starts at the top.
        DIR* folder = fdopendir(dup(at));
        if (!folder)
            break;
        rewinddir(folder);
        std::string subfolder;
        std::vector<std::string> files;
        while (dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            if (entry->d_type == DT_DIR) {
                subfolder = name;
                break;
            }
            files.push_back(name);
        }
        closedir(folder);
        for (const std::string& file : files)
            unlinkat(at, file.c_str(), 0);
        if (!subfolder.empty()) {
            const int below = openat(at, subfolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            close(at);
            at = below;
            continue;
        }
        struct stat status;
        fstat(at, &status);
        if (status.st_ino == topStatus.st_ino && status.st_dev == topStatus.st_dev) {
            close(at);
            return;
        }
        const int above = openat(at, "..", O_RDONLY | O_DIRECTORY);
        close(at);
        at = above;
        DIR* parent = fdopendir(dup(at));
        if (parent)
            rewinddir(parent);
        while (dirent* entry = parent ? readdir(parent) : nullptr) {
            if (entry->d_ino == status.st_ino) {
                unlinkat(at, entry->d_name, AT_REMOVEDIR);
                break;
            }
        }
        if (parent)
            closedir(parent);
    }
    if (at >= 0)
        close(at);
}

// A folder below /tmp, on a memory volume of its own where this process may mount one, removed
// with everything below it at the end. Its folders are made relative to descriptors, since a
// chain's path outgrows the system's limit.
class DeepTree {
public:
    DeepTree() {
        char pattern[] = "/tmp/vorlent-descriptors-XXXXXX";
        const char* made = mkdtemp(pattern);
        top_ = made ? made : "";
        if (made && mount("tmpfs", top_.c_str(), "tmpfs", 0, "size=256m,mode=755") == 0)
            mounted_ = true;
        topFd_ = made ? open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        drives_.add(walktest::driveAt('t', top_));
    }
    ~DeepTree() {
        if (topFd_ >= 0) {
            if (!mounted_)
                removeBelow(topFd_);
            close(topFd_);
        }
        if (mounted_)
            umount2(top_.c_str(), MNT_DETACH);
        if (!top_.empty())
            rmdir(top_.c_str());
    }
    DeepTree(const DeepTree&) = delete;
    DeepTree& operator=(const DeepTree&) = delete;

    bool made() const { return topFd_ >= 0; }
    bool onMemoryVolume() const { return mounted_; }
    const DriveTable& drives() const { return drives_; }

    // A descriptor of the folder at the end of that chain of names below the top, made where
    // missing; the caller closes it.
    int folder(const std::vector<std::string>& names) const {
        int at = dup(topFd_);
        for (const std::string& name : names) {
            mkdirat(at, name.c_str(), 0755);
            const int next = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(at);
            at = next;
        }
        return at;
    }
    static void file(int folder, const std::string& name, off_t size) {
        const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ftruncate(fd, size);
        close(fd);
    }

private:
    std::string top_;
    int topFd_ = -1;
    bool mounted_ = false;
    DriveTable drives_;
};

// The size of a file of a wide part.
int wideSize(int top, int sub, int file) {
    return (top * 31 + sub * 7 + file) % 97;
}

// In the folder open at that descriptor, that many folders of ten subfolders of ten files
// each, sizes and names repeating so that the Top 20 table and the duplicate index depend on
// the order of the walk. Several threads list them at once, each wanting a descriptor for a
// subfolder while it holds one for its folder.
void buildWidePart(int at, int folders) {
    for (int top = 0; top < folders; ++top) {
        const std::string topName = "t" + std::to_string(top);
        mkdirat(at, topName.c_str(), 0755);
        const int topFd = openat(at, topName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int sub = 0; sub < 10; ++sub) {
            const std::string subName = "s" + std::to_string(sub);
            mkdirat(topFd, subName.c_str(), 0755);
            const int fd = openat(topFd, subName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            for (int file = 0; file < 10; ++file)
                DeepTree::file(fd, "f" + std::to_string(file), wideSize(top, sub, file));
            close(fd);
        }
        close(topFd);
    }
}

// A wide part of fifty folders and a chain 40 levels deep: 5,040 files in 591 folders.
void buildWideTree(const DeepTree& tree) {
    const int top = tree.folder({});
    buildWidePart(top, 50);
    close(top);
    int at = tree.folder({"chain"});
    for (int level = 0; level < 40; ++level) {
        DeepTree::file(at, "g", level);
        mkdirat(at, "d", 0755);
        const int next = openat(at, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(at);
        at = next;
    }
    close(at);
}

// Lowers the descriptor limit so that exactly that many more descriptors can be opened.
bool leaveFreeDescriptors(int free) {
    const std::vector<int> open = openDescriptors();
    for (rlim_t limit = 1; limit < 4096; ++limit) {
        rlim_t below = 0;
        for (int number : open)
            below += static_cast<rlim_t>(number) < limit;
        if (limit - below == static_cast<rlim_t>(free)) {
            const rlimit few{limit, limit};
            return setrlimit(RLIMIT_NOFILE, &few) == 0;
        }
    }
    return false;
}

// The lines of each text that the other lacks, marked "-" for the first and "+" for the
// second, at most a few dozen of each.
std::string differingLines(const std::string& expected, const std::string& walked) {
    const auto linesOf = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    const std::vector<std::string> before = linesOf(expected);
    const std::vector<std::string> after = linesOf(walked);
    std::vector<std::string> lost;
    std::vector<std::string> gained;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                        std::back_inserter(lost));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(gained));
    constexpr std::size_t kMostLines = 40;
    std::string text;
    for (std::size_t line = 0; line < std::min(lost.size(), kMostLines); ++line)
        text += "- " + lost[line] + "\n";
    for (std::size_t line = 0; line < std::min(gained.size(), kMostLines); ++line)
        text += "+ " + gained[line] + "\n";
    return text;
}

// The status of a check run in a child process, where the descriptor limit can be lowered for
// good without touching the tests that follow; 77 when it cannot be lowered.
int withFreeDescriptors(int free, const std::function<int()>& check) {
    return testsupport::inChild([&] { return leaveFreeDescriptors(free) ? check() : 77; });
}

TEST(ParallelWalkDescriptorLimitTest, AHandfulOfFreeDescriptorsGivesTheSequentialWalksResult) {
    DeepTree tree;
    ASSERT_TRUE(tree.made());
    buildWideTree(tree);
    LinuxFileSystem unlimited;
    const std::string expected = walkToText(unlimited, resolveScanDrive('T', tree.drives()), 0);
    ASSERT_EQ(expected.find("inconsistent"), std::string::npos) << expected;
    ASSERT_NE(expected.find("TotalFiles 5040, TotalFolders 591"), std::string::npos) << expected;
    // Two is the fewest with which the sequential walk can go down a level.
    for (const int free : {2, 3, 5}) {
        const int status = withFreeDescriptors(free, [&] {
            LinuxFileSystem fileSystem;
            const std::size_t descriptorsBefore = openDescriptors().size();
            if (walkToText(fileSystem, resolveScanDrive('T', tree.drives()), 0) != expected)
                return 1;
            for (int run = 0; run < kRuns; ++run) {
                if (walkToText(fileSystem, resolveScanDrive('T', tree.drives()), kThreads) !=
                    expected)
                    return 2;
            }
            return openDescriptors().size() == descriptorsBefore ? 0 : 3;
        });
        if (status == 77)
            GTEST_SKIP() << "cannot lower the descriptor limit";
        EXPECT_EQ(status, 0) << free << " free descriptors";
    }
}

TEST(ParallelWalkDescriptorLimitTest, AWalkThatGrowsWithAHandfulOfFreeDescriptorsLosesNothing) {
    DeepTree tree;
    ASSERT_TRUE(tree.made());
    buildWideTree(tree);
    LinuxFileSystem unlimited;
    const ScanDrive drive = resolveScanDrive('T', tree.drives());
    const std::string expected = walkToText(unlimited, drive, 0);
    ASSERT_EQ(expected.find("inconsistent"), std::string::npos) << expected;
    // Every open waits a little, as on a cold disk, so the walk adds threads, which want
    // descriptors of their own that are not there.
    for (const int free : {2, 5}) {
        const int status = withFreeDescriptors(free, [&] {
            LinuxFileSystem fileSystem;
            testsupport::WatchingFileSystem slow(fileSystem);
            slow.onOpen = [](const std::string&) {
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            };
            const std::size_t descriptorsBefore = openDescriptors().size();
            ScanModel model;
            walktest::prepareModel(model, drive.rootText, kClusterSize);
            ParallelFolderWalk walk(model, slow, 2, systemThreads(), 12);
            walk.WalkFolder(drive, *model.root);
            if (!walktest::treeIsConsistent(model))
                return 1;
            const std::string walked = paralleltest::describeWholeModel(model);
            if (walked != expected) {
                std::cerr << differingLines(expected, walked);
                return 1;
            }
            if (walk.mostThreadsAtWork() <= 2)
                return 2;
            return openDescriptors().size() == descriptorsBefore ? 0 : 3;
        });
        if (status == 77)
            GTEST_SKIP() << "cannot lower the descriptor limit";
        EXPECT_EQ(status, 0) << free << " free descriptors (1: another result, 2: no thread "
                             << "joined, 3: a descriptor left open)";
    }
}

// Every descriptor the process may still open, taken on a thread of its own the first time
// it is asked for and let go a while later, as the system library holds one for a moment while
// it reads a file of its own (as when a thread that just joined first allocates memory).
class DescriptorsHeldElsewhere {
public:
    DescriptorsHeldElsewhere() = default;
    DescriptorsHeldElsewhere(const DescriptorsHeldElsewhere&) = delete;
    DescriptorsHeldElsewhere& operator=(const DescriptorsHeldElsewhere&) = delete;
    ~DescriptorsHeldElsewhere() {
        if (holder_.joinable())
            holder_.join();
    }

    // Returns once they are taken; later calls return at once.
    void takeOnce() {
        if (asked_.exchange(true))
            return;
        holder_ = std::thread([this] {
            std::vector<int> held;
            for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
                held.push_back(fd);
            taken_.count_down();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (const int fd : held)
                close(fd);
        });
        taken_.wait();
    }

private:
    std::atomic<bool> asked_{false};
    std::latch taken_{1};
    std::thread holder_;
};

TEST(ParallelWalkDescriptorLimitTest, ADescriptorHeldElsewhereForAMomentLosesNoFolder) {
    DeepTree tree;
    ASSERT_TRUE(tree.made());
    buildWideTree(tree);
    LinuxFileSystem unlimited;
    const ScanDrive drive = resolveScanDrive('T', tree.drives());
    const std::string expected = walkToText(unlimited, drive, 0);
    ASSERT_EQ(expected.find("inconsistent"), std::string::npos) << expected;
    // On one thread the walk holds a descriptor of the folder it lists, its others given up,
    // when the last free one is taken elsewhere just before it opens a subfolder.
    for (const unsigned threads : {0u, kThreads}) {
        const int status = withFreeDescriptors(2, [&] {
            LinuxFileSystem fileSystem;
            testsupport::WatchingFileSystem watching(fileSystem);
            DescriptorsHeldElsewhere elsewhere;
            watching.onOpen = [&elsewhere](const std::string& folder) {
                if (folder.ends_with("/t7/s3"))
                    elsewhere.takeOnce();
            };
            const std::string walked = walkToText(watching, drive, threads);
            if (walked == expected)
                return 0;
            std::cerr << differingLines(expected, walked);
            return 1;
        });
        if (status == 77)
            GTEST_SKIP() << "cannot lower the descriptor limit";
        EXPECT_EQ(status, 0) << threads << " threads";
    }
}

// What a walk leaves, in short: the totals, the top folder's figures, and whether every
// record holds the sums over its children.
struct WalkSummary {
    std::int64_t files = 0;
    std::int64_t folders = 0;
    std::int64_t slack = 0;
    walktest::Counters top;
    bool operator==(const WalkSummary&) const = default;
};

std::ostream& operator<<(std::ostream& out, const WalkSummary& summary) {
    return out << "files " << summary.files << ", folders " << summary.folders << ", slack "
               << summary.slack << ", top " << summary.top;
}

WalkSummary summaryOfWalk(FileSystem& fileSystem, const DriveTable& drives, unsigned threads) {
    ScanModel model;
    walktest::prepareModel(model, "T:\\", kClusterSize);
    ParallelFolderWalk(model, fileSystem, threads)
        .WalkFolder(resolveScanDrive('T', drives), *model.root);
    if (!walktest::treeIsConsistent(model))
        return {};
    return {model.totals.TotalFiles.get(), model.totals.TotalFolders.get(),
            model.totals.FileSlackSum, walktest::countersOf(model.root->record)};
}

// The figures of one file of that size, added to what a walk finds.
void count(WalkSummary& summary, std::int64_t size) {
    ++summary.files;
    summary.slack += FileSlack(size, kClusterSize);
    summary.top.SubFileCount += 1;
    summary.top.SubFileBytes += size;
}

TEST(ParallelWalkDescriptorLimitTest, ADeepChainWithWidePartsNearItsTopIsWalkedInFull) {
    DeepTree tree;
    ASSERT_TRUE(tree.made());
    // A chain of folders "d", each holding a file of its level's size modulo 1000, and near its
    // top, at three levels, a wide part of twenty folders, which other threads list while one
    // goes down the chain.
    const std::vector<int> wideAt{10, 100, 1000};
    const int levels = tree.onMemoryVolume() ? kChainLevels : kChainLevelsOnDisk;
    WalkSummary expected;
    int at = tree.folder({});
    for (int level = 1; level <= levels; ++level) {
        ASSERT_EQ(mkdirat(at, "d", 0755), 0);
        const int next = openat(at, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(at);
        ASSERT_GE(next, 0);
        at = next;
        DeepTree::file(at, "f", level % 1000);
        count(expected, level % 1000);
        expected.folders += 1;
        if (std::find(wideAt.begin(), wideAt.end(), level) != wideAt.end()) {
            buildWidePart(at, 20);
            for (int top = 0; top < 20; ++top) {
                for (int sub = 0; sub < 10; ++sub) {
                    for (int file = 0; file < 10; ++file)
                        count(expected, wideSize(top, sub, file));
                }
            }
            expected.folders += 20 * 11;
        }
    }
    close(at);
    expected.top.SubFolderCount = 1;
    expected.top.DeepFolderCount = expected.folders - 1;
    // As many as a shell's "ulimit -n 9" leaves after its three standard descriptors.
    const int status = withFreeDescriptors(6, [&] {
        LinuxFileSystem fileSystem;
        const WalkSummary walked = summaryOfWalk(fileSystem, tree.drives(), kThreads);
        if (walked == expected)
            return 0;
        std::cerr << "walked " << walked << "\nexpected " << expected << "\n";
        return 1;
    });
    if (status == 77)
        GTEST_SKIP() << "cannot lower the descriptor limit";
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace vorlent
