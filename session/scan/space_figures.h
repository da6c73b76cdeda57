#pragma once
// What the space of a folder and of the drive is made of, as the windows tell it: a folder's
// total beside its size on disk (the folder tree's tooltip), and what lies between the scan's
// file space and the drive's used space (the tooltip of "File space"). Pure functions of the
// scan's figures, read once the scan has published them.

#include <cstdint>
#include <string>

#include "engine/scan_model.h"
#include "engine/value_format.h"

namespace vorlent {

// "Total: 12.3 mb (12,902,400 bytes)" and "Size on disk: 12.5 mb (13,107,200 bytes)", one per
// line.
std::string folderSpaceText(const FolderRecord& record, const ValueFormat& format);

// The figures between the files' sizes and the used space. Every figure is 0 or more.
struct SpaceGap {
    bool driveReady = false;
    std::int64_t fileSpace = 0;    // the sizes of the files scanned, a file with several links once
    std::int64_t usedSpace = 0;    // the drive's size less its space available
    std::int64_t sizeOnDisk = 0;   // the blocks the files scanned take
    std::int64_t sparseBytes = 0;  // sizes never written to the disk (holes)
    std::int64_t partBlockBytes = 0;  // blocks beyond the sizes: partly filled last blocks,
                                      // space allocated ahead
    std::int64_t extraLinkBytes = 0;  // sizes at the further links, not counted again
    std::int64_t unreadableFolders = 0;
    std::int64_t mountPointsSkipped = 0;
    // The used space that no scanned file holds, or by how much the files' size on disk
    // exceeds the used space (blocks shared by files, files written during the scan).
    std::int64_t restOfUsedSpace = 0;
    std::int64_t sizeOnDiskBeyondUsed = 0;
};

// The gap of the last scan; the model's tree must stand and its walk be over.
SpaceGap spaceGapOf(const ScanModel& model);

// The gap told for a newcomer, one point a line, each with its figure.
std::string spaceGapText(const SpaceGap& gap, const ValueFormat& format);

}  // namespace vorlent
