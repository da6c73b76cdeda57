// What lies between the scan's file space and the drive's used space, on a fixture with every
// cause present, against figures counted here from the fixture itself; and the texts that the
// tooltips show.

#include "session/scan/space_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/fs/drive_table.h"
#include "engine/walk/folder_walk.h"
#include "engine/walk/parallel_folder_walk.h"
#include "engine/walk/scan_drive.h"
#include "tests/support/memory_file_system.h"

namespace vorlent {
namespace {

constexpr std::int64_t kMb = 1 << 20;

struct FixtureFile {
    std::string path;
    std::int64_t size;
    std::int64_t allocated;
    std::uint64_t inode = 0;  // the same inode: one file with several links
    std::uint32_t links = 1;
};

// Sparse files, a file allocated ahead of its size, a file with three links in three folders,
// small files with partly filled blocks.
const std::vector<FixtureFile> kFiles = {
    {"/c/vm/disk.img", 4096 * kMb, 300 * kMb},
    {"/c/vm/swap", 512 * kMb, 0},
    {"/c/db/journal", 100, 8 * kMb},
    {"/c/docs/letter.txt", 1500, 4096},
    {"/c/docs/notes.txt", 10, 4096},
    {"/c/backup/1/photo.jpg", 3 * kMb, 3 * kMb, 77, 3},
    {"/c/backup/2/photo.jpg", 3 * kMb, 3 * kMb, 77, 3},
    {"/c/backup/3/photo.jpg", 3 * kMb, 3 * kMb, 77, 3},
};

MemoryFileSystem fixture() {
    MemoryFileSystem fileSystem;
    for (const FixtureFile& file : kFiles) {
        fileSystem.addFile(
            file.path, file.size,
            {.inode = file.inode, .linkCount = file.links, .allocated = file.allocated});
    }
    fileSystem.addFolder("/c/private/secret")
        .addFolder("/c/lost")
        .setUnreadable("/c/private/secret")
        .setUnreadable("/c/lost")
        .addFile("/c/media/usb/film.mkv", 700 * kMb)
        .setDevice("/c/media/usb", 2);
    return fileSystem;
}

SpaceGap gapAfterWalk(unsigned threads, DriveFigures drive, std::string* text = nullptr) {
    MemoryFileSystem fileSystem = fixture();
    DriveTable drives;
    Drive c;
    c.letter = 'c';
    c.mountPoint = "/c";
    drives.add(c);
    ScanModel model;
    model.root = newRootNode("C:\\", true);
    emptyTopFiles(model.topFiles);
    model.drive = drive;
    if (threads == 1) {
        FolderWalk(model, fileSystem).WalkFolder(resolveScanDrive('C', drives), *model.root);
    } else {
        ParallelFolderWalk(model, fileSystem, threads)
            .WalkFolder(resolveScanDrive('C', drives), *model.root);
    }
    const SpaceGap gap = spaceGapOf(model);
    if (text)
        *text = spaceGapText(gap, ValueFormat());
    return gap;
}

TEST(SpaceGapTest, EachCauseHasItsFigureAndTheyAddUpToTheUsedSpace) {
    // Counted from the fixture: every file once, by inode.
    std::int64_t sizes = 0, onDisk = 0, sparse = 0, beyond = 0, extraLinks = 0;
    std::vector<std::uint64_t> seen;
    for (const FixtureFile& file : kFiles) {
        if (file.inode != 0 && std::find(seen.begin(), seen.end(), file.inode) != seen.end()) {
            extraLinks += file.size;
            continue;
        }
        seen.push_back(file.inode);
        sizes += file.size;
        onDisk += file.allocated;
        sparse += std::max<std::int64_t>(file.size - file.allocated, 0);
        beyond += std::max<std::int64_t>(file.allocated - file.size, 0);
    }
    const DriveFigures drive{.DriveSize = 2000 * kMb, .DriveFree = 1500 * kMb, .ClusterSize = 4096};

    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::string text;
        const SpaceGap gap = gapAfterWalk(threads, drive, &text);
        EXPECT_TRUE(gap.driveReady);
        EXPECT_EQ(gap.fileSpace, sizes);
        EXPECT_EQ(gap.usedSpace, 500 * kMb);
        EXPECT_EQ(gap.sizeOnDisk, onDisk);
        EXPECT_EQ(gap.sparseBytes, sparse);
        EXPECT_EQ(gap.partBlockBytes, beyond);
        EXPECT_EQ(gap.extraLinkBytes, extraLinks);
        EXPECT_EQ(gap.unreadableFolders, 2);
        EXPECT_EQ(gap.mountPointsSkipped, 1);
        EXPECT_EQ(gap.restOfUsedSpace, 500 * kMb - onDisk);
        EXPECT_EQ(gap.sizeOnDiskBeyondUsed, 0);
        EXPECT_EQ(gap.fileSpace - gap.sparseBytes + gap.partBlockBytes + gap.restOfUsedSpace,
                  gap.usedSpace);

        const ValueFormat format;
        const std::vector<std::string> lines = {
            "File space is the sum of the sizes of the files scanned: " + format.FormatSize(sizes) +
                ".",
            "The drive's used space (drive size less drive available) is 500.0 mb.",
            "  less " + format.FormatSize(sparse) + " in sparse files",
            "  plus " + format.FormatSize(beyond) + " for the unfilled ends",
            "  = " + format.FormatSize(onDisk) + " on disk for the files scanned",
            "  plus " + format.FormatSize(500 * kMb - onDisk) + " of used space that no scanned",
            "  = 500.0 mb used",
            "  6.0 mb at further names of files with several hard links",
            "  2 folders could not be read",
            "  1 mount point was not entered",
        };
        for (const std::string& line : lines)
            EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
        // A tooltip wraps no line itself: the text's lines stay short.
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            EXPECT_LE(end - start, 78u) << text.substr(start, end - start);
            start = end + 1;
        }
    }
}

TEST(SpaceGapTest, FilesTakingMoreThanTheUsedSpaceAndADriveNotReadyAreToldSo) {
    std::string text;
    const SpaceGap shared = gapAfterWalk(
        1, {.DriveSize = 300 * kMb, .DriveFree = 100 * kMb, .ClusterSize = 4096}, &text);
    EXPECT_EQ(shared.restOfUsedSpace, 0);
    EXPECT_EQ(shared.sizeOnDiskBeyondUsed, shared.sizeOnDisk - 200 * kMb);
    EXPECT_NE(text.find("that the files share"), std::string::npos) << text;

    const SpaceGap notReady =
        gapAfterWalk(1, {.DriveSize = -1, .DriveFree = -1, .ClusterSize = 1}, &text);
    EXPECT_FALSE(notReady.driveReady);
    EXPECT_EQ(notReady.usedSpace, 0);
    EXPECT_NE(text.find("The drive's used space could not be read."), std::string::npos) << text;
    EXPECT_EQ(text.find(" used\n"), std::string::npos) << text;
}

TEST(FolderSpaceTextTest, GivesTheTotalAndTheSizeOnDiskWithTheirBytes) {
    FolderRecord record;
    record.FileBytes.set(1000);
    record.SubFileBytes.set(12 * kMb);
    record.DiskBytes.set(13 * kMb);
    const ValueFormat format(Separators{",", "."});
    EXPECT_EQ(folderSpaceText(record, format),
              "Total: 12,0 mb (12.583.912 bytes)\nSize on disk: 13,0 mb (13.631.488 bytes)");
}

}  // namespace
}  // namespace vorlent
