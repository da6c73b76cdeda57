#include "tests/support/memory_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace vorlent {
namespace {

struct Listed {
    std::string name;
    std::uint32_t attributes;
    std::int64_t size;
};

// Keeps the order of delivery, unlike a map, because the order is part of what is tested. It
// leaves the listing at its end.
std::vector<Listed> readAll(DirectoryListing& listing) {
    std::vector<Listed> entries;
    DirEntry entry;
    while (listing.next(entry)) {
        entries.push_back({std::string(entry.name), entry.attributes, entry.size});
    }
    return entries;
}

std::vector<std::string> names(const std::vector<Listed>& entries) {
    std::vector<std::string> result;
    for (const auto& e : entries)
        result.push_back(e.name);
    return result;
}

TEST(MemoryFileSystem, ListsDotsFirstThenEntriesInTheOrderAdded) {
    MemoryFileSystem fs;
    // The names are added out of alphabetical order, so a sorted listing would fail the comparison
    // below.
    fs.addFile("/c/s/zeta", 5)
        .addFolder("/c/s/t")
        .addFile("/c/s/.hidden", 7, {.attributes = kArchive | kReadOnly, .modified = 99})
        .addFile("/c/s/a\\b", 1);
    auto listing = fs.openListing("/c/s", kEveryEntry);
    ASSERT_NE(listing, nullptr);
    auto entries = readAll(*listing);
    EXPECT_EQ(names(entries),
              (std::vector<std::string>{".", "..", "zeta", "t", ".hidden", "a\\b"}));
    EXPECT_TRUE(entries[0].attributes & kDirectory);
    EXPECT_TRUE(entries[1].attributes & kDirectory);
    EXPECT_EQ(entries[2].attributes, kArchive);
    EXPECT_EQ(entries[2].size, 5);
    EXPECT_EQ(entries[3].attributes, kDirectory);
    // kHidden was not among the attributes given; it is added because the name starts with a dot.
    EXPECT_EQ(entries[4].attributes, kArchive | kReadOnly | kHidden);
    // A listing that has reached its end stays there and does not start over.
    EXPECT_FALSE(readAll(*listing).size());
}

TEST(MemoryFileSystem, FiltersByPatternAndFillsFileDetails) {
    MemoryFileSystem fs;
    fs.addFile("/d/Report.DOC", 10, {.modified = 1234, .inode = 77, .linkCount = 2})
        .addFile("/d/report", 20)
        .addFile("/d/reports.doc", 30);
    auto listing = fs.openListing("/d", "report.*");
    ASSERT_NE(listing, nullptr);
    DirEntry entry;
    // The first entry is already a file, so the dot entries were held back by the pattern.
    ASSERT_TRUE(listing->next(entry));
    EXPECT_EQ(entry.name, "Report.DOC");
    EXPECT_EQ(entry.size, 10);
    EXPECT_EQ(entry.modified, 1234);
    EXPECT_EQ(entry.inode, 77u);
    EXPECT_EQ(entry.linkCount, 2u);
    ASSERT_TRUE(listing->next(entry));
    EXPECT_EQ(entry.name, "report");
    // No inode was given for this file, yet it still gets one that is not 0.
    EXPECT_NE(entry.inode, 0u);
    EXPECT_FALSE(listing->next(entry));
}

TEST(MemoryFileSystem, SubfoldersFailWhenUnreadableOnAnotherDeviceOrNoFolder) {
    MemoryFileSystem fs;
    fs.addFolder("/c/ok/inner").addFolder("/c/locked").addFolder("/c/mnt/x").addFile("/c/f", 1);
    fs.setUnreadable("/c/locked").setDevice("/c/mnt", 2);
    auto root = fs.openListing("/c", kEveryEntry);
    ASSERT_NE(root, nullptr);
    // Counts the listings that are alive, so a test can notice one that was not released.
    EXPECT_EQ(fs.openListings(), 1);
    {
        // The block ends the life of this listing, and the count must then fall back to 1. The
        // listing of "inner" is a temporary and is gone at the end of its own line.
        auto ok = root->openSubfolder("ok", kEveryEntry);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(fs.openListings(), 2);
        EXPECT_NE(ok->openSubfolder("inner", kEveryEntry), nullptr);
    }
    EXPECT_EQ(fs.openListings(), 1);
    EXPECT_EQ(root->openSubfolder("locked", kEveryEntry), nullptr);
    // The folder was put on device 2, unlike its parent, and a listing does not cross from one
    // device to another.
    EXPECT_EQ(root->openSubfolder("mnt", kEveryEntry), nullptr);
    EXPECT_EQ(root->openSubfolder("f", kEveryEntry), nullptr);
    EXPECT_EQ(root->openSubfolder("missing", kEveryEntry), nullptr);
    EXPECT_EQ(fs.openListing("/c/locked", kEveryEntry), nullptr);
    EXPECT_EQ(fs.openListing("/c/f", kEveryEntry), nullptr);
    // A listing opened on the other volume walks that volume.
    auto mounted = fs.openListing("/c/mnt", kEveryEntry);
    ASSERT_NE(mounted, nullptr);
    EXPECT_NE(mounted->openSubfolder("x", kEveryEntry), nullptr);
    root.reset();
    mounted.reset();
    EXPECT_EQ(fs.openListings(), 0);
}

TEST(MemoryFileSystem, ANameWithBackslashIsOneName) {
    MemoryFileSystem fs;
    // "/c/a\b" and "/c/a/b" exist side by side, so confusing the two would list or delete the
    // wrong entry.
    fs.addFolder("/c/a\\b").addFile("/c/a/b", 3).addFile("/c/a\\b/x", 4);
    auto root = fs.openListing("/c", kEveryEntry);
    auto sub = root->openSubfolder("a\\b", kEveryEntry);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(names(readAll(*sub)), (std::vector<std::string>{".", "..", "x"}));
    EXPECT_EQ(fs.deleteFile("/c/a\\b/x"), 0);
    EXPECT_EQ(fs.fileAttributes("/c/a/b"), kArchive);
}

TEST(MemoryFileSystem, VolumeFiguresCoverThePathsBelowTheirFolder) {
    MemoryFileSystem fs;
    fs.addFolder("/c/x").addFolder("/d/y");
    FreeSpaceFigures c{
        .sectorsPerCluster = 8, .bytesPerSector = 512, .freeClusters = 10, .totalClusters = 100};
    VolumeInformation info{
        .serialNumber = 42, .maximumNameLength = 255, .flags = 0, .fileSystemName = "EXT4"};
    // The folder "/d" is known as a volume but has no figures, so the queries for it and the paths
    // below it fail, as they do for "/e", which was never set up.
    fs.setVolume("/c", c, info).setVolume("/d", std::nullopt);
    auto figures = fs.freeSpace("/c/x");
    ASSERT_TRUE(figures);
    EXPECT_EQ(figures->totalClusters, 100);
    // A slash at the end makes no difference to which volume is found.
    ASSERT_TRUE(fs.volumeInformation("/c/"));
    EXPECT_EQ(fs.volumeInformation("/c")->fileSystemName, "EXT4");
    EXPECT_FALSE(fs.freeSpace("/d/y"));
    EXPECT_FALSE(fs.volumeInformation("/d"));
    EXPECT_FALSE(fs.freeSpace("/e"));
}

TEST(MemoryFileSystem, CurrentDirectoryAttributesAndDeletion) {
    MemoryFileSystem fs;
    fs.addFolder("/c/in").addFolder("/c/shut").addFile("/c/f", 1, {.attributes = kReadOnly});
    fs.addFile("/c/busy", 1).setNotEnterable("/c/shut").setDeleteError("/c/busy", EBUSY);

    EXPECT_EQ(fs.currentDirectory(), "/");
    EXPECT_TRUE(fs.setCurrentDirectory("/c/in/"));
    EXPECT_EQ(fs.currentDirectory(), "/c/in");
    EXPECT_FALSE(fs.setCurrentDirectory("/c/shut"));
    EXPECT_FALSE(fs.setCurrentDirectory("/c/f"));
    EXPECT_FALSE(fs.setCurrentDirectory("/nowhere"));
    EXPECT_EQ(fs.currentDirectory(), "/c/in");
    EXPECT_TRUE(fs.canEnterDirectory("/c"));
    EXPECT_FALSE(fs.canEnterDirectory("/c/shut"));
    EXPECT_FALSE(fs.canEnterDirectory("/c/f"));
    EXPECT_EQ(fs.currentDirectory(), "/c/in");

    EXPECT_EQ(fs.fileAttributes("/c/in"), kDirectory);
    EXPECT_EQ(fs.fileAttributes("/c/f"), kReadOnly);
    EXPECT_EQ(fs.fileAttributes("/c/none"), -1);
    EXPECT_TRUE(fs.setFileAttributes("/c/f", 0));
    EXPECT_EQ(fs.fileAttributes("/c/f"), 0);
    EXPECT_FALSE(fs.setFileAttributes("/c/none", 0));

    EXPECT_EQ(fs.deleteFile("/c/in"), EISDIR);
    EXPECT_EQ(fs.deleteFile("/c/none"), ENOENT);
    EXPECT_EQ(fs.deleteFile("/c/f/x"), ENOTDIR);
    EXPECT_EQ(fs.deleteFile("/c/busy"), EBUSY);
    EXPECT_EQ(fs.deleteFile("/c/f"), 0);
    EXPECT_EQ(fs.fileAttributes("/c/f"), -1);
}

TEST(MemoryFileSystem, AListingKeepsWhatItReadWhenTheTreeChanges) {
    MemoryFileSystem fs;
    fs.addFile("/c/a", 1).addFolder("/c/sub");
    auto listing = fs.openListing("/c", kEveryEntry);
    // The listing was opened before this change, so it still shows "sub" and does not know "late".
    // Opening a subfolder looks at the tree as it is now and therefore fails.
    fs.remove("/c/sub").addFile("/c/late", 2);
    EXPECT_EQ(names(readAll(*listing)), (std::vector<std::string>{".", "..", "a", "sub"}));
    EXPECT_EQ(listing->openSubfolder("sub", kEveryEntry), nullptr);
}

}  // namespace
}  // namespace vorlent
