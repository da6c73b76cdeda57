#include "session/report/export_scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "engine/export/export_walk.h"
#include "engine/export/export_writer.h"
#include "engine/export/output_thread.h"
#include "engine/fs/volume.h"
#include "engine/text.h"
#include "engine/walk/scan_drive.h"
#include "engine/walk/walk_threads.h"

#ifndef VORLENT_VERSION
#define VORLENT_VERSION "1.0"
#endif

namespace vorlent {

namespace {

ExportMetadata metadataOf(const ExportScanParts& parts, const ScanDrive& drive) {
    ExportMetadata metadata;
    metadata.programName = "vorlent";
    metadata.programVersion = VORLENT_VERSION;
    metadata.timestamp = static_cast<std::int64_t>(std::time(nullptr));
    if (!drive.drive)
        return metadata;
    const DriveFigures figures = FormDriveFigures(parts.fileSystem, parts.drives, parts.letter);
    ExportDrive exported;
    exported.letter = lowerAscii(parts.letter);
    // As the report names the root: "C:\", or "C:\home\me" for a directory.
    const std::string rootText = toUpperAscii(drive.rootText);
    exported.rootText =
        parts.folderText.empty() ? rootText : rootText.substr(0, 2) + parts.folderText;
    exported.mountPoint = drive.drive->mountPoint;
    if (const std::optional<VolumeInformation> information =
            parts.fileSystem.volumeInformation(drive.drive->mountPoint))
        exported.fileSystemName = information->fileSystemName;
    exported.driveSize = figures.DriveSize;
    exported.driveFree = figures.DriveFree;
    exported.clusterSize = figures.ClusterSize;
    metadata.drive = std::move(exported);
    return metadata;
}

}  // namespace

std::optional<std::string> exportScan(const ExportScanParts& parts) {
    const ScanDrive drive = resolveScanDrive(parts.letter, parts.drives);
    if (!drive.drive)
        return std::string("there is no drive ") + lowerAscii(parts.letter) + ":";
    const bool toStandardOutput = parts.outputPath == "-";
    const int fd = toStandardOutput ? -1
                                    : open(parts.outputPath.c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (!toStandardOutput && fd < 0)
        return "cannot write " + parts.outputPath + ": " + std::strerror(errno);

    reserveExportDescriptors();
    int writeError = 0;
    std::FILE* out = parts.standardOutput;
    // A file is written on a thread of its own while the walk goes on.
    std::optional<OutputThread> output;
    if (fd >= 0)
        output.emplace(fd, systemThreads());
    ExportWriter writer([&output, out, &writeError](std::string_view bytes) {
        if (output)
            return output->write(bytes);
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
                             std::fflush(out) == 0;
        if (!written)
            writeError = errno;
        return written;
    });
    writer.begin(metadataOf(parts, drive));
    const std::string& root = drive.drive->mountPoint;
    struct stat status;
    std::optional<std::uint64_t> rootDevice;
    if (::stat(root.c_str(), &status) == 0)
        rootDevice = status.st_dev;
    const std::atomic<bool> neverStopped{false};
    const unsigned threads = parts.threads != 0 ? parts.threads : defaultWalkThreads(root);
    exportDrive(drive, parts.fileSystem, writer, root, {rootDevice, threads, nullptr},
                neverStopped);
    bool written = writer.finish();
    if (output) {
        int error = 0;
        if (!output->finish(error) && written) {
            writeError = error;
            written = false;
        }
        output.reset();
    }
    if (!toStandardOutput && ::close(fd) != 0 && written) {
        writeError = errno;
        written = false;
    }
    if (written)
        return std::nullopt;
    // What was written stays: the path may name anything the user chose (a device, a pipe),
    // and only the user knows whether it may go.
    return "cannot write " + parts.outputPath + ": " +
           std::strerror(writeError != 0 ? writeError : EIO);
}

}  // namespace vorlent
