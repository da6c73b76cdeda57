#pragma once
// The figures of a drive that the scan shows beside its own totals: its size, its free space
// and its cluster size, read once from the volume.

#include <cstdint>

namespace vorlent {

struct DriveFigures {
    std::int64_t DriveSize = 0;    // -1: the drive is not ready
    std::int64_t DriveFree = 0;    // -1: the drive is not ready
    std::int64_t ClusterSize = 0;  // bytes per cluster
};

}  // namespace vorlent
