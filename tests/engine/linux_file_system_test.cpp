#include "engine/fs/linux_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_tree.h"

namespace vorlent {
namespace {

using testsupport::inChild;
using testsupport::openDescriptorCount;

using testsupport::TempTree;

// The details of one entry, kept under its name in listAll's map. The zero defaults matter, since
// looking up a name that is not in the map creates such an empty record.
struct Listed {
    std::uint32_t attributes = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::uint64_t inode = 0;
    std::uint32_t linkCount = 0;
};

// Reads from where the listing stands to its end, so a listing can be read this way once. The name
// is copied into the key because the one entry is filled again by each call.
std::map<std::string, Listed> listAll(DirectoryListing& listing) {
    std::map<std::string, Listed> entries;
    DirEntry entry;
    while (listing.next(entry)) {
        entries[std::string(entry.name)] = {entry.attributes, entry.size, entry.modified,
                                            entry.inode, entry.linkCount};
    }
    return entries;
}

// Totals of one walk. The root itself is not counted as a folder and has depth 0; files are all
// entries that are not directories, links and pipes included. Subfolders that would not open count
// as unlistable, and namesKept stays false once a name has changed.
struct WalkCount {
    int folders = 0;
    int files = 0;
    int unlistable = 0;
    int deepest = 0;
    std::int64_t bytes = 0;
    bool namesKept = true;
};

// Walks depth first with one listing per level, as the folder walk does, handing each
// subfolder's name straight from its parent's entry, which must stay valid while the
// subfolder is walked. A loop, not recursion, so ten thousand levels fit any stack.
WalkCount walk(std::unique_ptr<DirectoryListing> root) {
    // The listing, the entry last read from it, and a copy of that entry's name taken before
    // descending, against which the entry is compared on the way back.
    struct Level {
        std::unique_ptr<DirectoryListing> listing;
        DirEntry entry;
        std::string name;
    };
    WalkCount count;
    std::vector<Level> levels;
    levels.push_back({std::move(root), {}, {}});
    while (!levels.empty()) {
        // This reference lasts only until the vector grows or shrinks, so nothing below uses it
        // after the push or the pop.
        Level& level = levels.back();
        // An exhausted folder is dropped first, which makes its parent the last level again. The
        // parent's entry has not moved on since, so its name must still equal the copy, even if
        // the parent's listing had to give up its descriptor meanwhile.
        if (!level.listing->next(level.entry)) {
            levels.pop_back();
            if (!levels.empty() && levels.back().entry.name != levels.back().name) {
                count.namesKept = false;
            }
            continue;
        }
        const DirEntry& entry = level.entry;
        if (!entry.isDirectory()) {
            ++count.files;
            count.bytes += entry.size;
            continue;
        }
        // openSubfolder refuses both dot names, so without this check every folder would add two
        // to the unlistable count.
        if (entry.name == "." || entry.name == "..")
            continue;
        level.name = std::string(entry.name);
        auto sub = level.listing->openSubfolder(entry.name, kEveryEntry);
        if (!sub) {
            ++count.unlistable;
            continue;
        }
        ++count.folders;
        levels.push_back({std::move(sub), {}, {}});
        // The root takes up one level, so a chain of three folders below it makes four levels and
        // a depth of 3.
        count.deepest = std::max(count.deepest, static_cast<int>(levels.size()) - 1);
    }
    return count;
}

// A chain of folders "d", each holding a file "f" of one byte per level and, with leaves, a
// folder "leaf" holding one file "g" of one byte; built relative to descriptors, since its
// path outgrows the system's path limit.
void buildChain(const std::string& root, int levels, bool leaves) {
    // Only the current folder's descriptor is kept from one level to the next, so the length of
    // the chain is not bound by the descriptor limit.
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int level = 1; level <= levels; ++level) {
        ASSERT_EQ(mkdirat(fd, "d", 0755), 0) << level;
        int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        close(fd);
        ASSERT_GE(next, 0) << level;
        fd = next;
        int file = openat(fd, "f", O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(file, 0);
        // Sets the size without writing data: the file at level 3 has 3 bytes. The sizes of n
        // levels add up to n * (n + 1) / 2, which the tests compare with the walk's total.
        ASSERT_EQ(ftruncate(file, level), 0);
        close(file);
        if (leaves) {
            ASSERT_EQ(mkdirat(fd, "leaf", 0755), 0);
            int leaf = openat(fd, "leaf/g", O_WRONLY | O_CREAT, 0644);
            ASSERT_EQ(write(leaf, "x", 1), 1);
            close(leaf);
        }
    }
    close(fd);
}

TEST(LinuxFileSystem, AttributesSizesAndTimesOfEveryKind) {
    TempTree tree;
    tree.file("plain", 1234);
    tree.file("locked", 10, 0444);
    tree.file(".profile", 3);
    tree.folder("sub");
    tree.folder(".cache");
    tree.symbolicLink("sub", "to-sub");
    tree.symbolicLink("missing-target-of-some-length", "dangling");
    tree.fifo("pipe");
    tree.fifo("readonly-pipe", 0444);
    // The first time is the last access and the second the last modification. They differ so that
    // a mix-up of the two would show.
    struct timespec times[2] = {{1000000000, 0}, {1234567890, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, tree.path("plain").c_str(), times, 0), 0);

    LinuxFileSystem fs;
    auto listing = fs.openListing(tree.root(), kEveryEntry);
    ASSERT_NE(listing, nullptr);
    auto entries = listAll(*listing);

    struct Expected {
        std::string name;
        std::uint32_t attributes;
        std::int64_t size;
    };
    // The dot entries are hidden because their names begin with a dot. A link is an ordinary file
    // whose size is the length of its target's text: 3 for "sub", and 29 for the dangling one,
    // whose target does not exist.
    const Expected expected[] = {
        {".", kDirectory | kHidden, 0},
        {"..", kDirectory | kHidden, 0},
        {"plain", kArchive, 1234},
        {"locked", kArchive | kReadOnly, 10},
        {".profile", kArchive | kHidden, 3},
        {"sub", kDirectory, 0},
        {".cache", kDirectory | kHidden, 0},
        {"to-sub", kArchive, 3},
        {"dangling", kArchive, 29},
        {"pipe", kSystem, 0},
        {"readonly-pipe", kSystem | kReadOnly, 0},
    };
    // The equal count rules out extra entries, and the loop then looks for each expected one. The
    // attributes asked for by path must agree with those from the listing.
    EXPECT_EQ(entries.size(), std::size(expected));
    for (const auto& e : expected) {
        ASSERT_TRUE(entries.contains(e.name)) << e.name;
        EXPECT_EQ(entries[e.name].attributes, e.attributes) << e.name;
        EXPECT_EQ(entries[e.name].size, e.size) << e.name;
        EXPECT_EQ(fs.fileAttributes(tree.path(e.name)), e.attributes) << e.name;
    }
    EXPECT_EQ(entries["plain"].modified, 1234567890);
    // lstat gives an independent reading of the inode to compare with.
    struct stat status;
    ASSERT_EQ(lstat(tree.path("plain").c_str(), &status), 0);
    EXPECT_EQ(entries["plain"].inode, status.st_ino);
    EXPECT_EQ(entries["plain"].linkCount, 1u);
    // A directory carries nothing but its bits.
    EXPECT_EQ(entries["sub"].inode, 0u);
    EXPECT_EQ(entries["sub"].modified, 0);
    EXPECT_EQ(fs.fileAttributes(tree.path("nothing")), -1);
}

TEST(LinuxFileSystem, NamesAreListedAsTheirBytes) {
    TempTree tree;
    const std::vector<std::string> names = {"caf\xc3\xa9", "bad\xff\xfe", "new\nline",
                                            "a\\b",        " spaced ",    "\\"};
    for (const auto& name : names)
        tree.file(name, name.size());
    // The file "a\b" is 3 bytes long and "a/b" is 99, so the size check above would fail if the
    // backslash were taken for a separator.
    tree.folder("a");
    tree.file("a/b", 99);
    tree.folder("x\\y");
    tree.file("x\\y/inner", 7);

    LinuxFileSystem fs;
    auto listing = fs.openListing(tree.root(), kEveryEntry);
    auto entries = listAll(*listing);
    for (const auto& name : names) {
        ASSERT_TRUE(entries.contains(name)) << name;
        EXPECT_EQ(entries[name].size, static_cast<std::int64_t>(name.size()));
    }
    // "\" is part of a name: the folder "x\y" is that folder, and "a\b" is no path into "a".
    auto inner = listing->openSubfolder("x\\y", kEveryEntry);
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(listAll(*inner).contains("inner"));
    EXPECT_EQ(listing->openSubfolder("a\\b", kEveryEntry), nullptr);
    // Only a name of this folder opens: no way up, no path.
    EXPECT_EQ(listing->openSubfolder("..", kEveryEntry), nullptr);
    EXPECT_EQ(listing->openSubfolder(".", kEveryEntry), nullptr);
    EXPECT_EQ(listing->openSubfolder("a/b", kEveryEntry), nullptr);
    // Cut off at the zero byte, as a C string would be, this name would be "a", a folder that
    // exists. The whole name has to be refused instead.
    EXPECT_EQ(listing->openSubfolder(std::string_view("a\0b", 3), kEveryEntry), nullptr);
    // The same for a full path: up to its zero byte it names the tree's root, which would open.
    EXPECT_EQ(fs.openListing(tree.root() + std::string("\0/a", 3), kEveryEntry), nullptr);
}

TEST(LinuxFileSystem, HardLinksShareTheirInode) {
    TempTree tree;
    tree.file("first", 500);
    tree.hardLink("first", "second");
    LinuxFileSystem fs;
    auto entries = listAll(*fs.openListing(tree.root(), kEveryEntry));
    EXPECT_EQ(entries["first"].linkCount, 2u);
    EXPECT_EQ(entries["second"].linkCount, 2u);
    EXPECT_EQ(entries["first"].inode, entries["second"].inode);
    // Two missing inodes would be equal as well, both being 0, so the equality above needs this
    // check beside it.
    EXPECT_NE(entries["first"].inode, 0u);
}

TEST(LinuxFileSystem, LinksAreNeverFollowed) {
    TempTree tree;
    tree.folder("real");
    tree.file("real/data", 40);
    tree.symbolicLink("real", "to-real");
    tree.symbolicLink("..", "up");
    tree.symbolicLink("loop-b", "loop-a");
    tree.symbolicLink("loop-a", "loop-b");
    LinuxFileSystem fs;
    auto listing = fs.openListing(tree.root(), kEveryEntry);
    // Links to a folder are refused as subfolders, and also when such a link is itself the folder
    // to be listed.
    EXPECT_EQ(listing->openSubfolder("to-real", kEveryEntry), nullptr);
    EXPECT_EQ(listing->openSubfolder("up", kEveryEntry), nullptr);
    EXPECT_EQ(fs.openListing(tree.path("to-real"), kEveryEntry), nullptr);

    // Only "real" is entered. The five files are real/data and the four links, and the links add
    // the lengths of their targets: 4 for "real", 2 for "..", and 6 for each half of the loop.
    WalkCount count = walk(fs.openListing(tree.root(), kEveryEntry));
    EXPECT_EQ(count.folders, 1);
    EXPECT_EQ(count.files, 5);
    EXPECT_EQ(count.bytes, 40 + 4 + 2 + 6 + 6);
    EXPECT_EQ(count.unlistable, 0);
}

TEST(LinuxFileSystem, PatternsChooseEntries) {
    TempTree tree;
    for (const char* name : {"Report.DOC", "report", "reports.doc", "other.txt"}) {
        tree.file(name, 1);
    }
    LinuxFileSystem fs;
    // The match ignores case, and ".*" also accepts a name without an extension, so "report" is
    // found but "reports.doc" is not. The dot entries go through the pattern too, which leaves
    // exactly two.
    auto entries = listAll(*fs.openListing(tree.root(), "report.*"));
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries.contains("Report.DOC"));
    EXPECT_TRUE(entries.contains("report"));
    // A pattern that matches nothing still gives a listing, only an empty one.
    EXPECT_EQ(listAll(*fs.openListing(tree.root(), "nothing.here")).size(), 0u);
}

TEST(LinuxFileSystem, AFileThatVanishesAfterTheFolderWasReadIsNotListed) {
    TempTree tree;
    for (int i = 0; i < 20; ++i)
        tree.file("file" + std::to_string(i), 1);
    LinuxFileSystem fs;
    auto listing = fs.openListing(tree.root(), kEveryEntry);
    DirEntry entry;
    // The first call makes the listing read from the folder before the files are removed. The name
    // is copied because later calls refill the entry.
    ASSERT_TRUE(listing->next(entry));
    std::string first(entry.name);
    for (int i = 0; i < 20; ++i) {
        std::string name = "file" + std::to_string(i);
        if (name != first)
            unlink(tree.path(name).c_str());
    }
    // The order of a folder is not fixed, so the first entry may be a dot entry. In that case all
    // twenty files are deleted and none may be listed; otherwise only the one already delivered
    // counts.
    int files = first.starts_with("file") ? 1 : 0;
    while (listing->next(entry))
        files += !entry.isDirectory();
    EXPECT_EQ(files, first.starts_with("file") ? 1 : 0);
}

TEST(LinuxFileSystem, UnreadableFoldersCannotBeListed) {
    TempTree tree;
    tree.folder("locked", 0000);
    tree.folder("open");
    tree.folder("unsearchable", 0644);
    // Not searchable: the names can be read, their details cannot.
    chmod(tree.path("unsearchable").c_str(), 0755);
    tree.file("unsearchable/item", 5);
    tree.folder("unsearchable/inner");
    // The folder has to be searchable while its contents are created, so the permission is taken
    // away only now.
    chmod(tree.path("unsearchable").c_str(), 0644);

    // Root reads every folder; the check runs as an ordinary user in a child process.
    int status = inChild([&] {
        // The group is changed first, since a process that has given up root can no longer change
        // it.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return 77;
        LinuxFileSystem fs;
        auto listing = fs.openListing(tree.root(), kEveryEntry);
        if (!listing)
            return 1;
        if (listing->openSubfolder("locked", kEveryEntry))
            return 2;
        if (fs.openListing(tree.path("locked"), kEveryEntry))
            return 3;
        if (!listing->openSubfolder("open", kEveryEntry))
            return 4;
        auto unsearchable = listing->openSubfolder("unsearchable", kEveryEntry);
        if (!unsearchable)
            return 5;
        // The four entries are the two dot entries, "item" and "inner". Their names and kinds
        // still come through, but the size cannot be read, so "item" shows 0 and not its 5 bytes.
        auto entries = listAll(*unsearchable);
        if (entries.size() != 4)
            return 6;
        if (entries["item"].attributes != kArchive || entries["item"].size != 0)
            return 7;
        if (entries["inner"].attributes != kDirectory)
            return 8;
        return 0;
    });
    if (status == 77)
        GTEST_SKIP() << "cannot act as an ordinary user";
    EXPECT_EQ(status, 0);
}

TEST(LinuxFileSystem, AnotherFileSystemInsideIsNotListed) {
    TempTree tree;
    if (!tree.mountMemoryVolume("mounted"))
        GTEST_SKIP() << "cannot mount a memory volume here";
    // Created after the mount, so the file lies on the memory volume and not in the folder beneath
    // it.
    tree.file("mounted/inside", 10);
    tree.folder("plain");
    LinuxFileSystem fs;
    auto listing = fs.openListing(tree.root(), kEveryEntry);
    auto entries = listAll(*listing);
    // The mount point still appears in its parent as a plain folder; only opening it from there is
    // refused.
    EXPECT_EQ(entries["mounted"].attributes, kDirectory);
    EXPECT_EQ(listing->openSubfolder("mounted", kEveryEntry), nullptr);
    EXPECT_NE(listing->openSubfolder("plain", kEveryEntry), nullptr);
    // Listed on its own, the volume is a tree of its own.
    auto own = fs.openListing(tree.path("mounted"), kEveryEntry);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(listAll(*own).contains("inside"));
    // A path to a file, not just to a mount point, is enough to find the volume it lies on.
    auto information = fs.volumeInformation(tree.path("mounted/inside"));
    ASSERT_TRUE(information);
    EXPECT_EQ(information->fileSystemName, "TMPFS");
}

TEST(LinuxFileSystem, TreesDeeperThanThePathLimitAreWalked) {
    TempTree tree(TempTree::Volume::Memory);
    // With the two bytes of "/d" per level the deepest path is over 20000 bytes long, far past
    // what a single system call accepts. The walk holds a listing for each level at once, 10001
    // with the root.
    constexpr int kLevels = 10000;
    buildChain(tree.root(), kLevels, false);
    LinuxFileSystem fs;
    int descriptorsBefore = openDescriptorCount();
    WalkCount count = walk(fs.openListing(tree.root(), kEveryEntry));
    EXPECT_EQ(count.deepest, kLevels);
    EXPECT_EQ(count.folders, kLevels);
    EXPECT_EQ(count.files, kLevels);
    EXPECT_EQ(count.bytes, std::int64_t{kLevels} * (kLevels + 1) / 2);
    EXPECT_EQ(count.unlistable, 0);
    // walk owns the listings and has destroyed them by now, so a higher count would mean that a
    // descriptor was left open.
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

TEST(LinuxFileSystem, ListingsGiveUpDescriptorsWhenTheyRunOut) {
    TempTree tree(TempTree::Volume::Memory);
    constexpr int kLevels = 300;
    buildChain(tree.root(), kLevels, true);
    int status = inChild([&] {
        // The limit of 64 is far below the 302 listings alive at the deepest point, so listings
        // must give up their descriptors and get them back later for the walk to finish.
        struct rlimit limit = {64, 64};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 77;
        LinuxFileSystem fs;
        int descriptorsBefore = openDescriptorCount();
        auto root = fs.openListing(tree.root(), kEveryEntry);
        if (!root)
            return 1;
        WalkCount count = walk(std::move(root));
        // The folder "leaf" inside the last "d" lies one level deeper than the chain, hence 301.
        // Each level has two folders and two files, and the bytes are 45150 from the "f" files
        // plus 300 from the "g" files.
        if (count.deepest != kLevels + 1)
            return 2;
        if (count.folders != 2 * kLevels)
            return 3;
        if (count.files != 2 * kLevels)
            return 4;
        if (count.bytes != kLevels * (kLevels + 1) / 2 + kLevels)
            return 5;
        if (count.unlistable != 0)
            return 6;
        if (!count.namesKept)
            return 7;
        if (openDescriptorCount() != descriptorsBefore)
            return 8;
        return 0;
    });
    if (status == 77)
        GTEST_SKIP() << "cannot lower the descriptor limit";
    EXPECT_EQ(status, 0);
}

TEST(LinuxFileSystem, AFolderReplacedWhileItsListingHadNoDescriptorIsNotOpened) {
    TempTree tree;
    tree.folder("a");
    tree.folder("a/b");
    tree.folder("a/b/c");
    tree.folder("a/b/c/d");
    int status = inChild([&] {
        struct rlimit limit = {64, 64};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 77;
        LinuxFileSystem fs;
        auto root = fs.openListing(tree.root(), kEveryEntry);
        auto a = root->openSubfolder("a", kEveryEntry);
        auto b = a ? a->openSubfolder("b", kEveryEntry) : nullptr;
        auto c = b ? b->openSubfolder("c", kEveryEntry) : nullptr;
        // Each step yields null if the one before it did, so checking the last covers the steps
        // from "a" down.
        if (!c)
            return 1;
        // With every descriptor in use, each open makes the listing nearest the root give its
        // descriptor up: root, a, then b.
        std::vector<int> held;
        // The listing of "d" is closed again at once and frees its descriptor, so each round fills
        // the table anew to force the next listing to give way.
        for (int round = 0; round < 3; ++round) {
            for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
                held.push_back(fd);
            if (!c->openSubfolder("d", kEveryEntry))
                return 2;
        }
        // Descriptors are available again from here on, so a refusal further down cannot come from
        // a shortage.
        for (int fd : held)
            close(fd);
        // "a" is swapped for another folder: the way down no longer leads to b's folder.
        std::string a1 = tree.path("a"), a2 = tree.path("a2");
        // The new folders repeat the names down to "c", so a way followed by name alone would
        // succeed. Only the identity of the folders shows that it leads somewhere else.
        if (rename(a1.c_str(), a2.c_str()) != 0 || mkdir(a1.c_str(), 0755) != 0 ||
            mkdir((a1 + "/b").c_str(), 0755) != 0 || mkdir((a1 + "/b/c").c_str(), 0755) != 0) {
            return 3;
        }
        if (b->openSubfolder("c", kEveryEntry))
            return 4;
        // b still lists what it read before it gave its descriptor up.
        auto entries = listAll(*b);
        // The three entries are ".", ".." and "c".
        return entries.size() == 3 && entries.contains("c") ? 0 : 5;
    });
    if (status == 77)
        GTEST_SKIP() << "cannot lower the descriptor limit";
    EXPECT_EQ(status, 0);
}

TEST(LinuxFileSystem, AttributesOfAPathAreReadWithoutFollowingItsLastLink) {
    TempTree tree;
    tree.file("locked", 1, 0444);
    tree.file("plain", 1);
    tree.folder("folder");
    tree.file("target", 8, 0444);
    tree.symbolicLink("target", "link");
    LinuxFileSystem fs;

    EXPECT_EQ(fs.fileAttributes(tree.path("locked")), kArchive | kReadOnly);
    EXPECT_EQ(fs.fileAttributes(tree.path("plain")), kArchive);
    EXPECT_EQ(fs.fileAttributes(tree.path("folder")), kDirectory);
    EXPECT_EQ(fs.fileAttributes(tree.path("missing")), -1);
    EXPECT_EQ(fs.fileAttributes(tree.path("plain/x")), -1);
    // The link is read, not its read-only target.
    EXPECT_EQ(fs.fileAttributes(tree.path("link")) & kReadOnly, 0);
    EXPECT_EQ(fs.fileAttributes(tree.path("target")), kArchive | kReadOnly);
}

TEST(LinuxFileSystem, EnteringIsAskedWithoutLeavingTheCurrentDirectory) {
    TempTree tree;
    tree.folder("in");
    tree.folder("in/shut", 0);
    tree.folder("in/readable only", 0444);
    tree.file("file", 1);
    tree.symbolicLink("in", "link to in");
    LinuxFileSystem fs;
    const std::string before = fs.currentDirectory();
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(fs.canEnterDirectory(tree.path("in")));
    EXPECT_TRUE(fs.canEnterDirectory(tree.path("link to in")));  // as chdir follows it
    EXPECT_FALSE(fs.canEnterDirectory(tree.path("file")));
    EXPECT_FALSE(fs.canEnterDirectory(tree.path("missing")));
    EXPECT_FALSE(fs.canEnterDirectory(std::string("in\0x", 4)));
    EXPECT_EQ(fs.currentDirectory(), before);

    // Search permission decides, as for chdir; the superuser may search any folder.
    const bool superuser = geteuid() == 0;
    EXPECT_EQ(fs.canEnterDirectory(tree.path("in/shut")), superuser);
    EXPECT_EQ(fs.canEnterDirectory(tree.path("in/readable only")), superuser);
    const int asNobody = testsupport::inChild([&] {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            return 77;
        LinuxFileSystem unprivileged;
        return unprivileged.canEnterDirectory(tree.path("in")) &&
                       !unprivileged.canEnterDirectory(tree.path("in/shut")) &&
                       !unprivileged.canEnterDirectory(tree.path("in/readable only"))
                   ? 0
                   : 1;
    });
    if (superuser) {
        EXPECT_EQ(asNobody, 0);
    }
    EXPECT_EQ(fs.currentDirectory(), before);
}

TEST(LinuxFileSystem, VolumeFiguresComeFromTheVolumeStatus) {
    TempTree tree;
    LinuxFileSystem fs;
    struct statvfs status;
    ASSERT_EQ(statvfs(tree.root().c_str(), &status), 0);
    auto figures = fs.freeSpace(tree.root());
    ASSERT_TRUE(figures);
    // How a cluster is split into sectors is the file system's choice, but the product has to be
    // the volume's fragment size.
    EXPECT_EQ(figures->bytesPerSector * figures->sectorsPerCluster,
              static_cast<std::int64_t>(status.f_frsize));
    EXPECT_EQ(figures->totalClusters, static_cast<std::int64_t>(status.f_blocks));
    auto information = fs.volumeInformation(tree.root());
    ASSERT_TRUE(information);
    // Only the low 32 bits of the volume's id fit into the serial number.
    EXPECT_EQ(information->serialNumber, static_cast<std::uint32_t>(status.f_fsid));
    EXPECT_EQ(information->maximumNameLength, static_cast<std::int64_t>(status.f_namemax));
    EXPECT_EQ(information->flags, status.f_flag);
    EXPECT_FALSE(information->fileSystemName.empty());
    EXPECT_FALSE(fs.freeSpace(tree.path("missing")));
    EXPECT_FALSE(fs.volumeInformation(tree.path("missing")));

    // A fragment that is a multiple of 512 is divided into sectors of 512 bytes, so 4096 gives 8
    // of them and 65536 gives 128. One that is not, such as 1000, becomes a single sector of its
    // own size.
    struct FragmentCase {
        unsigned long fragment;
        std::int64_t bytesPerSector;
        std::int64_t sectorsPerCluster;
    };
    for (const auto& c : {FragmentCase{4096, 512, 8}, FragmentCase{512, 512, 1},
                          FragmentCase{1000, 1000, 1}, FragmentCase{65536, 512, 128}}) {
        struct statvfs fake = {};
        fake.f_frsize = c.fragment;
        fake.f_blocks = 1000;
        // The two free counts differ on purpose: the result must be 10, the blocks open to
        // ordinary users, and not the 20 that include those reserved for root.
        fake.f_bavail = 10;
        fake.f_bfree = 20;
        FreeSpaceFigures f = freeSpaceFigures(fake);
        EXPECT_EQ(f.bytesPerSector, c.bytesPerSector) << c.fragment;
        EXPECT_EQ(f.sectorsPerCluster, c.sectorsPerCluster) << c.fragment;
        EXPECT_EQ(f.totalClusters, 1000);
        EXPECT_EQ(f.freeClusters, 10);
    }
}

TEST(LinuxFileSystem, FileSystemNamesFromTheMountTable) {
    // Some types have a fixed name, such as "vfat" for FAT. Others are put in capitals and cut to
    // nine characters, which turns "fuse.sshfs" into "FUSE.SSHF".
    const std::pair<const char*, const char*> names[] = {
        {"ext4", "EXT4"},       {"vfat", "FAT"},    {"msdos", "FAT"},
        {"ntfs", "NTFS"},       {"ntfs3", "NTFS"},  {"fuseblk", "NTFS"},
        {"hpfs", "HPFS"},       {"btrfs", "BTRFS"}, {"fuse.sshfs", "FUSE.SSHF"},
        {"overlay", "OVERLAY"},
    };
    for (const auto& [type, name] : names)
        EXPECT_EQ(fileSystemName(type), name) << type;

    TempTree tree;
    tree.folder("inner");
    // The mount point "in" is the beginning of "inner" as text but not a folder above it. The
    // entry for the tree's root has to win, so the answer is FAT and not NTFS. The stream is a
    // temporary, so the table is written and closed before it is read.
    std::ofstream(tree.path("mounts")) << "/dev/sda1 / ext4 rw 0 0\n"
                                       << "/dev/sdb1 " << tree.root() << " vfat rw 0 0\n"
                                       << "/dev/sdc1 " << tree.root() << "/in ntfs3 rw 0 0\n";
    LinuxFileSystem fs(tree.path("mounts"));
    auto information = fs.volumeInformation(tree.path("inner"));
    ASSERT_TRUE(information);
    EXPECT_EQ(information->fileSystemName, "FAT");
}

}  // namespace
}  // namespace vorlent
