#include "engine/fs/volume.h"

#include <optional>

namespace vorlent {

namespace {

constexpr std::int64_t kUnreadable = -1;

// The product of the figures; unreadable when it does not fit, since no volume has such a
// size and a wrapped product would pass for a real one.
std::int64_t productOf(std::int64_t a, std::int64_t b, std::int64_t c = 1) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product) || __builtin_mul_overflow(product, c, &product)) {
        return kUnreadable;
    }
    return product;
}

std::int64_t fromFreeSpace(const FreeSpaceFigures& figures, VolumeQuery kind) {
    switch (kind) {
        case VolumeQuery::SectorsPerCluster:
            return figures.sectorsPerCluster;
        case VolumeQuery::BytesPerSector:
            return figures.bytesPerSector;
        case VolumeQuery::FreeClusters:
            return figures.freeClusters;
        case VolumeQuery::TotalClusters:
            return figures.totalClusters;
        case VolumeQuery::TotalBytes:
            return productOf(figures.sectorsPerCluster, figures.bytesPerSector,
                             figures.totalClusters);
        case VolumeQuery::FreeBytes:
            return productOf(figures.sectorsPerCluster, figures.bytesPerSector,
                             figures.freeClusters);
        case VolumeQuery::BytesPerCluster:
            return productOf(figures.sectorsPerCluster, figures.bytesPerSector);
        default:
            return kUnreadable;
    }
}

// The names are compared exactly, letter case included: "FAT32" and "fat" are other names.
std::int64_t fileSystemType(const std::string& name) {
    if (name == "FAT")
        return 1;
    if (name == "HPFS")
        return 2;
    if (name == "NTFS")
        return 3;
    return 0;
}

std::int64_t fromVolumeInformation(const VolumeInformation& information, VolumeQuery kind) {
    switch (kind) {
        case VolumeQuery::SerialNumber:
            return information.serialNumber;
        case VolumeQuery::FileSystemType:
            return fileSystemType(information.fileSystemName);
        case VolumeQuery::FileSystemFlags:
            // Flags beyond 63 bits do not occur; the low bits are the ones that mean something.
            return static_cast<std::int64_t>(information.flags & 0x7fffffffffffffffull);
        case VolumeQuery::MaximumNameLength:
            return information.maximumNameLength;
        default:
            return kUnreadable;
    }
}

bool usesVolumeInformation(VolumeQuery kind) {
    return kind == VolumeQuery::SerialNumber || kind == VolumeQuery::FileSystemType ||
           kind == VolumeQuery::FileSystemFlags || kind == VolumeQuery::MaximumNameLength;
}

}  // namespace

std::int64_t QueryVolume(FileSystem& fileSystem, const DriveTable& drives, char letter,
                         VolumeQuery kind) {
    const Drive* drive = drives.find(letter);
    if (drive == nullptr)
        return kUnreadable;
    if (usesVolumeInformation(kind)) {
        const std::optional<VolumeInformation> information =
            fileSystem.volumeInformation(drive->mountPoint);
        return information ? fromVolumeInformation(*information, kind) : kUnreadable;
    }
    const std::optional<FreeSpaceFigures> figures = fileSystem.freeSpace(drive->mountPoint);
    return figures ? fromFreeSpace(*figures, kind) : kUnreadable;
}

DriveFigures FormDriveFigures(FileSystem& fileSystem, const DriveTable& drives, char letter) {
    // The volume's figures are read once; each kind is formed from them as QueryVolume forms it.
    const Drive* drive = drives.find(letter);
    const std::optional<FreeSpaceFigures> read =
        drive ? fileSystem.freeSpace(drive->mountPoint) : std::nullopt;
    const auto query = [&read](VolumeQuery kind) {
        return read ? fromFreeSpace(*read, kind) : kUnreadable;
    };
    DriveFigures figures;
    figures.DriveSize = query(VolumeQuery::TotalBytes);
    figures.DriveFree = query(VolumeQuery::FreeBytes);
    // A drive that cannot be read gives -1 twice, so the product is 1.
    figures.ClusterSize =
        productOf(query(VolumeQuery::BytesPerSector), query(VolumeQuery::SectorsPerCluster));
    return figures;
}

}  // namespace vorlent
