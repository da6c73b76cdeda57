#pragma once
// Drive figures and slack: the space a volume has allocated that holds no data, because
// files and folders occupy whole clusters.

#include <cstdint>

#include "engine/capped_sum.h"
#include "engine/fs/drive_figures.h"
#include "engine/fs/drive_table.h"
#include "engine/fs/file_system.h"

namespace vorlent {

enum class VolumeQuery {
    SectorsPerCluster = 1,
    BytesPerSector = 2,
    FreeClusters = 3,
    TotalClusters = 4,
    TotalBytes = 5,
    FreeBytes = 6,
    SerialNumber = 7,
    BytesPerCluster = 8,
    FileSystemType = 9,
    FileSystemFlags = 10,
    MaximumNameLength = 11,
};

// One figure of the volume of a drive letter; -1 when it cannot be read.
std::int64_t QueryVolume(FileSystem& fileSystem, const DriveTable& drives, char letter,
                         VolumeQuery kind);

// DriveSize, DriveFree and ClusterSize of a letter, formed in that order.
DriveFigures FormDriveFigures(FileSystem& fileSystem, const DriveTable& drives, char letter);

// The slack of one file of that size: a whole cluster for an exact multiple, 0 included.
// Only called while clusterSize is greater than 0.
inline std::int64_t FileSlack(std::int64_t size, std::int64_t clusterSize) {
    return clusterSize - size % clusterSize;
}

// One whole cluster for every folder below the root; stops at the largest value.
inline std::int64_t FolderSlack(std::int64_t totalFolders, std::int64_t clusterSize) {
    return cappedProduct(totalFolders, clusterSize);
}

}  // namespace vorlent
