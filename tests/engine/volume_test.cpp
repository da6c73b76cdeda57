/*
 * Checks the figures read from a drive's volume and the sizes derived from them. Each test builds
 * an in-memory volume with chosen cluster counts, then asks for single figures through QueryVolume
 * or for the drive's sizes through FormDriveFigures. Both find the volume by drive letter in the
 * drive table and read it through the file system. A figure that cannot be had is -1, which
 * FormatSize turns into n/a. The slack tests at the end need no volume, as they compute from a
 * size or folder count and a cluster size.
 */
#include "engine/fs/volume.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/value_format.h"
#include "tests/support/memory_file_system.h"

namespace vorlent {
namespace {

constexpr std::int64_t kTwoTo31 = std::int64_t{1} << 31;
constexpr std::int64_t kTwoTo32 = std::int64_t{1} << 32;

// Drive c is the folder /c of an in-memory file system, with the volume figures a test gives.
struct Volume {
    MemoryFileSystem fileSystem;
    DriveTable drives;

    // No figures stands for a volume whose free space cannot be read. The volume information is
    // separate, so a test can make either one unreadable alone.
    explicit Volume(std::optional<FreeSpaceFigures> figures,
                    std::optional<VolumeInformation> information = std::nullopt) {
        fileSystem.addFolder("/c").addFile("/c/file", 10);
        // The figures are stored under the same path as the drive's mount point below; that path
        // links letter c to them.
        fileSystem.setVolume("/c", figures, std::move(information));
        Drive drive;
        drive.letter = 'c';
        drive.mountPoint = "/c";
        drives.add(drive);
    }

    std::int64_t query(VolumeQuery kind) { return QueryVolume(fileSystem, drives, 'c', kind); }
    DriveFigures figures() { return FormDriveFigures(fileSystem, drives, 'c'); }
};

FreeSpaceFigures clusters(std::int64_t sectorsPerCluster, std::int64_t bytesPerSector,
                          std::int64_t freeClusters = 100, std::int64_t totalClusters = 1000) {
    return {.sectorsPerCluster = sectorsPerCluster,
            .bytesPerSector = bytesPerSector,
            .freeClusters = freeClusters,
            .totalClusters = totalClusters};
}

// Holds the eleven valid kinds, so the failure test can show that none of them gives anything but
// -1.
const std::vector<VolumeQuery> kEveryKind = {
    VolumeQuery::SectorsPerCluster, VolumeQuery::BytesPerSector,   VolumeQuery::FreeClusters,
    VolumeQuery::TotalClusters,     VolumeQuery::TotalBytes,       VolumeQuery::FreeBytes,
    VolumeQuery::SerialNumber,      VolumeQuery::BytesPerCluster,  VolumeQuery::FileSystemType,
    VolumeQuery::FileSystemFlags,   VolumeQuery::MaximumNameLength};

TEST(QueryVolume, GivesEachOfTheElevenFiguresOfTheVolume) {
    Volume volume(clusters(8, 512, 250, 1000), VolumeInformation{.serialNumber = 0xdeadbeef,
                                                                 .maximumNameLength = 255,
                                                                 .flags = 0x1234,
                                                                 .fileSystemName = "NTFS"});
    EXPECT_EQ(volume.query(VolumeQuery::SectorsPerCluster), 8);
    EXPECT_EQ(volume.query(VolumeQuery::BytesPerSector), 512);
    EXPECT_EQ(volume.query(VolumeQuery::FreeClusters), 250);
    EXPECT_EQ(volume.query(VolumeQuery::TotalClusters), 1000);
    EXPECT_EQ(volume.query(VolumeQuery::TotalBytes), 8 * 512 * 1000);
    EXPECT_EQ(volume.query(VolumeQuery::FreeBytes), 8 * 512 * 250);
    // This serial number is above the 32-bit signed maximum and must come back positive, not
    // sign-extended to a negative number.
    EXPECT_EQ(volume.query(VolumeQuery::SerialNumber), 0xdeadbeef);
    EXPECT_EQ(volume.query(VolumeQuery::BytesPerCluster), 4096);
    EXPECT_EQ(volume.query(VolumeQuery::FileSystemType), 3);
    EXPECT_EQ(volume.query(VolumeQuery::FileSystemFlags), 0x1234);
    EXPECT_EQ(volume.query(VolumeQuery::MaximumNameLength), 255);
    // 0 and 12 lie just outside the range of valid kinds; an unknown kind gives -1 like an
    // unreadable figure.
    EXPECT_EQ(volume.query(static_cast<VolumeQuery>(0)), -1);
    EXPECT_EQ(volume.query(static_cast<VolumeQuery>(12)), -1);
}

TEST(QueryVolume, ComparesTheFileSystemNameExactly) {
    struct Case {
        const char* name;
        std::int64_t type;
    };
    // The three known names give 1 to 3 and others give 0, which differs from the -1 of unreadable
    // information. Case, a trailing space or an added digit is enough to miss.
    const std::vector<Case> cases = {{"FAT", 1},  {"HPFS", 2}, {"NTFS", 3}, {"FAT32", 0},
                                     {"fat", 0},  {"Ntfs", 0}, {"EXT4", 0}, {"", 0},
                                     {"FAT ", 0}, {"NTFS3", 0}};
    for (const Case& c : cases) {
        Volume volume(clusters(1, 512), VolumeInformation{.fileSystemName = c.name});
        EXPECT_EQ(volume.query(VolumeQuery::FileSystemType), c.type) << '"' << c.name << '"';
    }
}

TEST(QueryVolume, FigureOfAVolumeThatCannotBeReadIsMinusOne) {
    // Free space readable, volume information not: only the kinds that need the latter fail.
    Volume volume(clusters(8, 512));
    EXPECT_EQ(volume.query(VolumeQuery::SectorsPerCluster), 8);
    for (VolumeQuery kind : {VolumeQuery::SerialNumber, VolumeQuery::FileSystemType,
                             VolumeQuery::FileSystemFlags, VolumeQuery::MaximumNameLength}) {
        EXPECT_EQ(volume.query(kind), -1) << static_cast<int>(kind);
    }
    // No figures at all, and a letter that names no volume.
    Volume unreadable(std::nullopt);
    // Letter c is in the drive table but has no figures, while q is not in the table; both must
    // end in the same -1.
    for (VolumeQuery kind : kEveryKind) {
        EXPECT_EQ(unreadable.query(kind), -1) << static_cast<int>(kind);
        EXPECT_EQ(QueryVolume(unreadable.fileSystem, unreadable.drives, 'q', kind), -1)
            << static_cast<int>(kind);
    }
}

TEST(QueryVolume, FormsTheTrueProductsOfHugeVolumes) {
    // 3 * 2^31 clusters of 4096 bytes: 24 TiB, far past 32 bits.
    Volume volume(clusters(8, 512, kTwoTo31 + 7, 3 * kTwoTo31));
    EXPECT_EQ(volume.query(VolumeQuery::TotalClusters), 3 * kTwoTo31);
    EXPECT_EQ(volume.query(VolumeQuery::TotalBytes), 3 * kTwoTo31 * 4096);
    EXPECT_EQ(volume.query(VolumeQuery::FreeBytes), (kTwoTo31 + 7) * 4096);
    const DriveFigures figures = volume.figures();
    // 3 * 2^31 clusters of 2^12 bytes are 3 * 2^43 bytes; divided by 2^30 that is 3 * 2^13, the
    // 24576.0 gb expected below.
    EXPECT_EQ(figures.DriveSize, std::int64_t{3} << 43);
    EXPECT_EQ(figures.DriveFree, kTwoTo31 * 4096 + 7 * 4096);
    EXPECT_EQ(figures.ClusterSize, 4096);
    EXPECT_EQ(ValueFormat().FormatSize(figures.DriveSize), "24576.0 gb");

    // Just past 2^32 bytes: one cluster of 512 bytes beyond 4 GiB.
    Volume justPast(clusters(1, 512, 0, kTwoTo32 / 512 + 1));
    EXPECT_EQ(justPast.figures().DriveSize, kTwoTo32 + 512);
}

// A cluster of 2^40 sectors of 2^9 bytes is 2^49 bytes, which still fits. Times 2^40 free clusters
// it would be 2^89, so the query gives -1 and not a wrapped number.
TEST(QueryVolume, AProductBeyond64BitsCannotBeRead) {
    Volume volume(clusters(std::int64_t{1} << 40, 512, std::int64_t{1} << 40, 1));
    EXPECT_EQ(volume.query(VolumeQuery::BytesPerCluster), std::int64_t{1} << 49);
    EXPECT_EQ(volume.query(VolumeQuery::FreeBytes), -1);
}

TEST(FormDriveFigures, ClusterSizeIsBytesPerSectorTimesSectorsPerCluster) {
    struct Case {
        std::int64_t sectorsPerCluster;
        std::int64_t bytesPerSector;
        std::int64_t clusterSize;
    };
    // A readable volume with zero sectors per cluster keeps a cluster size of 0 and sizes of 0; it
    // does not get the values of a drive that is not ready.
    for (const Case& c :
         {Case{2, 512, 1024}, Case{64, 512, 32768}, Case{1, 4096, 4096}, Case{0, 512, 0}}) {
        Volume volume(clusters(c.sectorsPerCluster, c.bytesPerSector, 10, 20));
        const DriveFigures figures = volume.figures();
        EXPECT_EQ(figures.ClusterSize, c.clusterSize) << c.sectorsPerCluster;
        EXPECT_EQ(figures.DriveSize, c.clusterSize * 20);
        EXPECT_EQ(figures.DriveFree, c.clusterSize * 10);
    }
}

// The cluster size falls back to 1, not to -1 like the two sizes, so slack computed from it cannot
// turn negative.
TEST(FormDriveFigures, ADriveThatIsNotReadyShowsNoSizesAndAClusterOfOneByte) {
    Volume unreadable(std::nullopt);
    const ValueFormat format;
    for (char letter : {'c', 'q'}) {
        const DriveFigures figures =
            FormDriveFigures(unreadable.fileSystem, unreadable.drives, letter);
        EXPECT_EQ(figures.DriveSize, -1) << letter;
        EXPECT_EQ(figures.DriveFree, -1) << letter;
        EXPECT_EQ(figures.ClusterSize, 1) << letter;
        EXPECT_EQ(format.FormatSize(figures.DriveSize), "n/a");
        // No walk runs, so no folder and no file slack adds up.
        EXPECT_EQ(format.FormatSize(FolderSlack(0, figures.ClusterSize)), "0 b");
    }
}

// Slack is the cluster size less the remainder of the size: 4097 leaves 1, so 4095 bytes are
// slack. With no remainder the result is a full 4096, not 0, and this holds for an empty file too.
TEST(FileSlack, FillsTheLastClusterAndAWholeOneForAnExactMultiple) {
    struct Case {
        std::int64_t size;
        std::int64_t slack;
    };
    const std::vector<Case> cases = {{0, 4096},
                                     {1, 4095},
                                     {4095, 1},
                                     {4096, 4096},
                                     {4097, 4095},
                                     {8192, 4096},
                                     // Sizes past 32 bits keep their true remainder.
                                     {kTwoTo32 + 1, 4095},
                                     {5 * kTwoTo32 + 4096, 4096}};
    for (const Case& c : cases) {
        EXPECT_EQ(FileSlack(c.size, 4096), c.slack) << "size " << c.size;
    }
}

// The folder count is multiplied by the cluster size as given: 1000 * 2048 is 2048000 bytes, or
// 1.95 mb, which prints as 2.0.
TEST(FolderSlack, CountsOneClusterPerFolderBelowTheRoot) {
    EXPECT_EQ(FolderSlack(1000, 2048), 2048000);
    EXPECT_EQ(ValueFormat().FormatSize(FolderSlack(1000, 2048)), "2.0 mb");
    EXPECT_EQ(FolderSlack(0, 4096), 0);
    // Three million folders of 1 MiB clusters: far past 32 bits.
    EXPECT_EQ(FolderSlack(3'000'000, 1 << 20), std::int64_t{3'000'000} << 20);
}

}  // namespace
}  // namespace vorlent
