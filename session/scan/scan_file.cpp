#include "session/scan/scan_file.h"

#include "engine/text.h"

namespace vorlent {

char ScanFile::letter() const {
    const std::optional<ExportDrive>& drive = tree->metadata.drive;
    return drive ? lowerAscii(drive->letter) : 'c';
}

std::string ScanFile::folderText() const {
    const std::optional<ExportDrive>& drive = tree->metadata.drive;
    // "C:\home\me" names a directory's place; "C:\" a whole drive.
    if (!drive || drive->rootText.size() <= 3 || drive->rootText[2] != '\\')
        return {};
    return drive->rootText.substr(2);
}

bool ScanFile::figuresKnown() const {
    const std::optional<ExportDrive>& drive = tree->metadata.drive;
    return drive && drive->driveSize >= 0 && drive->clusterSize > 0;
}

std::optional<ScanFile> readScanFile(const std::string& path, std::string& problem,
                                     const ExportReadLimits& limits) {
    ExportReadResult read = readExportFile(path, limits);
    if (!read.tree) {
        problem = path + ": " + read.message();
        return std::nullopt;
    }
    return ScanFile{path, std::shared_ptr<const ExportTree>(std::move(read.tree))};
}

Drive scanFileDrive(const ScanFile& file, char letter, const std::string& rootPath) {
    Drive drive;
    drive.letter = lowerAscii(letter);
    drive.mountPoint = rootPath;
    if (file.tree->metadata.drive)
        drive.fileSystemType = file.tree->metadata.drive->fileSystemName;
    return drive;
}

}  // namespace vorlent
