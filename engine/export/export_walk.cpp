#include "engine/export/export_walk.h"

#include <memory>
#include <vector>

#include "engine/walk/walk_rules.h"

namespace vorlent {

namespace {

ExportItem fileItem(const DirEntry& entry, std::uint64_t folderDevice) {
    ExportItem item;
    item.name = entry.name;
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

}  // namespace

ExportCounts exportDrive(const ScanDrive& drive, FileSystem& fileSystem, ExportWriter& writer,
                         std::string_view rootName, std::optional<std::uint64_t> rootDevice,
                         const std::atomic<bool>& stopRequested) {
    ExportCounts counts;
    const std::uint64_t folderDevice = rootDevice.value_or(0);
    WalkStart start = openWalkStart(drive, fileSystem);
    ExportItem root;
    root.name = rootName;
    root.device = rootDevice;
    root.readError = !start.listing;
    writer.openFolder(root);
    if (!start.listing) {
        writer.closeFolder();
        return counts;
    }

    std::vector<std::unique_ptr<DirectoryListing>> listings;
    listings.push_back(std::move(start.listing));
    DirEntry entry;
    EntryFetch fetch(stopRequested);
    while (!listings.empty()) {
        DirectoryListing& listing = *listings.back();
        if (!fetch.next(listing, entry)) {
            listings.pop_back();
            writer.closeFolder();
            continue;
        }
        if (!entry.isDirectory()) {
            writer.file(fileItem(entry, folderDevice));
            ++counts.files;
            continue;
        }
        if (isDotEntry(entry.name))
            continue;
        ++counts.folders;
        ListedSubfolder opened = listing.openSubfolderTelling(entry.name, kEveryEntry);
        ExportItem folder;
        folder.name = entry.name;
        folder.readError = !opened.listing && !opened.mountPoint;
        folder.otherVolume = opened.mountPoint;
        writer.openFolder(folder);
        if (opened.listing) {
            // The listing reference dies with the push below.
            listings.push_back(std::move(opened.listing));
            fetch.listingOpened();
        } else {
            // A folder that is not listed is written empty, as the scan counts it.
            writer.closeFolder();
        }
    }
    return counts;
}

}  // namespace vorlent
