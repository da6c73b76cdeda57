// The folder walk on a real directory tree made for each test, checked against du and find,
// which count the same tree their own way.

#include <gtest/gtest.h>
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
#include "tests/support/child_process.h"
#include "tests/support/temp_tree.h"

namespace vorlent {
namespace {

using testsupport::openDescriptorCount;

using walktest::Counters;
using walktest::countersOf;
using walktest::nodeAt;
using walktest::prepareModel;
using walktest::treeIsConsistent;

// The first line a shell command prints.
std::string commandOutput(const std::string& command) {
    // pclose as the deleter ends the pipe on every return. The loop reads until the command closes
    // its output, however many lines come, because independentSums parses a line per folder and
    // takes the output's length as a count.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return {};
    std::string output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    return output;
}

// Inside single quotes the shell takes each byte as it is. The path itself must hold no single
// quote, as that would end the quoting.
std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

// Gives each test a fresh temporary tree that drive T stands for and a model reset for a 4096-byte
// cluster. A test builds its tree with folder, file and symlinkIn, calls walk and then compares
// the model with literals or with independentSums.
class RealTreeWalkTest : public ::testing::Test {
protected:
    RealTreeWalkTest() {
        drives_.add(walktest::driveAt('t', top_));
        prepareModel(model_, "T:\\", 4096);
    }

    // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without its
    // folder.
    void SetUp() override { ASSERT_TRUE(tree_.made()) << "no temporary folder"; }

    // The tree's paths as folder names from the top down, as the model's nodes are found.
    static std::string pathOf(const std::vector<std::string>& folderNames,
                              const std::string& name = {}) {
        // {"docs", "old"} and "readme.txt" give "docs/old/readme.txt"; without folders the name
        // stands alone, and without a name the path ends in a slash.
        std::string relative;
        for (const std::string& folderName : folderNames)
            relative += folderName + "/";
        return relative + name;
    }
    void folder(const std::vector<std::string>& names) { tree_.folder(pathOf(names)); }
    void file(const std::vector<std::string>& folderNames, const std::string& name, off_t size,
              mode_t mode = 0644) {
        tree_.file(pathOf(folderNames, name), static_cast<std::uint64_t>(size), mode);
    }
    void symlinkIn(const std::vector<std::string>& folderNames, const std::string& name,
                   const std::string& target) {
        tree_.symbolicLink(target, pathOf(folderNames, name));
    }

    // The file system object lives for this call only, so whatever it holds is released before the
    // caller looks at the model or counts descriptors.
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
        // du prints the number first and the path after it; stoll stops at the first character
        // that is no digit.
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
            // find lists a mount point although it does not go below it, with the mounted volume's
            // device number. du -x leaves that folder out, so taking its size off would make the
            // sum too small.
            if (std::stoull(line.substr(0, space)) == topStatus.st_dev) {
                sums.bytes -= std::stoll(line.substr(space + 1));
            }
        }
        // One x is printed per entry and the length is the count, so a line break in a file name
        // cannot distort it.
        sums.files = static_cast<std::int64_t>(
            commandOutput("find " + quoted(top_) + " -xdev ! -type d -printf x").size());
        sums.folders = static_cast<std::int64_t>(
            commandOutput("find " + quoted(top_) + " -xdev -mindepth 1 -type d -printf x").size());
        return sums;
    }

    testsupport::TempTree tree_;
    // Members are built in the order they are declared, so tree_ must stay above this reference to
    // its root.
    const std::string& top_ = tree_.root();
    DriveTable drives_;
    ScanModel model_;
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
    tree_.fifo("fifo");
    symlinkIn({"links"}, "loop", "..");
    symlinkIn({"links"}, "self", ".");
    symlinkIn({"links"}, "root", "/");
    symlinkIn({"links"}, "dangling", "missing");
    // One file with three links in three folders: du counts it once, and so must the walk.
    file({"hard", "a"}, "original", 10000);
    tree_.hardLink("hard/a/original", "hard/copy");
    folder({"hard", "b"});
    tree_.hardLink("hard/a/original", "hard/b/copy");

    // Equal counts before and after the walk show that each listing it opened was closed again.
    const int descriptorsBefore = openDescriptorCount();
    walk();
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);

    const IndependentSums sums = independentSums();
    EXPECT_EQ(model_.root->record.total(), sums.bytes);
    EXPECT_EQ(model_.totals.TotalFiles.get(), sums.files);
    EXPECT_EQ(model_.totals.TotalFolders.get(), sums.folders);
    // Five files at the top, two in docs, one each in sparse, back\slash and the folder with the
    // line break, the fifo, four symbolic links and three hard links make 18.
    EXPECT_EQ(sums.files, 18);
    EXPECT_TRUE(treeIsConsistent(model_));

    // The links are files of their own size; none was followed.
    EXPECT_EQ(countersOf(nodeAt(*model_.root, {"links"}).record),
              (Counters{.FileCount = 4, .FileBytes = 2 + 1 + 1 + 7}));
    // The listing order of a real folder is not set by the test, so the 10000 bytes may fall to
    // any of the three links. The total of hard is the same in each case, while a walk that
    // counted every link would give 30000.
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
    // The first folder is the root's direct subfolder; the other 24 lie deeper.
    EXPECT_EQ(model_.root->record.DeepFolderCount.get(), 24);
    EXPECT_EQ(countersOf(nodeAt(*model_.root, names).record),
              (Counters{.FileCount = 1, .FileBytes = 777}));
    EXPECT_EQ(model_.topFiles[0].FileName, "bottom");
    // "T:" has 2 bytes and each level adds a backslash and 200 letters, 5027 in all.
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
    for (int level = 0; level < kLevels; ++level) {
        names.push_back("level" + std::to_string(level));
        // The file at level n has n bytes, so the sum is 0 + 1 + ... + 199 = 19900, and a level
        // that was skipped would show in it.
        file(names, "f", level);
    }
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit few = saved;
    // Only the soft limit is lowered, and min keeps it from being raised, so the process may set
    // the old value again after the walk. With 48 descriptors for 200 levels the walk cannot hold
    // a listing open at each level.
    few.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 48);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    walk();
    // Restored before anything is checked, so the low limit stays confined to the walk.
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
    if (!tree_.mountMemoryVolume("mnt"))
        GTEST_SKIP() << "this process may not mount a tmpfs";
    file({"mnt"}, "on-tmpfs", 1000);
    folder({"mnt", "sub"});
    walk();
    EXPECT_EQ(countersOf(nodeAt(*model_.root, {"mnt"}).record), Counters{});
    EXPECT_EQ(model_.totals.TotalFolders.get(), 1);
    EXPECT_EQ(model_.totals.TotalFiles.get(), 1);
    EXPECT_EQ(model_.root->record.total(), 3);
    // find reports mnt with the tmpfs's device number here, the case for which independentSums
    // compares devices.
    const IndependentSums sums = independentSums();
    EXPECT_EQ(model_.root->record.total(), sums.bytes);
    EXPECT_EQ(model_.totals.TotalFolders.get(), sums.folders);
}

TEST_F(RealTreeWalkTest, AFolderThatCannotBeReadCountsAsAnEmptyFolder) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not keep the superuser out";
    file({"locked"}, "secret", 100);
    file({}, "open", 1);
    // The folder loses its permissions only after the file is in it; with mode 0 from the start,
    // the file could not be made.
    tree_.folder("locked", 0);
    walk();
    EXPECT_EQ(countersOf(nodeAt(*model_.root, {"locked"}).record), Counters{});
    EXPECT_EQ(model_.totals.TotalFolders.get(), 1);
    EXPECT_EQ(model_.root->record.total(), 1);
}

}  // namespace
}  // namespace vorlent
