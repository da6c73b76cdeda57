#include "session/duplicates/dup_search.h"

#include <memory>
#include <string_view>
#include <utility>

#include "engine/walk/walk_rules.h"
#include "session/duplicates/dup_parallel_search.h"

namespace vorlent {

namespace {

// The search on one thread, depth first, with its stop test.
//
// The stack holds one frame per folder on the way down. A frame keeps the names of the
// subfolders still to be searched and, while some are left, its open folder, the parent the
// next of them is opened relative to. When the process runs out of descriptors, the frames
// nearest the root (the root itself excepted) give theirs up; such a folder is opened again,
// by its name from the nearest folder above that still holds one, when its next subfolder is
// due, and only if it is still the folder listed (device and inode).
class SequentialSearch {
public:
    SequentialSearch(const DupSearchParts& parts, const DupSearchRequest& request,
                     const std::function<bool()>& cut)
        : parts_(parts),
          request_(request),
          cut_(cut),
          maker_(request.rootText, request.volumeRoot, parts.format, parts.separators) {}

    DupSearchResult run() {
        if (request_.volumeRoot.empty())
            return std::move(result_);
        ++result_.foldersOpened;
        std::unique_ptr<SearchFolder> root = parts_.fileSystem.openSearchRoot(request_.volumeRoot);
        if (!root)
            return std::move(result_);
        folderText_ = rootWithoutSeparator(request_.rootText);
        stack_.push_back(Frame{});
        stack_.back().identity = root->identity();
        stack_.back().folder = std::move(root);
        if (!readTop())
            return std::move(result_);

        while (!stack_.empty()) {
            // Every level of the descent ends without opening another folder.
            if (stopHolds())
                break;
            if (cut_()) {
                result_.cut = true;
                break;
            }
            Frame& top = stack_.back();
            if (top.nextSubfolder == top.subfolders.size()) {
                pop();
                continue;
            }
            std::string name = std::move(top.subfolders[top.nextSubfolder++]);
            std::unique_ptr<SearchFolder> child = openChild(stack_.size() - 1, name);
            // Once its last subfolder is open, the folder is not needed any more.
            if (top.nextSubfolder == top.subfolders.size())
                top.folder.reset();
            if (!child)
                continue;
            push(std::move(name), std::move(child));
            if (!readTop())
                break;
        }
        return std::move(result_);
    }

private:
    struct Frame {
        std::unique_ptr<SearchFolder> folder;  // none once it is not needed or was given up
        SearchFolderIdentity identity;
        std::string name;  // as listed in its parent; empty for the root
        std::vector<std::string> subfolders;
        std::size_t nextSubfolder = 0;
        std::size_t folderTextLength = 0;  // of the parent's texts, to return to them
        std::size_t relativeFolderLength = 0;
    };

    bool stopHolds() const {
        return request_.stopCount &&
               static_cast<std::int64_t>(result_.rows.size()) >= *request_.stopCount;
    }

    void push(std::string name, std::unique_ptr<SearchFolder> folder) {
        Frame frame;
        frame.identity = folder->identity();
        frame.folder = std::move(folder);
        frame.folderTextLength = folderText_.size();
        frame.relativeFolderLength = relativeFolder_.size();
        folderText_ += '\\';
        folderText_ += name;
        if (!relativeFolder_.empty())
            relativeFolder_ += '/';
        relativeFolder_ += name;
        frame.name = std::move(name);
        stack_.push_back(std::move(frame));
    }

    void pop() {
        folderText_.resize(stack_.back().folderTextLength);
        relativeFolder_.resize(stack_.back().relativeFolderLength);
        stack_.pop_back();
    }

    // Reads the top frame's folder: a row for every file of the name, the names of its
    // subfolders. False when the search ends here (the stop count reached, or cut).
    bool readTop() {
        Frame& frame = stack_.back();
        const std::string_view text =
            stack_.size() == 1 ? std::string_view(request_.rootText) : folderText_;
        SearchEntry entry;
        while (frame.folder->next(entry)) {
            if (cut_()) {
                result_.cut = true;
                return false;
            }
            if (entry.isFolder) {
                if (!isDotEntry(entry.name))
                    frame.subfolders.emplace_back(entry.name);
                continue;
            }
            if (!request_.match.matches(entry.name))
                continue;
            const std::optional<SearchFileDetails> details = frame.folder->details(entry.name);
            if (!details)
                continue;
            result_.rows.push_back(maker_.makeRow(entry.name, text, relativeFolder_, *details));
            // The folder is read no further.
            if (stopHolds())
                return false;
        }
        // Without subfolders to open the folder is not needed any more.
        if (frame.subfolders.empty())
            frame.folder.reset();
        return true;
    }

    std::unique_ptr<SearchFolder> openChild(std::size_t parent, std::string_view name) {
        ++result_.foldersOpened;
        while (true) {
            SearchFolder* folder = openFrame(parent);
            if (!folder)
                return nullptr;
            SubfolderOpening opening = folder->openSubfolder(name);
            if (!opening.outOfDescriptors)
                return std::move(opening.folder);
            if (!giveUpDescriptorAbove(parent))
                return nullptr;
        }
    }

    // The frame's folder, opened again from the nearest frame above that holds one when it
    // gave its descriptor up; nullptr when a folder on the way cannot be opened or is no longer
    // the one listed.
    SearchFolder* openFrame(std::size_t index) {
        if (stack_[index].folder)
            return stack_[index].folder.get();
        std::size_t from = index;
        while (from > 0 && !stack_[from - 1].folder)
            --from;
        // The root never gives its descriptor up while it has subfolders left.
        if (from == 0)
            return nullptr;
        for (std::size_t step = from; step <= index; ++step) {
            Frame& frame = stack_[step];
            SubfolderOpening opening;
            while (true) {
                opening = stack_[step - 1].folder->openSubfolder(frame.name);
                if (!opening.outOfDescriptors || !giveUpDescriptorAbove(step - 1))
                    break;
            }
            if (!opening.folder || opening.folder->identity() != frame.identity)
                return nullptr;
            frame.folder = std::move(opening.folder);
        }
        return stack_[index].folder.get();
    }

    // The frame nearest the root below the root and above that one gives its descriptor up.
    bool giveUpDescriptorAbove(std::size_t keep) {
        for (std::size_t index = 1; index < keep; ++index) {
            if (stack_[index].folder) {
                stack_[index].folder.reset();
                return true;
            }
        }
        return false;
    }

    const DupSearchParts& parts_;
    const DupSearchRequest& request_;
    const std::function<bool()>& cut_;
    DupRowMaker maker_;
    std::vector<Frame> stack_;
    std::string folderText_;      // the top frame's folder text below the root: "c:\docs"
    std::string relativeFolder_;  // its names from the root, joined by "/"
    DupSearchResult result_;
};

}  // namespace

DupSearchResult SearchDuplicates(const DupSearchParts& parts, const DupSearchRequest& request,
                                 const std::function<bool()>& cut, unsigned threads) {
    if (!request.stopCount && threads > 1 && !request.volumeRoot.empty()) {
        // Should the threads' open folders use up the descriptors, the search on one thread,
        // which can give up some and open them again, does it all anew.
        if (std::optional<DupSearchResult> result =
                SearchWholeDriveInParallel(parts, request, cut, threads)) {
            return std::move(*result);
        }
    }
    return SequentialSearch(parts, request, cut).run();
}

}  // namespace vorlent
