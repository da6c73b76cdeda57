#include "engine/search/sequential_file_search.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/walk/walk_rules.h"

namespace vorlent {

namespace {

// The stack holds one frame per folder on the way down. A frame keeps the names of the
// subfolders still to be searched and, while some are left, its open folder, the parent the
// next of them is opened relative to.
class SequentialSearch {
public:
    SequentialSearch(DupDialogFileSystem& fileSystem, const FileSearchRequest& request,
                     const std::function<bool()>& cut)
        : fileSystem_(fileSystem), request_(request), cut_(cut) {}

    FileSearchResult run() {
        if (request_.root.empty())
            return std::move(result_);
        ++result_.foldersOpened;
        std::unique_ptr<SearchFolder> root = fileSystem_.openSearchRoot(request_.root);
        if (!root)
            return std::move(result_);
        stack_.push_back(Frame{});
        stack_.back().identity = root->identity();
        stack_.back().folder = std::move(root);
        if (!readTop())
            return std::move(result_);

        while (!stack_.empty()) {
            // Every level of the descent ends without opening another folder.
            if (stopHolds()) {
                tellStopped();
                break;
            }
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
        std::size_t relativeFolderLength = 0;  // of the parent's, to return to it
    };

    bool stopHolds() const {
        return request_.stopCount &&
               static_cast<std::int64_t>(result_.files.size()) >= *request_.stopCount;
    }

    void tellStopped() const {
        if (request_.stopped)
            request_.stopped();
    }

    void push(std::string name, std::unique_ptr<SearchFolder> folder) {
        Frame frame;
        frame.identity = folder->identity();
        frame.folder = std::move(folder);
        frame.relativeFolderLength = relativeFolder_.size();
        if (!relativeFolder_.empty())
            relativeFolder_ += '/';
        relativeFolder_ += name;
        frame.name = std::move(name);
        stack_.push_back(std::move(frame));
    }

    void pop() {
        relativeFolder_.resize(stack_.back().relativeFolderLength);
        stack_.pop_back();
    }

    // Reads the top frame's folder: every file of the name, the names of its subfolders. False
    // when the search ends here (the stop count reached, or cut).
    bool readTop() {
        Frame& frame = stack_.back();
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
            if (!request_.names.wanted(entry.name))
                continue;
            const std::optional<SearchFileDetails> details = frame.folder->details(entry.name);
            if (!details)
                continue;
            result_.files.push_back(FoundFile{std::string(entry.name), relativeFolder_, *details});
            // The folder is read no further.
            if (stopHolds()) {
                tellStopped();
                return false;
            }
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

    DupDialogFileSystem& fileSystem_;
    const FileSearchRequest& request_;
    const std::function<bool()>& cut_;
    std::vector<Frame> stack_;
    std::string relativeFolder_;  // the top frame's folder's names from the root, joined by "/"
    FileSearchResult result_;
};

}  // namespace

FileSearchResult SearchFilesOnOneThread(DupDialogFileSystem& fileSystem,
                                        const FileSearchRequest& request,
                                        const std::function<bool()>& cut) {
    return SequentialSearch(fileSystem, request, cut).run();
}

}  // namespace vorlent
