#include "engine/search/parallel_file_search.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/walk/walk_rules.h"

namespace vorlent {

namespace {

// One folder of the drive.
struct Folder {
    Folder* parent = nullptr;
    std::string name;  // as listed in the parent; empty for the root
    // Open from the moment it is opened until its last subfolder is.
    std::unique_ptr<SearchFolder> open;
    std::atomic<std::size_t> unopenedSubfolders{0};
    // Written by the thread that reads the folder before it marks the folder searched.
    std::vector<Folder*> subfolders;
    std::vector<FoundFile> files;
    // Its files and subfolders are complete (none when it could not be read); never set for a
    // folder left when the search ended.
    std::atomic<bool> searched{false};
};

// Takes the folders' files in the order of the search on one thread, as far as the folders are
// searched: a folder's own files, then everything below each of its subfolders in turn.
class InOrder {
public:
    explicit InOrder(std::optional<std::int64_t> stopCount) : stopCount_(stopCount) {}

    // Takes what is searched from where the last call ended; true when this call reached the
    // stop count (the files end with the one that reached it; later calls take nothing).
    bool advance(Folder& root) {
        if (stopped_)
            return false;
        if (!rootTaken_) {
            if (!root.searched.load(std::memory_order_acquire))
                return false;
            rootTaken_ = true;
            if (take(root))
                return true;
            way_.push_back({&root, 0});
        }
        while (!way_.empty()) {
            // Every level of the descent ends without taking another folder.
            if (stopHolds())
                return stopped_ = true;
            auto& [folder, next] = way_.back();
            if (next == folder->subfolders.size()) {
                way_.pop_back();
                continue;
            }
            Folder* child = folder->subfolders[next];
            if (!child->searched.load(std::memory_order_acquire))
                return false;
            ++next;
            if (take(*child))
                return true;
            way_.push_back({child, 0});
        }
        return stopped_ = stopHolds();
    }

    std::vector<FoundFile>& files() { return files_; }
    std::int64_t foldersTaken() const { return foldersTaken_; }

private:
    bool stopHolds() const {
        return stopCount_ && static_cast<std::int64_t>(files_.size()) >= *stopCount_;
    }

    bool take(Folder& folder) {
        ++foldersTaken_;
        for (FoundFile& file : folder.files) {
            files_.push_back(std::move(file));
            if (stopHolds())
                return stopped_ = true;
        }
        return false;
    }

    const std::optional<std::int64_t> stopCount_;
    bool rootTaken_ = false;
    bool stopped_ = false;
    // The folders on the way down from the root, each with its next subfolder to take.
    std::vector<std::pair<Folder*, std::size_t>> way_;
    std::vector<FoundFile> files_;
    std::int64_t foldersTaken_ = 0;
};

class ParallelSearch {
public:
    ParallelSearch(DupDialogFileSystem& fileSystem, const FileSearchRequest& request,
                   const std::function<bool()>& cut, unsigned threads, ThreadStarter& starter)
        : fileSystem_(fileSystem),
          request_(request),
          cut_(cut),
          starter_(starter),
          folders_(threads),
          inOrder_(request.stopCount) {}

    std::optional<FileSearchResult> run() {
        pending_.push_back(&root_);
        unfinished_ = 1;
        {
            // The folders wait where any thread takes them, so the threads started so far
            // search them all once one cannot be started.
            std::vector<std::jthread> helpers;
            for (std::size_t thread = 1; thread < folders_.size(); ++thread) {
                StartedThread helper = starter_.start([this, thread] { work(folders_[thread]); });
                if (!helper)
                    break;
                helpers.push_back(std::move(helper.thread));
            }
            work(folders_.front());
        }

        FileSearchResult result;
        const bool stopped = stopped_.load(std::memory_order_acquire);
        if (outOfDescriptors_ && !stopped)
            return std::nullopt;
        if (!stopped)
            result.cut = cut_();
        if (!result.cut) {
            // Without a stop count every folder is searched by now.
            if (!stopped)
                inOrder_.advance(root_);
            result.files = std::move(inOrder_.files());
        }
        result.foldersOpened = request_.stopCount ? inOrder_.foldersTaken() : foldersOpened_.load();
        return result;
    }

private:
    void work(std::deque<Folder>& made) {
        Folder* folder = take();
        while (folder != nullptr) {
            Folder* next = search(*folder, made);
            if (request_.stopCount)
                takeInOrder();
            finish();
            folder = next != nullptr ? next : take();
        }
    }

    // The next folder to search; nullptr once there is none left or the search ends.
    Folder* take() {
        std::unique_lock lock(mutex_);
        ++idle_;
        wake_.wait(lock, [this] {
            return ending_ || !pending_.empty() || unfinished_.load(std::memory_order_acquire) == 0;
        });
        --idle_;
        if (ending_ || pending_.empty())
            return nullptr;
        Folder* folder = pending_.back();
        pending_.pop_back();
        return folder;
    }

    // A folder is searched; the last one wakes every thread that waits for more.
    void finish() {
        if (unfinished_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard lock(mutex_);
            wake_.notify_all();
        }
    }

    // Takes the files of the folders searched so far in order, on whichever thread comes to
    // it: a thread that finds another taking asks it to go on, so that none is left untaken.
    void takeInOrder() {
        moreSearched_.store(true);
        while (moreSearched_.load() && inOrderMutex_.try_lock()) {
            moreSearched_.store(false);
            const bool reached = !ended_.load(std::memory_order_relaxed) && inOrder_.advance(root_);
            inOrderMutex_.unlock();
            if (reached) {
                stopped_.store(true, std::memory_order_release);
                end();
                if (request_.stopped)
                    request_.stopped();
                return;
            }
        }
    }

    void end() {
        ended_.store(true, std::memory_order_relaxed);
        std::lock_guard lock(mutex_);
        ending_ = true;
        wake_.notify_all();
    }

    // Told to end, or ended by another thread: the folder in hand is left as it is.
    bool stopping() {
        if (ended_.load(std::memory_order_relaxed))
            return true;
        if (!cut_())
            return false;
        end();
        return true;
    }

    // Puts the folders where every thread takes them, the first of them on top, so that the
    // threads go down the tree in its order, and wakes a waiting thread for each.
    void share(std::vector<Folder*>::const_iterator first,
               std::vector<Folder*>::const_iterator end) {
        if (first == end)
            return;
        std::lock_guard lock(mutex_);
        pending_.insert(pending_.end(), std::make_reverse_iterator(end),
                        std::make_reverse_iterator(first));
        // One waiting thread for each folder shared, no more.
        const auto shared = static_cast<std::size_t>(end - first);
        for (std::size_t wakes = std::min(shared, idle_); wakes > 0; --wakes)
            wake_.notify_one();
    }

    // Searches the folder and marks it searched, unless the search ends before it is done;
    // returns its first subfolder, for the calling thread to search next, once the others are
    // shared.
    Folder* search(Folder& folder, std::deque<Folder>& made) {
        if (stopping())
            return nullptr;
        foldersOpened_.fetch_add(1, std::memory_order_relaxed);
        if (folder.parent == nullptr) {
            folder.open = fileSystem_.openSearchRoot(request_.root);
        } else {
            Folder& parent = *folder.parent;
            SubfolderOpening opening = parent.open->openSubfolder(folder.name);
            // The last of the parent's subfolders to be opened closes the parent.
            if (parent.unopenedSubfolders.fetch_sub(1, std::memory_order_acq_rel) == 1)
                parent.open.reset();
            if (opening.outOfDescriptors) {
                outOfDescriptors_ = true;
                end();
                return nullptr;
            }
            folder.open = std::move(opening.folder);
        }
        if (!folder.open) {
            folder.searched.store(true, std::memory_order_release);
            return nullptr;
        }

        std::string relativeFolder;
        bool textMade = false;
        SearchEntry entry;
        while (folder.open->next(entry)) {
            if (stopping())
                return nullptr;
            if (entry.isFolder) {
                if (isDotEntry(entry.name))
                    continue;
                Folder& subfolder = made.emplace_back();
                subfolder.parent = &folder;
                subfolder.name = entry.name;
                folder.subfolders.push_back(&subfolder);
                continue;
            }
            if (!request_.names.wanted(entry.name))
                continue;
            const std::optional<SearchFileDetails> details = folder.open->details(entry.name);
            if (!details)
                continue;
            if (!textMade) {
                relativeFolder = relativeFolderOf(folder);
                textMade = true;
            }
            folder.files.push_back(FoundFile{std::string(entry.name), relativeFolder, *details});
        }
        if (folder.subfolders.empty()) {
            folder.open.reset();
            folder.searched.store(true, std::memory_order_release);
            return nullptr;
        }
        folder.unopenedSubfolders.store(folder.subfolders.size(), std::memory_order_release);
        folder.searched.store(true, std::memory_order_release);
        unfinished_.fetch_add(folder.subfolders.size(), std::memory_order_acq_rel);
        share(folder.subfolders.begin() + 1, folder.subfolders.end());
        return folder.subfolders.front();
    }

    // The folder's names from the root joined by "/".
    static std::string relativeFolderOf(const Folder& folder) {
        std::vector<std::string_view> names;
        for (const Folder* at = &folder; at->parent != nullptr; at = at->parent)
            names.push_back(at->name);
        std::string text;
        for (auto name = names.rbegin(); name != names.rend(); ++name) {
            if (!text.empty())
                text += '/';
            text += *name;
        }
        return text;
    }

    DupDialogFileSystem& fileSystem_;
    const FileSearchRequest& request_;
    const std::function<bool()>& cut_;
    ThreadStarter& starter_;
    Folder root_;
    // The folders each thread made, one deque per thread, so that none ever moves.
    std::vector<std::deque<Folder>> folders_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Folder*> pending_;
    std::size_t idle_ = 0;  // threads waiting in take()
    bool ending_ = false;
    // Folders made and not yet searched: when none are left, the search is done.
    std::atomic<std::size_t> unfinished_{0};

    // With a stop count, the files are taken while the threads search.
    std::mutex inOrderMutex_;
    std::atomic<bool> moreSearched_{false};
    InOrder inOrder_;
    std::atomic<bool> stopped_{false};

    std::atomic<std::int64_t> foldersOpened_{0};
    std::atomic<bool> outOfDescriptors_{false};
    std::atomic<bool> ended_{false};
};

}  // namespace

std::optional<FileSearchResult> SearchFilesInParallel(DupDialogFileSystem& fileSystem,
                                                      const FileSearchRequest& request,
                                                      const std::function<bool()>& cut,
                                                      unsigned threads, ThreadStarter& starter) {
    return ParallelSearch(fileSystem, request, cut, threads, starter).run();
}

}  // namespace vorlent
