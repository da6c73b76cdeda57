/*
 * Each listing opened through this file system, by path or by name, is wrapped in a Listing that
 * reports back to its owner. An open runs the hook, then waits at matching holds, and only then
 * asks the inner file system. An entry is fetched first, then counted, shown to the hook and held,
 * before the caller gets it. Counters are atomics, while the holds and the opened paths share one
 * mutex, which is released before the hooks run or a gate is waited at.
 */
#include "tests/support/watching_file_system.h"

#include <algorithm>
#include <utility>

namespace vorlent::testsupport {

class WatchingFileSystem::Listing final : public ForwardingListing {
public:
    Listing(std::unique_ptr<DirectoryListing> inner, WatchingFileSystem& owner, std::string folder)
        : ForwardingListing(std::move(inner)), owner_(owner), folder_(std::move(folder)) {}
    // Matches the count taken in watch(). It touches the owner, so every listing must be destroyed
    // before the file system is.
    ~Listing() override { --owner_.open_; }

    bool next(DirEntry& entry) override {
        if (!inner().next(entry))
            return false;
        // The end of a listing returns above, so it is neither counted nor held. The old value of
        // index_ is passed: 0 for the first entry.
        owner_.fetched(folder_, entry, index_++);
        return true;
    }
    std::unique_ptr<DirectoryListing> openSubfolder(std::string_view name,
                                                    std::string_view pattern) override {
        std::string folder = folder_ + "/" + std::string(name);
        owner_.opening(folder);
        return owner_.watch(inner().openSubfolder(name, pattern), std::move(folder));
    }

private:
    WatchingFileSystem& owner_;
    const std::string folder_;
    int index_ = 0;
};

void WatchingFileSystem::holdAtOpen(std::string folder, Gate& gate) {
    addHold({.at = Hold::At::Open, .folder = std::move(folder), .gate = &gate});
}

void WatchingFileSystem::holdAtEntry(std::string folder, std::string entry, Gate& gate) {
    addHold({.at = Hold::At::Entry,
             .folder = std::move(folder),
             .entry = std::move(entry),
             .gate = &gate});
}

void WatchingFileSystem::holdAtFetch(int fetch, Gate& gate) {
    addHold({.at = Hold::At::Fetch, .fetch = fetch, .gate = &gate});
}

std::vector<std::string> WatchingFileSystem::openedByPath() const {
    std::lock_guard lock(mutex_);
    return openedByPath_;
}

std::unique_ptr<DirectoryListing> WatchingFileSystem::openListing(const std::string& folder,
                                                                  std::string_view pattern) {
    {
        std::lock_guard lock(mutex_);
        openedByPath_.push_back(folder);
    }
    opening(folder);
    return watch(inner().openListing(folder, pattern), folder);
}

void WatchingFileSystem::addHold(Hold hold) {
    std::lock_guard lock(mutex_);
    holds_.push_back(std::move(hold));
    ++holdsLeft_;
}

void WatchingFileSystem::waitAtHolds(const std::function<bool(const Hold&)>& matches) {
    // Loops because several holds may match one event; each is waited at in turn.
    while (holdsLeft_.load() > 0) {
        Gate* gate = nullptr;
        {
            std::lock_guard lock(mutex_);
            const auto hold = std::find_if(holds_.begin(), holds_.end(), matches);
            if (hold == holds_.end())
                return;
            // Erasing the hold under the lock gives it to one thread alone. The wait comes after
            // the lock is released, or a held thread would stop the others and any call that adds
            // a hold.
            gate = hold->gate;
            holds_.erase(hold);
            --holdsLeft_;
        }
        gate->arriveAndWait();
    }
}

void WatchingFileSystem::opening(const std::string& folder) {
    if (onOpen)
        onOpen(folder);
    waitAtHolds(
        [&](const Hold& hold) { return hold.at == Hold::At::Open && hold.folder == folder; });
}

void WatchingFileSystem::fetched(const std::string& folder, const DirEntry& entry, int index) {
    // Kept in a local because other threads may raise fetches_ before the holds are compared.
    const int fetch = ++fetches_;
    if (onFetch)
        onFetch(folder, entry, index);
    waitAtHolds([&](const Hold& hold) {
        return (hold.at == Hold::At::Entry && hold.folder == folder && hold.entry == entry.name) ||
               (hold.at == Hold::At::Fetch && hold.fetch == fetch);
    });
}

std::unique_ptr<DirectoryListing> WatchingFileSystem::watch(
    std::unique_ptr<DirectoryListing> listing, std::string folder) {
    // An open that failed yields no Listing whose destructor could lower the count, so it must not
    // raise it.
    if (!listing)
        return nullptr;
    const int now = ++open_;
    int most = most_.load();
    // A failed exchange reloads most. With now 3 and most 2, a thread that stores 4 first ends
    // this loop, so the peak never drops.
    while (now > most && !most_.compare_exchange_weak(most, now)) {
    }
    return std::make_unique<Listing>(std::move(listing), *this, std::move(folder));
}

}  // namespace vorlent::testsupport
