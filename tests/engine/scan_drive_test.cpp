/*
 * Checks how a drive letter becomes the start of a walk. resolveScanDrive looks the letter up in a
 * DriveTable, and openWalkStart turns the result into a root path and, where possible, an open
 * listing. The memory file system counts open listings, which shows whether they are all released.
 */
#include "engine/walk/scan_drive.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/walk_fixtures.h"
#include "tests/support/memory_file_system.h"

namespace vorlent {
namespace {

TEST(ScanDriveTest, ResolvesALetterInEitherCaseAndKeepsTheCaseInTheRootText) {
    DriveTable drives;
    drives.add(walktest::driveAt('c', "/c"));
    struct Case {
        char letter;
        const char* rootText;
        const char* mountPoint;  // nullptr: the letter names no volume
    };
    for (const Case& c : {Case{'c', "c:\\", "/c"}, Case{'C', "C:\\", "/c"},
                          Case{'q', "q:\\", nullptr}, Case{'Q', "Q:\\", nullptr}}) {
        SCOPED_TRACE(c.rootText);
        const ScanDrive drive = resolveScanDrive(c.letter, drives);
        EXPECT_EQ(drive.letter, c.letter);
        EXPECT_EQ(drive.rootText, c.rootText);
        // An assertion, because the checks below read through the optional, which must not be
        // empty there.
        ASSERT_EQ(drive.drive.has_value(), c.mountPoint != nullptr);
        if (c.mountPoint) {
            EXPECT_EQ(drive.drive->mountPoint, c.mountPoint);
            // The volume keeps the letter from the table, so asking for 'C' gives drive.letter 'C'
            // but drive.drive->letter 'c'.
            EXPECT_EQ(drive.drive->letter, 'c');
        }
    }
}

TEST(ScanDriveTest, AWalkStartsAtTheMountPointWithTheRootTextWithoutItsBackslash) {
    MemoryFileSystem fs;
    fs.addFile("/c/f", 1);
    DriveTable drives;
    drives.add(walktest::driveAt('c', "/c"));

    const ScanDrive lowerC = resolveScanDrive('c', drives);
    WalkStart start = openWalkStart(lowerC, fs);
    EXPECT_EQ(start.rootPath, "c:");
    ASSERT_TRUE(start.listing);
    // Releases the first listing before the cases that must yield none.
    start.listing.reset();

    // No volume, or a root that cannot be listed: the path text, but no listing.
    const ScanDrive noVolume = resolveScanDrive('Q', drives);
    start = openWalkStart(noVolume, fs);
    EXPECT_EQ(start.rootPath, "Q:");
    EXPECT_FALSE(start.listing);
    // The table is unchanged, so 'C' still resolves to a volume; it is opening its root that
    // fails.
    fs.setUnreadable("/c");
    const ScanDrive upperC = resolveScanDrive('C', drives);
    start = openWalkStart(upperC, fs);
    EXPECT_EQ(start.rootPath, "C:");
    EXPECT_FALSE(start.listing);
    // Zero only if the reset listing was closed and the failed start left none open.
    EXPECT_EQ(fs.openListings(), 0);
}

}  // namespace
}  // namespace vorlent
