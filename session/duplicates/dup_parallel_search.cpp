#include "session/duplicates/dup_parallel_search.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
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
    // Written by the thread that reads the folder, read once every thread is done.
    std::vector<Folder*> subfolders;
    std::vector<DupRow> rows;
};

class ParallelSearch {
public:
    ParallelSearch(const DupSearchParts& parts, const DupSearchRequest& request,
                   const std::function<bool()>& cut, unsigned threads, ThreadStarter& starter)
        : parts_(parts),
          request_(request),
          cut_(cut),
          starter_(starter),
          maker_(request.rootText, request.volumeRoot, parts.format, parts.separators),
          folders_(threads) {}

    std::optional<DupSearchResult> run() {
        Folder& root = folders_.front().emplace_back();
        pending_.push_back(&root);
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

        if (outOfDescriptors_)
            return std::nullopt;
        DupSearchResult result;
        result.foldersOpened = foldersOpened_;
        result.cut = cut_();
        if (!result.cut)
            result.rows = rowsInSearchOrder(root);
        return result;
    }

private:
    void work(std::deque<Folder>& made) {
        Folder* folder = take();
        while (folder != nullptr) {
            Folder* next = search(*folder, made);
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

    // Searches the folder; returns its first subfolder, for the calling thread to search
    // next, once the others are shared.
    Folder* search(Folder& folder, std::deque<Folder>& made) {
        if (stopping())
            return nullptr;
        foldersOpened_.fetch_add(1, std::memory_order_relaxed);
        if (folder.parent == nullptr) {
            folder.open = parts_.fileSystem.openSearchRoot(request_.volumeRoot);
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
        if (!folder.open)
            return nullptr;

        std::string folderText;
        std::string relativeFolder;
        bool textsMade = false;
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
            if (!request_.match.matches(entry.name))
                continue;
            const std::optional<SearchFileDetails> details = folder.open->details(entry.name);
            if (!details)
                continue;
            if (!textsMade) {
                textsOf(folder, folderText, relativeFolder);
                textsMade = true;
            }
            folder.rows.push_back(maker_.makeRow(entry.name, folderText, relativeFolder, *details));
        }
        if (folder.subfolders.empty()) {
            folder.open.reset();
            return nullptr;
        }
        folder.unopenedSubfolders.store(folder.subfolders.size(), std::memory_order_release);
        unfinished_.fetch_add(folder.subfolders.size(), std::memory_order_acq_rel);
        share(folder.subfolders.begin() + 1, folder.subfolders.end());
        return folder.subfolders.front();
    }

    // The folder's text ("c:\docs") and its names from the root joined by "/".
    void textsOf(const Folder& folder, std::string& folderText, std::string& relativeFolder) const {
        std::vector<std::string_view> names;
        for (const Folder* at = &folder; at->parent != nullptr; at = at->parent)
            names.push_back(at->name);
        if (names.empty()) {
            folderText = request_.rootText;
            return;
        }
        folderText = rootWithoutSeparator(request_.rootText);
        for (auto name = names.rbegin(); name != names.rend(); ++name) {
            folderText += '\\';
            folderText += *name;
            if (!relativeFolder.empty())
                relativeFolder += '/';
            relativeFolder += *name;
        }
    }

    static std::vector<DupRow> rowsInSearchOrder(Folder& root) {
        std::vector<DupRow> rows;
        std::vector<Folder*> due{&root};
        while (!due.empty()) {
            Folder* folder = due.back();
            due.pop_back();
            for (DupRow& row : folder->rows)
                rows.push_back(std::move(row));
            due.insert(due.end(), folder->subfolders.rbegin(), folder->subfolders.rend());
        }
        return rows;
    }

    const DupSearchParts& parts_;
    const DupSearchRequest& request_;
    const std::function<bool()>& cut_;
    ThreadStarter& starter_;
    DupRowMaker maker_;
    // The folders each thread made, one deque per thread, so that none ever moves.
    std::vector<std::deque<Folder>> folders_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Folder*> pending_;
    std::size_t idle_ = 0;  // threads waiting in take()
    bool ending_ = false;
    // Folders made and not yet searched: when none are left, the search is done.
    std::atomic<std::size_t> unfinished_{0};

    std::atomic<std::int64_t> foldersOpened_{0};
    std::atomic<bool> outOfDescriptors_{false};
    std::atomic<bool> ended_{false};
};

}  // namespace

std::optional<DupSearchResult> SearchWholeDriveInParallel(const DupSearchParts& parts,
                                                          const DupSearchRequest& request,
                                                          const std::function<bool()>& cut,
                                                          unsigned threads,
                                                          ThreadStarter& starter) {
    return ParallelSearch(parts, request, cut, threads, starter).run();
}

}  // namespace vorlent
