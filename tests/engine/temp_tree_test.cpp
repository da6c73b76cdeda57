// The temporary real tree that the tests of the file system, the walks and the file listing
// share: it makes what it is asked for with exactly the modes asked, and leaves nothing
// behind, whatever the tree's depth and modes and whatever is mounted inside it.

#include "tests/support/temp_tree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace vorlent {
namespace {

using testsupport::TempTree;

// Whether a path is there, and no volume is mounted on or below it.
::testing::AssertionResult isGone(const std::string& root) {
    if (access(root.c_str(), F_OK) == 0 || errno != ENOENT)
        return ::testing::AssertionFailure() << root << " is still there";
    std::ifstream mounts("/proc/self/mounts");
    std::string device;
    std::string mountPoint;
    std::string rest;
    while (mounts >> device >> mountPoint && std::getline(mounts, rest)) {
        if (mountPoint == root || mountPoint.starts_with(root + "/"))
            return ::testing::AssertionFailure() << mountPoint << " is still mounted";
    }
    return ::testing::AssertionSuccess();
}

// The status of the entry at that path below the root, reached name by name, since the path
// may be longer than the system's limit.
bool statusBelow(const std::string& root, const std::string& relative, struct stat& status) {
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t start = 0;
    for (std::size_t slash; fd >= 0 && (slash = relative.find('/', start)) != std::string::npos;
         start = slash + 1) {
        const std::string name = relative.substr(start, slash - start);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    const bool found =
        fd >= 0 && fstatat(fd, relative.substr(start).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (fd >= 0)
        close(fd);
    return found;
}

// Whether this process may mount a memory volume.
bool mayMount() {
    TempTree probe;
    return probe.mountMemoryVolume("probe");
}

// The status of a check run in a child process as an ordinary user (77: no such user to be),
// since permissions do not keep the superuser out.
int asOrdinaryUser(const std::function<int()>& check) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(77);
        _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(TempTreeTest, MakesEachKindOfEntryWithExactlyTheModeAsked) {
    // A strict mask must not change the modes asked for.
    const mode_t savedMask = umask(077);
    TempTree tree;
    tree.folder("open/inner", 0777);
    tree.file("open/inner/data", 5000, 0666);
    tree.file("locked", 3, 0444);
    const std::string written = tree.write("text", "some words");
    tree.symbolicLink("open/inner", "link");
    tree.hardLink("open/inner/data", "second");
    tree.fifo("pipe", 0620);
    umask(savedMask);

    const auto statusOf = [&](const std::string& relative) {
        struct stat status {};
        EXPECT_TRUE(statusBelow(tree.root(), relative, status)) << relative;
        return status;
    };
    EXPECT_EQ(statusOf(".").st_mode, S_IFDIR | 0755);  // others may read it
    EXPECT_EQ(statusOf("open").st_mode, S_IFDIR | 0755);
    EXPECT_EQ(statusOf("open/inner").st_mode, S_IFDIR | 0777);
    const struct stat data = statusOf("open/inner/data");
    EXPECT_EQ(data.st_mode, S_IFREG | 0666);
    EXPECT_EQ(data.st_size, 5000);
    EXPECT_EQ(data.st_blocks, 0);  // a hole
    EXPECT_EQ(data.st_nlink, 2u);
    EXPECT_EQ(statusOf("second").st_ino, data.st_ino);
    EXPECT_EQ(statusOf("locked").st_mode, S_IFREG | 0444);
    EXPECT_EQ(written, tree.root() + "/text");
    std::ostringstream text;
    text << std::ifstream(written).rdbuf();
    EXPECT_EQ(text.str(), "some words");
    EXPECT_TRUE(S_ISLNK(statusOf("link").st_mode));
    char target[64] = {};
    EXPECT_EQ(readlink(tree.path("link").c_str(), target, sizeof target - 1), 10);
    EXPECT_STREQ(target, "open/inner");
    EXPECT_EQ(statusOf("pipe").st_mode, S_IFIFO | 0620);
}

TEST(TempTreeTest, MakesPathsLongerThanTheSystemLimit) {
    TempTree tree;
    std::string way;
    for (int level = 0; level < 25; ++level)
        way += std::string(200, static_cast<char>('a' + level)) + "/";
    ASSERT_GT(way.size(), static_cast<std::size_t>(PATH_MAX));
    tree.file(way + "bottom", 7);
    tree.hardLink(way + "bottom", way + "again");
    tree.symbolicLink("bottom", way + "link");
    tree.fifo(way + "pipe");
    tree.folder(way + "sub", 0700);
    tree.write(way + "text", "x");

    const auto statusOf = [&](const std::string& relative) {
        struct stat status {};
        EXPECT_TRUE(statusBelow(tree.root(), way + relative, status)) << relative;
        return status;
    };
    const struct stat bottom = statusOf("bottom");
    EXPECT_EQ(bottom.st_size, 7);
    EXPECT_EQ(statusOf("again").st_ino, bottom.st_ino);
    EXPECT_TRUE(S_ISLNK(statusOf("link").st_mode));
    EXPECT_TRUE(S_ISFIFO(statusOf("pipe").st_mode));
    EXPECT_EQ(statusOf("sub").st_mode, S_IFDIR | 0700);
    EXPECT_EQ(statusOf("text").st_size, 1);
}

TEST(TempTreeTest, LeavesNothingBehindWhateverTheDepthAndModes) {
    const auto buildAndRemove = [] {
        std::string root;
        {
            TempTree tree;
            root = tree.root();
            std::string way;
            for (int level = 0; level < 25; ++level)
                way += std::string(200, 'd') + "/";
            tree.file(way + "locked/secret", 1);
            tree.folder(way + "locked", 0);
            tree.file("locked/inner/secret", 1);
            tree.folder("locked/inner", 0);
            tree.folder("locked", 0);
            tree.file("unsearchable/inner/item", 1);
            tree.folder("unsearchable", 0644);
            tree.file("unwritable/item", 1, 0444);
            tree.folder("unwritable", 0555);
            tree.symbolicLink("..", "up");
            tree.fifo("pipe", 0);
        }
        return isGone(root);
    };
    EXPECT_TRUE(buildAndRemove());
    const int status = asOrdinaryUser([&] { return buildAndRemove() ? 0 : 1; });
    if (status == 77)
        GTEST_SKIP() << "cannot act as an ordinary user";
    EXPECT_EQ(status, 0);
}

TEST(TempTreeTest, UnmountsTheMemoryVolumesInsideItAndItsOwn) {
    if (!mayMount())
        GTEST_SKIP() << "this process may not mount";
    std::string root;
    {
        TempTree tree(TempTree::Volume::Memory);
        root = tree.root();
        struct stat top {};
        struct stat parent {};
        ASSERT_EQ(stat(root.c_str(), &top), 0);
        ASSERT_EQ(stat("/tmp", &parent), 0);
        EXPECT_NE(top.st_dev, parent.st_dev);
        EXPECT_EQ(top.st_mode, S_IFDIR | 0755);
        tree.file("hidden-below/f", 5);
        ASSERT_TRUE(tree.mountMemoryVolume("hidden-below"));
        tree.file("hidden-below/on-volume/g", 10);
        ASSERT_TRUE(tree.mountMemoryVolume("hidden-below/on-volume/inner"));
        tree.file("hidden-below/on-volume/inner/h", 10);
    }
    EXPECT_TRUE(isGone(root));
}

}  // namespace
}  // namespace vorlent
