#include "engine/export/folder_prefetch.h"

#include <thread>
#include <utility>

#include "engine/export/export_writer.h"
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

FolderPrefetch::FolderPrefetch(unsigned helpers, ThreadStarter& starter,
                               const std::atomic<bool>& stop, std::uint64_t folderDevice)
    : stop_(stop), folderDevice_(folderDevice) {
    for (unsigned helper = 0; helper < helpers; ++helper) {
        StartedThread started = starter.start([this] { help(); });
        if (!started)
            break;  // the export goes on with the threads it has
        helpers_.push_back(std::move(started));
    }
}

FolderPrefetch::~FolderPrefetch() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    work_.notify_all();
    for (StartedThread& helper : helpers_)
        helper.thread.join();
}

std::shared_ptr<PrefetchedFolder> FolderPrefetch::start(std::unique_ptr<DirectoryListing> root) {
    auto folder = std::make_shared<PrefetchedFolder>();
    folder->listing = std::move(root);
    offer(folder);
    return folder;
}

void FolderPrefetch::offer(std::shared_ptr<PrefetchedFolder> folder) {
    std::lock_guard lock(mutex_);
    std::vector<std::uint32_t> place = folder->place;
    waiting_.emplace(std::move(place), std::move(folder));
    ++waitingCount_;
    if (idleHelpers_ > 0)
        work_.notify_one();
}

void FolderPrefetch::awaitListed(PrefetchedFolder& folder) {
    int expected = 0;
    if (folder.state.load() == 2)
        return;
    if (folder.state.compare_exchange_strong(expected, 1)) {
        ++held_;
        folder.held = true;
        list(folder, false);
        return;
    }
    // A folder being listed is mostly done within microseconds: a sleep and a wake-up would
    // cost more.
    for (int look = 0; look < kLooksBeforeSleeping; ++look) {
        if (folder.state.load() == 2)
            return;
        std::this_thread::yield();
    }
    std::unique_lock lock(mutex_);
    exportWaits_ = true;
    while (folder.state.load() != 2)
        listed_.wait(lock);
    exportWaits_ = false;
}

void FolderPrefetch::written(PrefetchedFolder& folder) {
    folder.filesText.clear();
    folder.filesText.shrink_to_fit();
    folder.subfolders.clear();
    folder.subfolders.shrink_to_fit();
    folder.subfolderNames.clear();
    folder.subfolderNames.shrink_to_fit();
    if (!std::exchange(folder.held, false))
        return;
    // Helpers that found the window full sleep until a quarter of it is written, and then go
    // on together, rather than being woken for every folder.
    if (held_-- == kWindow - kWindow / 4) {
        std::lock_guard lock(mutex_);
        if (idleHelpers_ > 0)
            work_.notify_all();
    }
}

std::shared_ptr<PrefetchedFolder> FolderPrefetch::list(PrefetchedFolder& folder, bool keepFirst) {
    DirEntry entry;
    EntryFetch fetch(stop_);
    std::vector<std::shared_ptr<PrefetchedFolder>> found;
    std::uint32_t entries = 0;
    while (folder.listing && fetch.next(*folder.listing, entry)) {
        if (entry.isDirectory() && isDotEntry(entry.name))
            continue;
        const std::uint32_t place = entries++;
        if (!entry.isDirectory()) {
            ExportWriter::appendFile(folder.filesText, fileItem(entry, folderDevice_));
            ++folder.files;
            continue;
        }
        PrefetchedFolder::Subfolder subfolder;
        subfolder.textAt = folder.filesText.size();
        subfolder.nameOffset = folder.subfolderNames.size();
        subfolder.nameLength = entry.name.size();
        folder.subfolderNames.append(entry.name);
        std::unique_ptr<DirectoryListing> opened =
            folder.listing->openSubfolder(entry.name, kEveryEntry);
        const bool mountPoint = !opened && folder.listing->refusedMountPoint();
        subfolder.readError = !opened && !mountPoint;
        subfolder.otherVolume = mountPoint;
        subfolder.folder = std::make_shared<PrefetchedFolder>();
        subfolder.folder->listing = std::move(opened);
        subfolder.folder->place = folder.place;
        subfolder.folder->place.push_back(place);
        if (subfolder.folder->listing)
            found.push_back(subfolder.folder);
        else
            subfolder.folder->state = 2;  // nothing to list: written empty, held by nobody
        folder.subfolders.push_back(std::move(subfolder));
    }
    folder.listing.reset();
    // Without helpers the export takes each folder itself as it comes to it.
    if (helpers_.empty())
        found.clear();
    // A helper goes on down into the first subfolder itself, as a walking thread does: each
    // helper stays in a part of the tree of its own, where it meets the others' folders less.
    std::shared_ptr<PrefetchedFolder> kept;
    if (keepFirst && !found.empty()) {
        int expected = 0;
        if (found.front()->state.compare_exchange_strong(expected, 1)) {
            kept = std::move(found.front());
            ++held_;
            kept->held = true;
        }
        found.erase(found.begin());
    }
    if (!found.empty()) {
        // The queue's entries are made before the lock is taken, so that it is held briefly.
        Waiting made;
        for (std::shared_ptr<PrefetchedFolder>& next : found) {
            std::vector<std::uint32_t> place = next->place;
            made.emplace(std::move(place), std::move(next));
        }
        std::lock_guard lock(mutex_);
        waiting_.merge(made);
        waitingCount_ += found.size();
        for (std::size_t woken = 0; woken < found.size() && woken < idleHelpers_; ++woken)
            work_.notify_one();
    }
    // The export either sees the folder listed or has said it waits, under the lock.
    folder.state = 2;
    if (exportWaits_) {
        std::lock_guard lock(mutex_);
        listed_.notify_one();
    }
    return kept;
}

void FolderPrefetch::help() {
    while (true) {
        // Looks without the lock first: a folder is mostly found within microseconds.
        for (int look = 0; look < kLooksBeforeSleeping && waitingCount_.load() == 0 && !ending_;
             ++look)
            std::this_thread::yield();
        // A few folders at a time, the first in depth-first order: the lock is taken less.
        Waiting::node_type taken[kFoldersTakenAtOnce];
        std::size_t count = 0;
        {
            std::unique_lock lock(mutex_);
            while (!ending_ && (waiting_.empty() || held_ >= kWindow)) {
                ++idleHelpers_;
                work_.wait(lock);
                --idleHelpers_;
            }
            if (ending_)
                return;
            while (count < kFoldersTakenAtOnce && !waiting_.empty())
                taken[count++] = waiting_.extract(waiting_.begin());
            waitingCount_ -= count;
        }
        for (std::size_t next = 0; next < count; ++next) {
            std::shared_ptr<PrefetchedFolder> folder = std::move(taken[next].mapped());
            int expected = 0;
            if (!folder->state.compare_exchange_strong(expected, 1))
                continue;  // the export took it itself
            ++held_;
            folder->held = true;
            while (folder)
                folder = list(*folder, held_ < kWindow);
        }
    }
}

}  // namespace vorlent
