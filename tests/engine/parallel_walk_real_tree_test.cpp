// The walk on several threads on real directory trees made for each test: the model the
// sequential walk leaves, over many runs, and still when descriptors run short.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/fs/linux_file_system.h"
#include "tests/engine/parallel_walk_fixtures.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_tree.h"

namespace vorlent {
namespace {

using testsupport::inChild;
using testsupport::openDescriptorCount;

namespace fs = std::filesystem;
using paralleltest::walkToText;

using testsupport::TempTree;

// Drive t is the tree's root.
DriveTable drivesOf(const TempTree& tree) {
    DriveTable drives;
    drives.add(walktest::driveAt('t', tree.root()));
    return drives;
}

std::string number(const char* stem, int n) {
    return stem + std::to_string(n);
}

// Deep chains, wide flat folders, many equal sizes, names repeated in varied case, empty
// folders, hard links across folders, links (one pointing at its own folder), a fifo, and a
// folder of another volume, which cannot be listed.
void buildEveryKind(TempTree& tree) {
    std::string chain = "chain";
    for (int level = 0; level < 120; ++level) {
        tree.file(chain + "/f", static_cast<std::uintmax_t>(level) * 1000);
        chain += "/d";
    }
    for (int folder = 0; folder < 600; ++folder) {
        const std::string wide = "wide/" + number("w", folder);
        tree.folder(wide);
        if (folder % 3 == 0)
            tree.file(wide + "/" + (folder % 2 ? "Readme.TXT" : "readme.txt"), 4096);
    }
    for (int file = 0; file < 1500; ++file)
        tree.file("flat/" + number("f", file), file % 50);
    for (int top = 0; top < 6; ++top) {
        for (int file = 0; file < 6; ++file)
            tree.file(
                number("equal", top) + "/" + number("sub", file % 2) + "/" + number("e", file),
                777);
        tree.file(number("equal", top) + "/zero", 0);
    }
    for (int folder = 0; folder < 20; ++folder)
        tree.folder("empties/" + number("e", folder) + "/inner");
    tree.file("links/original", 123456);
    tree.hardLink("links/original", "a-early/copy");
    tree.hardLink("links/original", "wide/w5/copy");
    tree.hardLink("links/original", "zz-late/COPY");
    tree.file("links/small", 5);
    tree.hardLink("links/small", "flat/small-link");
    tree.symbolicLink(".", "links/self");
    tree.symbolicLink("../chain", "links/up");
    tree.fifo("links/pipe");
    tree.mountMemoryVolume("mounted");  // where mounting is allowed
    tree.file("mounted/on-other-volume", 999);
}

TEST(ParallelRealTreeTest, GivesTheSequentialWalksModelOnARealTree) {
    TempTree tree;
    ASSERT_TRUE(tree.made());
    const DriveTable drives = drivesOf(tree);
    buildEveryKind(tree);
    LinuxFileSystem fileSystem;
    const std::string expected = walkToText(fileSystem, resolveScanDrive('T', drives), 0);
    ASSERT_EQ(expected.find("inconsistent"), std::string::npos) << expected;
    ASSERT_NE(expected.find("duplicate readme.txt x200"), std::string::npos) << expected;
    for (unsigned threads : {1u, 2u, 8u}) {
        for (int run = 0; run < 15; ++run) {
            ASSERT_EQ(walkToText(fileSystem, resolveScanDrive('T', drives), threads), expected)
                << threads << " threads, run " << run;
        }
    }
}

TEST(ParallelRealTreeTest, WalksInFullWhenDescriptorsRunShort) {
    // Each thread's queue holds open listings, and a deep chain walked where queues are full
    // holds one per level: far more than 48 descriptors, which listings then give up.
    TempTree tree;
    ASSERT_TRUE(tree.made());
    const DriveTable drives = drivesOf(tree);
    for (int folder = 0; folder < 300; ++folder)
        tree.file("wide/" + number("w", folder) + "/inner/f", static_cast<std::uintmax_t>(folder));
    std::string chain = "wide/w7";
    for (int level = 0; level < 150; ++level) {
        chain += "/d";
        tree.file(chain + "/g", 1);
    }
    LinuxFileSystem unlimited;
    const std::string expected = walkToText(unlimited, resolveScanDrive('T', drives), 0);
    const int status = inChild([&] {
        const rlimit few{48, 48};
        if (setrlimit(RLIMIT_NOFILE, &few) != 0)
            return 77;
        LinuxFileSystem fileSystem;
        const int descriptorsBefore = openDescriptorCount();
        for (int run = 0; run < 5; ++run) {
            if (walkToText(fileSystem, resolveScanDrive('T', drives), 8) != expected)
                return 1;
            if (walkToText(fileSystem, resolveScanDrive('T', drives), 2) != expected)
                return 2;
        }
        return openDescriptorCount() == descriptorsBefore ? 0 : 3;
    });
    if (status == 77)
        GTEST_SKIP() << "cannot lower the descriptor limit";
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace vorlent
