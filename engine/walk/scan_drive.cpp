/*
 * Looks a drive letter up in the drive table and opens the listing of its root for a walk.
 */
#include "engine/walk/scan_drive.h"

namespace vorlent {

ScanDrive resolveScanDrive(char letter, const DriveTable& drives) {
    ScanDrive scanDrive{letter, std::string{letter, ':', '\\'}, std::nullopt};
    if (const Drive* drive = drives.find(letter))
        scanDrive.drive = *drive;
    return scanDrive;
}

WalkStart openWalkStart(const ScanDrive& drive, FileSystem& fileSystem) {
    std::string_view rootPath = drive.rootText;
    // "c:\" becomes "c:", a view into the drive's own text, so the drive must outlive the result.
    if (rootPath.ends_with('\\'))
        rootPath.remove_suffix(1);
    WalkStart start{rootPath, nullptr};
    if (drive.drive)
        start.listing = fileSystem.openListing(drive.drive->mountPoint, kEveryEntry);
    return start;
}

}  // namespace vorlent
