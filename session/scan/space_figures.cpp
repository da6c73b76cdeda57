#include "session/scan/space_figures.h"

#include <algorithm>

namespace vorlent {

namespace {

std::string sizeWithBytes(std::int64_t bytes, const ValueFormat& format) {
    return format.FormatSize(bytes) + " (" + format.FormatCount(bytes) + " bytes)";
}

// One point of the gap, its words wrapped at a tooltip's width, the later lines indented
// deeper than the first.
std::string point(const std::string& text) {
    constexpr std::size_t kWidth = 78;
    const std::string first = "  ";
    const std::string later = "      ";
    std::string out = first;
    std::size_t lineLength = first.size();
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::size_t word = end - at;
        if (at > 0 && lineLength + 1 + word > kWidth) {
            out += "\n" + later;
            lineLength = later.size();
        } else if (at > 0) {
            out += ' ';
            ++lineLength;
        }
        out.append(text, at, word);
        lineLength += word;
        at = end + 1;
    }
    return out + "\n";
}

std::string counted(std::int64_t count, const char* one, const char* many,
                    const ValueFormat& format) {
    return format.FormatCount(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string folderSpaceText(const FolderRecord& record, const ValueFormat& format) {
    return "Total: " + sizeWithBytes(record.total(), format) +
           "\nSize on disk: " + sizeWithBytes(record.DiskBytes.get(), format);
}

SpaceGap spaceGapOf(const ScanModel& model) {
    SpaceGap gap;
    const ScanTotals& totals = model.totals;
    gap.driveReady = model.drive.DriveSize >= 0 && model.drive.DriveFree >= 0;
    if (model.root) {
        gap.fileSpace = std::max<std::int64_t>(model.root->record.total(), 0);
        gap.sizeOnDisk = std::max<std::int64_t>(model.root->record.DiskBytes.get(), 0);
    }
    if (gap.driveReady)
        gap.usedSpace = std::max<std::int64_t>(model.drive.DriveSize - model.drive.DriveFree, 0);
    gap.sparseBytes = std::max<std::int64_t>(totals.SparseBytes, 0);
    gap.extraLinkBytes = std::max<std::int64_t>(totals.ExtraLinkBytes, 0);
    gap.unreadableFolders = totals.UnreadableFolders;
    gap.mountPointsSkipped = totals.MountPointsSkipped;
    // Each file's size less its holes plus its blocks beyond its size is its size on disk, so
    // the blocks beyond the sizes are what is left of the size on disk; at the largest sums
    // (which stop there) the difference is taken as none.
    gap.partBlockBytes =
        std::max<std::int64_t>(gap.sizeOnDisk - (gap.fileSpace - gap.sparseBytes), 0);
    if (gap.usedSpace >= gap.sizeOnDisk)
        gap.restOfUsedSpace = gap.usedSpace - gap.sizeOnDisk;
    else
        gap.sizeOnDiskBeyondUsed = gap.sizeOnDisk - gap.usedSpace;
    return gap;
}

std::string spaceGapText(const SpaceGap& gap, const ValueFormat& format) {
    const auto size = [&](std::int64_t bytes) { return format.FormatSize(bytes); };
    std::string text =
        "File space is the sum of the sizes of the files scanned: " + size(gap.fileSpace) + ".\n";
    if (!gap.driveReady) {
        text += "The drive's used space could not be read.\n";
    } else {
        text += "The drive's used space (drive size less drive available) is " +
                size(gap.usedSpace) + ".\n";
    }
    text += "\nFrom file space to the used space:\n";
    text += point("less " + size(gap.sparseBytes) +
                  " in sparse files: their sizes count holes that take no room on the disk");
    text += point("plus " + size(gap.partBlockBytes) +
                  " for the unfilled ends of the files' last blocks and space allocated ahead");
    text += point("= " + size(gap.sizeOnDisk) + " on disk for the files scanned");
    if (gap.driveReady) {
        if (gap.sizeOnDiskBeyondUsed > 0) {
            text += point("less " + size(gap.sizeOnDiskBeyondUsed) +
                          " that the files share: blocks that copies, snapshots or compression "
                          "share, or files written during the scan");
        } else {
            text += point("plus " + size(gap.restOfUsedSpace) +
                          " of used space that no scanned file holds: the file system's own "
                          "records and the folders themselves, blocks reserved for the system, "
                          "files deleted while still open, and what lies in folders that could "
                          "not be read");
        }
        text += point("= " + size(gap.usedSpace) + " used");
    }
    text += "\nNot in file space:\n";
    text += point(size(gap.extraLinkBytes) +
                  " at further names of files with several hard links: each such file counts "
                  "once");
    text += point(counted(gap.unreadableFolders, "folder could not be read",
                          "folders could not be read", format) +
                  ": what they hold is not counted");
    text += point(counted(gap.mountPointsSkipped, "mount point was not entered",
                          "mount points were not entered", format) +
                  ": what lies there belongs to a drive of its own");
    text.pop_back();  // no line break after the last point
    return text;
}

}  // namespace vorlent
