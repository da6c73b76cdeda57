#include "session/types/type_count.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "engine/capped_sum.h"
#include "engine/walk/walk_rules.h"
#include "session/types/type_key.h"

namespace vorlent {

namespace {

// Folders waiting for a thread, per thread of the count.
constexpr std::size_t kQueuedPerThread = 32;
// Files counted on a thread reach the progress counter at least this often.
constexpr std::int64_t kProgressFiles = 1024;

bool smallerFirst(const TypedFile& a, const TypedFile& b) {
    return a.size > b.size;
}

bool largestFirst(const TypedFile& a, const TypedFile& b) {
    if (a.size != b.size)
        return a.size > b.size;
    if (a.name != b.name)
        return a.name < b.name;
    return *a.folder < *b.folder;
}

// A folder to list: its listing, open, and its path text.
struct FolderTask {
    std::unique_ptr<DirectoryListing> listing;
    std::shared_ptr<const std::string> path;
};

// What the threads share: a small queue of folders per thread, each with its own lock, how
// many folders wait and how many threads are at work, the files with several links counted so
// far. A thread takes the newest folder of its own queue (a subfolder of what it just listed,
// whose entries the system still has at hand), or else the oldest of another's, the largest
// part of the tree waiting there. Only a thread that finds none takes the common lock, to wait.
class SharedCount {
public:
    SharedCount(std::size_t threads, const std::atomic<bool>& stop)
        : queues_(threads), stop_(stop) {}

    // False when the thread's queue is full: the caller walks the folder itself.
    bool offer(std::size_t thread, FolderTask& task) {
        {
            Queue& queue = queues_[thread];
            std::lock_guard lock(queue.mutex);
            if (queue.tasks.size() >= kQueuedPerThread)
                return false;
            queue.tasks.push_back(std::move(task));
        }
        queued_.fetch_add(1);
        // A sleeper counts itself before it looks at the queued folders, so either it sees
        // this one or this sees it.
        if (sleepers_.load() > 0) {
            std::lock_guard lock(mutex_);
            ready_.notify_one();
        }
        return true;
    }

    // The next folder; none once no folder waits and no thread is at work (which could then
    // hand in no more), or once the count stops. The caller's own folder is done.
    bool take(std::size_t thread, FolderTask& task) {
        atWork_.fetch_sub(1);
        while (true) {
            if (stop_.load(std::memory_order_relaxed)) {
                end();
                return false;
            }
            if (queued_.load() > 0 && takeFrom(thread, task))
                return true;
            std::unique_lock lock(mutex_);
            sleepers_.fetch_add(1);
            if (queued_.load() > 0 || stop_.load(std::memory_order_relaxed)) {
                sleepers_.fetch_sub(1);
                continue;
            }
            if (atWork_.load() == 0) {
                sleepers_.fetch_sub(1);
                ready_.notify_all();
                return false;
            }
            ready_.wait(lock);
            sleepers_.fetch_sub(1);
        }
    }

    // A thread joins the count at work (with the top folder in hand, or about to take one),
    // or leaves it without taking any (it could not be started).
    void joinAtWork() { atWork_.fetch_add(1); }
    void leave() {
        if (atWork_.fetch_sub(1) == 1) {
            std::lock_guard lock(mutex_);
            ready_.notify_all();
        }
    }

    // A link of a file with several met by a thread. Which link brings the file's bytes must
    // not depend on which thread met which first: the one of the smallest folder path text
    // and name does.
    void meetLink(const DirEntry& entry, std::string_view key,
                  const std::shared_ptr<const std::string>& folder) {
        std::lock_guard lock(linksMutex_);
        auto [at, fresh] = linked_.try_emplace(FileIdentity{entry.device, entry.inode});
        ChosenLink& chosen = at->second;
        if (!fresh && std::tie(*chosen.folder, chosen.name) <= std::tie(*folder, entry.name))
            return;
        chosen.key.assign(key);
        chosen.name.assign(entry.name);
        chosen.folder = folder;
        chosen.size = entry.size;
        chosen.allocated = entry.allocated;
    }

    // Once every thread has ended: each file with several links brings its bytes to the key of
    // its chosen link, where that link counted as a file.
    void addChosenLinks(KeyTallies& tallies) {
        for (auto& [file, chosen] : linked_)
            tallies[chosen.key].addBytes(chosen.name, chosen.folder, chosen.size, chosen.allocated);
        linked_.clear();
    }

private:
    struct alignas(64) Queue {
        std::mutex mutex;
        std::deque<FolderTask> tasks;
    };

    // Takes the newest folder of the thread's own queue or the oldest of another's. The taker
    // counts as at work before the folder leaves its queue, so that no moment shows neither.
    bool takeFrom(std::size_t thread, FolderTask& task) {
        atWork_.fetch_add(1);
        for (std::size_t step = 0; step < queues_.size(); ++step) {
            Queue& queue = queues_[(thread + step) % queues_.size()];
            std::lock_guard lock(queue.mutex);
            if (queue.tasks.empty())
                continue;
            if (step == 0) {
                task = std::move(queue.tasks.back());
                queue.tasks.pop_back();
            } else {
                task = std::move(queue.tasks.front());
                queue.tasks.pop_front();
            }
            queued_.fetch_sub(1);
            return true;
        }
        atWork_.fetch_sub(1);
        return false;
    }

    // The count stops: the folders waiting are dropped and every sleeper wakes to end.
    void end() {
        for (Queue& queue : queues_) {
            std::lock_guard lock(queue.mutex);
            queued_.fetch_sub(static_cast<long>(queue.tasks.size()));
            queue.tasks.clear();
        }
        std::lock_guard lock(mutex_);
        ready_.notify_all();
    }

    std::vector<Queue> queues_;
    std::atomic<long> queued_{0};
    std::atomic<int> atWork_{0};
    std::atomic<int> sleepers_{0};
    std::mutex mutex_;
    std::condition_variable ready_;
    const std::atomic<bool>& stop_;
    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    struct IdentityHash {
        std::size_t operator()(const FileIdentity& file) const {
            return std::hash<std::uint64_t>{}(file.inode * 0x9E3779B97F4A7C15ULL ^ file.device);
        }
    };
    struct ChosenLink {
        std::string key;
        std::string name;
        std::shared_ptr<const std::string> folder;
        std::int64_t size = 0;
        std::int64_t allocated = 0;
    };
    std::mutex linksMutex_;
    std::unordered_map<FileIdentity, ChosenLink, IdentityHash> linked_;
};

// One thread of the count: walks the folders it is given depth first, tallying its files.
class CountThread {
public:
    CountThread(SharedCount& shared, std::size_t index, const std::atomic<bool>& stop,
                std::atomic<std::int64_t>& progress)
        : shared_(shared), index_(index), stop_(stop), progress_(progress) {}

    void run(FolderTask first) {
        FolderTask task = std::move(first);
        while (task.listing || shared_.take(index_, task)) {
            walk(std::move(task));
            task = FolderTask{};
        }
        flush();
    }

    KeyTallies& tallies() { return tallies_; }
    std::int64_t files() const { return files_; }

private:
    void walk(FolderTask top) {
        std::vector<FolderTask> frames;
        frames.push_back(std::move(top));
        DirEntry entry;
        EntryFetch fetch(stop_);
        while (!frames.empty()) {
            FolderTask& frame = frames.back();
            if (!fetch.next(*frame.listing, entry)) {
                frames.pop_back();
                continue;
            }
            if (entry.isDirectory()) {
                if (isDotEntry(entry.name))
                    continue;
                FolderTask child{frame.listing->openSubfolder(entry.name, kEveryEntry), nullptr};
                if (!child.listing)
                    continue;
                auto path = std::make_shared<std::string>(*frame.path);
                path->push_back('\\');
                path->append(entry.name);
                child.path = std::move(path);
                if (!shared_.offer(index_, child)) {
                    frames.push_back(std::move(child));  // the frame reference dies here
                    fetch.listingOpened();
                }
                continue;
            }
            addFile(entry, frame.path);
        }
    }

    void addFile(const DirEntry& entry, const std::shared_ptr<const std::string>& folder) {
        const std::string_view key = typeKeyOf(entry.name);
        // Most files share a key with the file before them in their folder.
        KeyTally* tally = lastTally_;
        if (tally == nullptr || key != lastKey_) {
            auto found = tallies_.find(key);
            if (found == tallies_.end())
                found = tallies_.emplace(std::string(key), KeyTally{}).first;
            tally = &found->second;
            lastKey_ = found->first;
            lastTally_ = tally;
        }
        ++tally->files;
        if (entry.linkCount > 1)
            shared_.meetLink(entry, key, folder);
        else
            tally->addBytes(entry.name, folder, entry.size, entry.allocated);
        ++files_;
        if (++unflushed_ >= kProgressFiles)
            flush();
    }

    void flush() {
        progress_.fetch_add(unflushed_, std::memory_order_relaxed);
        unflushed_ = 0;
    }

    SharedCount& shared_;
    std::size_t index_;
    const std::atomic<bool>& stop_;
    std::atomic<std::int64_t>& progress_;
    KeyTallies tallies_;
    // The map's nodes never move, so the key and tally of the last file stay valid.
    std::string_view lastKey_;
    KeyTally* lastTally_ = nullptr;
    std::int64_t files_ = 0;
    std::int64_t unflushed_ = 0;
};

}  // namespace

void KeyTally::addBytes(std::string_view name, const std::shared_ptr<const std::string>& folder,
                        std::int64_t size, std::int64_t allocated) {
    bytes = cappedSum(bytes, size);
    diskBytes = cappedSum(diskBytes, allocated);
    if (largest.size() == kLargestTypedFiles && size <= largest.front().size)
        return;
    if (largest.size() == kLargestTypedFiles) {
        std::pop_heap(largest.begin(), largest.end(), smallerFirst);
        largest.pop_back();
    }
    largest.push_back(TypedFile{std::string(name), folder, size, allocated});
    std::push_heap(largest.begin(), largest.end(), smallerFirst);
}

void KeyTally::merge(KeyTally&& other) {
    files = cappedSum(files, other.files);
    bytes = cappedSum(bytes, other.bytes);
    diskBytes = cappedSum(diskBytes, other.diskBytes);
    for (TypedFile& file : other.largest)
        largest.push_back(std::move(file));
    finish();
}

void KeyTally::finish() {
    std::sort(largest.begin(), largest.end(), largestFirst);
    if (largest.size() > kLargestTypedFiles)
        largest.resize(kLargestTypedFiles);
}

TypeCount::TypeCount(FileSystem& fileSystem, std::string nativeFolder, std::string folderText,
                     unsigned threads, ThreadStarter& starter)
    : fileSystem_(fileSystem),
      nativeFolder_(std::move(nativeFolder)),
      folderText_(std::move(folderText)),
      threads_(std::max(threads, 1u)),
      starter_(starter) {}

TypeCountResult TypeCount::run(const std::atomic<bool>& stop,
                               std::atomic<std::int64_t>& filesCounted) {
    TypeCountResult result;
    FolderTask top{fileSystem_.openListing(nativeFolder_, kEveryEntry),
                   std::make_shared<const std::string>(folderText_)};
    if (!top.listing)
        return result;
    result.folderRead = true;

    SharedCount shared(threads_, stop);
    std::vector<std::unique_ptr<CountThread>> parts;
    for (unsigned at = 0; at < threads_; ++at)
        parts.push_back(std::make_unique<CountThread>(shared, at, stop, filesCounted));
    std::vector<StartedThread> started;
    shared.joinAtWork();  // the calling thread, with the top folder
    for (unsigned at = 1; at < threads_; ++at) {
        shared.joinAtWork();
        StartedThread thread = starter_.start([part = parts[at].get()] { part->run({}); });
        if (!thread) {
            // The count goes on with the threads it has.
            shared.leave();
            parts.resize(at);
            break;
        }
        started.push_back(std::move(thread));
    }
    parts.front()->run(std::move(top));
    started.clear();  // joins them

    for (auto& part : parts) {
        result.files = cappedSum(result.files, part->files());
        for (auto& [key, tally] : part->tallies()) {
            auto [at, fresh] = result.tallies.try_emplace(key);
            at->second.merge(std::move(tally));
        }
    }
    shared.addChosenLinks(result.tallies);
    for (auto& [key, tally] : result.tallies)
        tally.finish();
    result.stopped = stop.load(std::memory_order_relaxed);
    return result;
}

}  // namespace vorlent
