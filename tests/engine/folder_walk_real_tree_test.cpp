// The folder walk on a real directory tree made for each test, checked against du and find,
// which count the same tree their own way.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/fs/linux_file_system.h"
#include "engine/walk/folder_walk.h"
#include "tests/engine/walk_fixtures.h"

namespace vorlent {
namespace {

using walktest::Counters;
using walktest::countersOf;
using walktest::nodeAt;
using walktest::prepareModel;
using walktest::treeIsConsistent;

// Removes a folder and everything below it, relative to open descriptors, so that paths
// longer than the system's limit go too.
void removeBelow(int parent, const char* name) {
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        unlinkat(parent, name, 0);
        return;
    }
    DIR* dir = fdopendir(fd);
    std::vector<std::pair<std::string, bool>> entries;
    while (dirent* entry = readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName == "." || entryName == "..")
            continue;
        entries.emplace_back(entryName, entry->d_type == DT_DIR);
    }
    for (const auto& [entryName, isFolder] : entries) {
        if (isFolder) {
            removeBelow(dirfd(dir), entryName.c_str());
        } else {
            unlinkat(dirfd(dir), entryName.c_str(), 0);
        }
    }
    closedir(dir);
    unlinkat(parent, name, AT_REMOVEDIR);
}

// The first line a shell command prints.
std::string commandOutput(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return {};
    std::string output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    return output;
}

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

class RealTreeWalkTest : public ::testing::Test {
protected:
    RealTreeWalkTest() {
        char pattern[] = "/tmp/vorlent-walk-XXXXXX";
        const char* made = mkdtemp(pattern);
        top_ = made ? made : "";
        topFd_ = open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        drives_.add(walktest::driveAt('t', top_));
        prepareModel(model_, "T:\\", 4096);
    }

    ~RealTreeWalkTest() override {
        for (auto mount = mounts_.rbegin(); mount != mounts_.rend(); ++mount) {
            umount2(mount->c_str(), MNT_DETACH);
        }
        if (topFd_ >= 0)
            close(topFd_);
        removeBelow(AT_FDCWD, top_.c_str());
    }

    void SetUp() override { ASSERT_GE(topFd_, 0) << "no temporary folder"; }

    // Makes the folders of a relative path, name by name, and returns a descriptor of the
    // last (the caller closes it).
    int folder(const std::vector<std::string>& names) {
        int fd = dup(topFd_);
        for (const std::string& name : names) {
            mkdirat(fd, name.c_str(), 0755);
            const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(fd);
            EXPECT_GE(next, 0) << "cannot make " << name;
            fd = next;
        }
        return fd;
    }

    void file(const std::vector<std::string>& folderNames, const std::string& name, off_t size,
              mode_t mode = 0644) {
        const int at = folder(folderNames);
        const int fd = openat(at, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
        close(at);
    }

    void symlinkIn(const std::vector<std::string>& folderNames, const std::string& name,
                   const std::string& target) {
        const int at = folder(folderNames);
        ASSERT_EQ(symlinkat(target.c_str(), at, name.c_str()), 0) << name;
        close(at);
    }

    std::string path(const std::string& relative) const { return top_ + "/" + relative; }

    void walk() {
        LinuxFileSystem fileSystem;
        FolderWalk(model_, fileSystem).WalkFolder(resolveScanDrive('T', drives_), *model_.root);
    }

    // The sum that du and find give for the tree: du's apparent bytes on the tree's own
    // volume less the folders' own sizes (the walk counts files only), the entries that are
    // not folders, and every folder below the top, a mounted one included.
    struct IndependentSums {
        std::int64_t bytes = 0;
        std::int64_t files = 0;
        std::int64_t folders = 0;
    };
    IndependentSums independentSums() const {
        IndependentSums sums;
        sums.bytes = std::stoll(commandOutput("du -s -B1 --apparent-size -x " + quoted(top_)));
        struct stat topStatus;
        EXPECT_EQ(stat(top_.c_str(), &topStatus), 0);
        const std::string folderSizes =
            commandOutput("find " + quoted(top_) + " -xdev -type d -printf '%D %s\\n'");
        std::size_t at = 0;
        while (at < folderSizes.size()) {
            const std::size_t end = folderSizes.find('\n', at);
            const std::string line = folderSizes.substr(at, end - at);
            at = end + 1;
            const std::size_t space = line.find(' ');
            if (std::stoull(line.substr(0, space)) == topStatus.st_dev) {
                sums.bytes -= std::stoll(line.substr(space + 1));
            }
        }
        sums.files = static_cast<std::int64_t>(
            commandOutput("find " + quoted(top_) + " -xdev ! -type d -printf x").size());
        sums.folders = static_cast<std::int64_t>(
            commandOutput("find " + quoted(top_) + " -xdev -mindepth 1 -type d -printf x").size());
        return sums;
    }

    // Mounts a small tmpfs on that folder; false when this process may not mount.
    bool mountTmpfs(const std::string& relative) {
        const std::string where = path(relative);
        if (mount("tmpfs", where.c_str(), "tmpfs", 0, "size=1m") != 0)
            return false;
        mounts_.push_back(where);
        return true;
    }

    std::string top_;
    int topFd_ = -1;
    DriveTable drives_;
    ScanModel model_;
    std::vector<std::string> mounts_;
};

TEST_F(RealTreeWalkTest, TotalsEqualWhatDuAndFindCount) {
    file({}, "zero", 0);
    file({}, "one", 1);
    file({}, "cluster", 4096);
    file({}, ".hidden", 5000);
    file({}, "readonly", 300, 0444);
    file({"docs"}, "Readme.TXT", 123);
    file({"docs", "old"}, "readme.txt", 456);
    file({"sparse"}, "huge", off_t{3} << 30);  // 3 GiB that take no space
    file({"back\\slash"}, "inside", 11);
    file({"line\nbreak"}, "caf\xC3\xA9-\xFF\xFE", 22);
    folder({"empty"});
    ASSERT_EQ(mkfifoat(topFd_, "fifo", 0644), 0);
    symlinkIn({"links"}, "loop", "..");
    symlinkIn({"links"}, "self", ".");
    symlinkIn({"links"}, "root", "/");
    symlinkIn({"links"}, "dangling", "missing");
    // One file with three links in three folders: du counts it once, and so must the walk.
    file({"hard", "a"}, "original", 10000);
    ASSERT_EQ(linkat(topFd_, "hard/a/original", topFd_, "hard/copy", 0), 0);
    folder({"hard", "b"});
    ASSERT_EQ(linkat(topFd_, "hard/a/original", topFd_, "hard/b/copy", 0), 0);

    const int descriptorsBefore = openDescriptors();
    walk();
    EXPECT_EQ(openDescriptors(), descriptorsBefore);

    const IndependentSums sums = independentSums();
    EXPECT_EQ(model_.root->record.total(), sums.bytes);
    EXPECT_EQ(model_.totals.TotalFiles.get(), sums.files);
    EXPECT_EQ(model_.totals.TotalFolders.get(), sums.folders);
    EXPECT_EQ(sums.files, 18);
    EXPECT_TRUE(treeIsConsistent(model_));

    // The links are files of their own size; none was followed.
    EXPECT_EQ(countersOf(nodeAt(*model_.root, {"links"}).record),
              (Counters{.FileCount = 4, .FileBytes = 2 + 1 + 1 + 7}));
    EXPECT_EQ(nodeAt(*model_.root, {"hard"}).record.total(), 10000);
    EXPECT_EQ(nodeAt(*model_.root, {"hard"}).record.SubFileCount.get() +
                  nodeAt(*model_.root, {"hard"}).record.FileCount.get(),
              3);
    EXPECT_EQ(nodeAt(*model_.root, {"back\\slash"}).record.FileBytes.get(), 11);
    EXPECT_EQ(nodeAt(*model_.root, {"line\nbreak"}).record.FileBytes.get(), 22);
    EXPECT_EQ(model_.topFiles[0].FileName, "huge");
    EXPECT_EQ(model_.topFiles[0].FolderPath, "T:\\sparse");
    const std::vector<DuplicateRow> rows = model_.duplicates.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "copy");
    EXPECT_EQ(rows[1].name, "readme.txt");
}

TEST_F(RealTreeWalkTest, APathLongerThanTheSystemLimitIsWalkedInFull) {
    // 25 names of 200 bytes: the deepest folder's path passes 5000 bytes.
    std::vector<std::string> names;
    for (int level = 0; level < 25; ++level) {
        names.push_back(std::string(200, static_cast<char>('a' + level)));
    }
    file(names, "bottom", 777);
    file({}, "small", 1);
    walk();
    EXPECT_EQ(model_.totals.TotalFolders.get(), 25);
    EXPECT_EQ(model_.root->record.SubFileBytes.get(), 777);
    EXPECT_EQ(model_.root->record.DeepFolderCount.get(), 24);
    EXPECT_EQ(countersOf(nodeAt(*model_.root, names).record),
              (Counters{.FileCount = 1, .FileBytes = 777}));
    EXPECT_EQ(model_.topFiles[0].FileName, "bottom");
    EXPECT_EQ(model_.topFiles[0].FolderPath.size(), 2 + 25 * 201u);
    const IndependentSums sums = independentSums();
    EXPECT_EQ(model_.root->record.total(), sums.bytes);
    EXPECT_EQ(model_.totals.TotalFiles.get(), sums.files);
    EXPECT_EQ(model_.totals.TotalFolders.get(), sums.folders);
}

// A walk keeps one listing per level open; a tree deeper than the descriptors the process
// may hold is still walked in full.
TEST_F(RealTreeWalkTest, ATreeDeeperThanTheDescriptorLimitIsWalkedInFull) {
    constexpr int kLevels = 200;
    std::vector<std::string> names;
    int at = dup(topFd_);
    for (int level = 0; level < kLevels; ++level) {
        names.push_back("level" + std::to_string(level));
        ASSERT_EQ(mkdirat(at, names.back().c_str(), 0755), 0);
        const int next = openat(at, names.back().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(at);
        ASSERT_GE(next, 0);
        at = next;
        const int fd = openat(at, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, level), 0);
        close(fd);
    }
    close(at);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit few = saved;
    few.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 48);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    walk();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_EQ(model_.totals.TotalFolders.get(), kLevels);
    EXPECT_EQ(model_.totals.TotalFiles.get(), kLevels);
    EXPECT_EQ(model_.root->record.SubFileBytes.get(), kLevels * (kLevels - 1) / 2);
    EXPECT_EQ(nodeAt(*model_.root, names).record.FileBytes.get(), kLevels - 1);
    EXPECT_TRUE(treeIsConsistent(model_));
}

TEST_F(RealTreeWalkTest, AFileSystemMountedInsideCountsAsAnEmptyFolder) {
    file({"mnt"}, "hidden-below", 5);  // covered by the mount, on the tree's own volume
    file({}, "outside", 3);
    if (!mountTmpfs("mnt"))
        GTEST_SKIP() << "this process may not mount a tmpfs";
    file({"mnt"}, "on-tmpfs", 1000);
    folder({"mnt", "sub"});
    walk();
    EXPECT_EQ(countersOf(nodeAt(*model_.root, {"mnt"}).record), Counters{});
    EXPECT_EQ(model_.totals.TotalFolders.get(), 1);
    EXPECT_EQ(model_.totals.TotalFiles.get(), 1);
    EXPECT_EQ(model_.root->record.total(), 3);
    const IndependentSums sums = independentSums();
    EXPECT_EQ(model_.root->record.total(), sums.bytes);
    EXPECT_EQ(model_.totals.TotalFolders.get(), sums.folders);
}

TEST_F(RealTreeWalkTest, AFolderThatCannotBeReadCountsAsAnEmptyFolder) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not keep the superuser out";
    file({"locked"}, "secret", 100);
    file({}, "open", 1);
    ASSERT_EQ(fchmodat(topFd_, "locked", 0, 0), 0);
    walk();
    fchmodat(topFd_, "locked", 0755, 0);
    EXPECT_EQ(countersOf(nodeAt(*model_.root, {"locked"}).record), Counters{});
    EXPECT_EQ(model_.totals.TotalFolders.get(), 1);
    EXPECT_EQ(model_.root->record.total(), 1);
}

}  // namespace
}  // namespace vorlent
