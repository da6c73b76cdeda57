#include "engine/export/export_walk.h"

#include <memory>
#include <string_view>
#include <vector>

#include "engine/export/folder_prefetch.h"
#include "engine/fs/budget/descriptor_table.h"

namespace vorlent {

namespace {

// Thousands of found folders wait open at once.
constexpr int kDescriptorSlots = 8192;

// A folder being written: its listed entries and how far they are written.
struct Frame {
    std::shared_ptr<PrefetchedFolder> folder;
    std::size_t nextSubfolder = 0;
    std::size_t textWritten = 0;  // of its files' text
};

}  // namespace

void reserveExportDescriptors() {
    reserveDescriptorSlots(kDescriptorSlots);
}

ExportCounts exportDrive(const ScanDrive& drive, FileSystem& fileSystem, ExportWriter& writer,
                         std::string_view rootName, const ExportWalkOptions& options,
                         const std::atomic<bool>& stopRequested) {
    ExportCounts counts;
    const std::uint64_t folderDevice = options.rootDevice.value_or(0);
    WalkStart start = openWalkStart(drive, fileSystem);
    ExportItem root;
    root.name = rootName;
    root.device = options.rootDevice;
    root.readError = !start.listing;
    writer.openFolder(root);
    if (!start.listing) {
        writer.closeFolder();
        return counts;
    }

    reserveExportDescriptors();
    FolderPrefetch prefetch(options.threads > 1 ? options.threads - 1 : 0,
                            options.starter ? *options.starter : systemThreads(), stopRequested,
                            folderDevice);
    std::vector<Frame> frames;
    frames.push_back({prefetch.start(std::move(start.listing))});
    prefetch.awaitListed(*frames.back().folder);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        PrefetchedFolder& folder = *frame.folder;
        const std::string_view text = folder.filesText;
        if (frame.nextSubfolder == folder.subfolders.size()) {
            writer.files(text.substr(frame.textWritten));
            counts.files += folder.files;
            prefetch.written(folder);
            frames.pop_back();
            writer.closeFolder();
            continue;
        }
        PrefetchedFolder::Subfolder& subfolder = folder.subfolders[frame.nextSubfolder++];
        writer.files(text.substr(frame.textWritten, subfolder.textAt - frame.textWritten));
        frame.textWritten = subfolder.textAt;
        ++counts.folders;
        ExportItem written;
        written.name = std::string_view(folder.subfolderNames)
                           .substr(subfolder.nameOffset, subfolder.nameLength);
        written.readError = subfolder.readError;
        written.otherVolume = subfolder.otherVolume;
        writer.openFolder(written);
        std::shared_ptr<PrefetchedFolder> child = std::move(subfolder.folder);
        prefetch.awaitListed(*child);
        // The frame reference dies with the push below.
        frames.push_back({std::move(child)});
    }
    return counts;
}

}  // namespace vorlent
