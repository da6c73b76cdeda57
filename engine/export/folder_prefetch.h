#pragma once
// Folders listed ahead of an export, on several threads, handed out in depth-first order: the
// export writes its entries in that order, and the listing (a status read per file) is what
// takes the time. Helper threads take the waiting folder that comes first in that order, so
// they list what the export needs next; the export lists a folder itself when no helper has
// taken it yet. At most a window of folders is held listed and not yet written, so memory
// stays bounded by that window times the widest folder, whatever the number of files.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/fs/file_system.h"
#include "engine/threads/thread_starter.h"

namespace vorlent {

// One folder to list: its open listing until it is listed, then its entries. The helper that
// lists it formats its files' text too, so that the export's own thread only hands text on.
struct PrefetchedFolder {
    std::unique_ptr<DirectoryListing> listing;
    // Its files' text as the export writes it, in listing order, subfolders left out.
    std::string filesText;
    std::int64_t files = 0;
    // Its subfolders in listing order, each with where it comes in the files' text.
    struct Subfolder {
        std::size_t textAt = 0;      // the files' text before it ends here
        std::size_t nameOffset = 0;  // in subfolderNames
        std::size_t nameLength = 0;
        std::shared_ptr<PrefetchedFolder> folder;
        bool readError = false;    // not listed: it could not be read
        bool otherVolume = false;  // not listed: a mount point
    };
    std::vector<Subfolder> subfolders;
    std::string subfolderNames;
    // Its place in depth-first order: the places of its folder entries from the root down.
    std::vector<std::uint32_t> place;
    // 0 waiting, 1 being listed, 2 listed.
    std::atomic<int> state{0};
    bool held = false;  // counted in the window from its listing to its writing
};

class FolderPrefetch {
public:
    // Lists on the caller's thread and helpers more (none: the caller alone); a file's
    // device is written where it differs from folderDevice.
    FolderPrefetch(unsigned helpers, ThreadStarter& starter, const std::atomic<bool>& stop,
                   std::uint64_t folderDevice);
    // Stops the helpers and waits for them.
    ~FolderPrefetch();
    FolderPrefetch(const FolderPrefetch&) = delete;
    FolderPrefetch& operator=(const FolderPrefetch&) = delete;

    // The root to start from; its listing is taken over.
    std::shared_ptr<PrefetchedFolder> start(std::unique_ptr<DirectoryListing> root);
    // Returns once the folder is listed (listing it here when no helper has taken it).
    void awaitListed(PrefetchedFolder& folder);
    // The export is done with a listed folder's entries.
    void written(PrefetchedFolder& folder);

private:
    void offer(std::shared_ptr<PrefetchedFolder> folder);
    // Lists the folder; returns its first subfolder when asked to keep it (taken already).
    std::shared_ptr<PrefetchedFolder> list(PrefetchedFolder& folder, bool keepFirst);
    void help();

    static constexpr std::size_t kWindow = 65536;
    static constexpr int kLooksBeforeSleeping = 64;
    static constexpr std::size_t kFoldersTakenAtOnce = 8;

    const std::atomic<bool>& stop_;
    const std::uint64_t folderDevice_;
    std::mutex mutex_;
    std::condition_variable work_;    // for the helpers: a folder waits, or the window opened
    std::condition_variable listed_;  // for the export: a folder was listed
    // In depth-first order; the export may have taken one already (its state tells).
    using Waiting = std::map<std::vector<std::uint32_t>, std::shared_ptr<PrefetchedFolder>>;
    Waiting waiting_;
    // Listed or being listed, not yet written; changed without the lock.
    std::atomic<std::size_t> held_{0};
    // Wake-ups and locks only where someone waits: they cost more than the listing of a small
    // folder.
    std::size_t idleHelpers_ = 0;
    std::atomic<bool> exportWaits_{false};
    std::atomic<bool> ending_{false};
    std::atomic<std::size_t> waitingCount_{0};  // waiting_'s size, read without the lock
    std::vector<StartedThread> helpers_;
};

}  // namespace vorlent
