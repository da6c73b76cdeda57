#include "engine/export/export_walk.h"

#include <memory>
#include <string_view>
#include <vector>

#include "engine/export/folder_prefetch.h"

namespace vorlent {

namespace {

ExportItem fileItem(const DirEntry& entry, std::string_view name, std::uint64_t folderDevice) {
    ExportItem item;
    item.name = name;
    item.size = entry.size;
    item.allocated = entry.allocated;
    item.modified = entry.modified;
    if (entry.device != folderDevice)
        item.device = entry.device;
    item.inode = entry.inode;
    item.linkCount = entry.linkCount;
    item.notRegular = entry.symbolicLink || (entry.attributes & kSystem) != 0;
    return item;
}

// A folder being written: its listed entries and how far they are written.
struct Frame {
    std::shared_ptr<PrefetchedFolder> folder;
    std::size_t next = 0;
};

}  // namespace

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

    FolderPrefetch prefetch(options.threads > 1 ? options.threads - 1 : 0,
                            options.starter ? *options.starter : systemThreads(), stopRequested);
    std::vector<Frame> frames;
    frames.push_back({prefetch.start(std::move(start.listing))});
    prefetch.awaitListed(*frames.back().folder);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        PrefetchedFolder& folder = *frame.folder;
        if (frame.next == folder.items.size()) {
            prefetch.written(folder);
            frames.pop_back();
            writer.closeFolder();
            continue;
        }
        PrefetchedFolder::Item& item = folder.items[frame.next++];
        const std::string_view name =
            std::string_view(folder.names).substr(item.nameOffset, item.nameLength);
        if (!item.folder) {
            writer.file(fileItem(item.entry, name, folderDevice));
            ++counts.files;
            continue;
        }
        ++counts.folders;
        ExportItem written;
        written.name = name;
        written.readError = item.readError;
        written.otherVolume = item.otherVolume;
        writer.openFolder(written);
        std::shared_ptr<PrefetchedFolder> child = std::move(item.folder);
        prefetch.awaitListed(*child);
        // The frame reference dies with the push below.
        frames.push_back({std::move(child)});
    }
    return counts;
}

}  // namespace vorlent
