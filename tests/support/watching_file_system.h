#pragma once
// A file system that passes every call on to another and lets a test watch its listings and
// hold a thread at a chosen open or entry, from any number of threads at once.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fs/file_system.h"
#include "tests/support/forwarding_file_system.h"
#include "tests/support/gate.h"

namespace vorlent::testsupport {

// Folders are named by their native path: the path a folder was opened by, or its parent's
// path, "/" and its name when a listing opened it by name.
class WatchingFileSystem final : public ForwardingFileSystem {
public:
    using OpenHook = std::function<void(const std::string& folder)>;
    // The folder, the entry just fetched and its place in the folder's listing (0 first).
    using FetchHook = std::function<void(const std::string& folder, const DirEntry&, int index)>;

    explicit WatchingFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

    // The hooks are set before the listings start and must be safe to call from several
    // threads. onOpen: each folder asked for, by path or by name, before it is opened, whether
    // or not it can be. onFetch: each entry fetched, once fetches() counts it.
    OpenHook onOpen;
    FetchHook onFetch;

    // A hold holds the first thread that comes to it at its gate until the test releases the
    // gate; later ones pass. Holds may be added while listings run; each gate outlives them.
    // The first open of that folder waits before the folder is opened (after onOpen).
    void holdAtOpen(std::string folder, Gate& gate);
    // The first listing of that folder to fetch that entry waits with the entry in hand.
    void holdAtEntry(std::string folder, std::string entry, Gate& gate);
    // The fetch of that number over all listings (1 the first) waits with its entry in hand.
    void holdAtFetch(int fetch, Gate& gate);

    // The entries fetched so far over all listings.
    int fetches() const { return fetches_.load(); }
    // The listings open now, and the most that were open at once.
    int openNow() const { return open_.load(); }
    int openMost() const { return most_.load(); }
    // The folders asked for by their path, in order, whether or not they could be opened; the
    // folders that listings opened by name are not among them.
    std::vector<std::string> openedByPath() const;

    std::unique_ptr<DirectoryListing> openListing(const std::string& folder,
                                                  std::string_view pattern) override;

private:
    class Listing;

    struct Hold {
        enum class At { Open, Entry, Fetch };
        At at = At::Open;
        std::string folder{};
        std::string entry{};
        int fetch = 0;
        Gate* gate = nullptr;
    };

    void addHold(Hold hold);
    // Takes each hold not yet taken that matches, in the order added, and waits at its gate.
    void waitAtHolds(const std::function<bool(const Hold&)>& matches);
    void opening(const std::string& folder);
    void fetched(const std::string& folder, const DirEntry& entry, int index);
    std::unique_ptr<DirectoryListing> watch(std::unique_ptr<DirectoryListing> listing,
                                            std::string folder);

    std::atomic<int> fetches_{0};
    std::atomic<int> open_{0};
    std::atomic<int> most_{0};
    std::atomic<int> holdsLeft_{0};  // spares the lock on every fetch while none is left
    mutable std::mutex mutex_;
    std::vector<Hold> holds_;  // those not yet taken
    std::vector<std::string> openedByPath_;
};

}  // namespace vorlent::testsupport
