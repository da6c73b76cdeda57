#include "ui/scan_file_parts.h"

#include <memory>
#include <utility>

#include "engine/export/scan_file_routing.h"
#include "ui/vorlent_app.h"

namespace vorlent {

std::optional<ScanFileDrive> addScanFile(AppParts& parts, const ScanFile& file) {
    char letter = 'z';
    while (letter >= 'c' && parts.drives.find(letter))
        --letter;
    if (letter < 'c')
        return std::nullopt;
    // No absolute path, so that it names no folder of the machine: "scan.json:/srv".
    const std::size_t slash = file.path.find_last_of('/');
    const std::string rootPath =
        (slash == std::string::npos ? file.path : file.path.substr(slash + 1)) + ":" +
        file.tree->rootName;

    auto fileSystem = std::make_unique<ExportFileSystem>(rootPath, file.tree);
    ExportFileSystem& opened = *fileSystem;
    if (!parts.duplicateFileSystem)
        return std::nullopt;
    parts.duplicateFileSystem = std::make_unique<DupDialogFileSystemWithScanFile>(
        std::move(parts.duplicateFileSystem), opened);
    parts.fileSystem = std::make_unique<FileSystemWithScanFile>(std::move(parts.fileSystem),
                                                                std::move(fileSystem));
    parts.drives.add(scanFileDrive(file, letter, rootPath));
    return ScanFileDrive{letter, file.path, &opened};
}

std::optional<std::string> rereadScanFile(const ScanFileDrive& drive) {
    std::string problem;
    std::optional<ScanFile> file = readScanFile(drive.path, problem);
    if (!file)
        return problem;
    drive.fileSystem->replaceTree(std::move(file->tree));
    return std::nullopt;
}

}  // namespace vorlent
