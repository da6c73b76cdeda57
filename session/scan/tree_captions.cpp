#include "session/scan/tree_captions.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vorlent {

namespace {

// Below this many folders one thread captions the tree: starting threads would cost more.
constexpr std::int64_t kFoldersForHelpers = 20'000;
// Subtrees per thread, so that threads that finish early take more.
constexpr std::int64_t kSubtreesPerThread = 8;

std::int64_t foldersIn(const FolderNode& node) {
    return 1 + node.record.SubFolderCount.get() + node.record.DeepFolderCount.get();
}

class Captions {
public:
    Captions(const ValueFormat& format, std::string_view notReadySuffix)
        : format_(format), notReadySuffix_(notReadySuffix) {}

    void caption(FolderNode& node) const {
        if (node.imageIndex >= kDriveNotReady) {
            node.text += notReadySuffix_;
        } else {
            node.text += " - ";
            node.text += format_.FormatSize(node.record.total());
        }
    }
    void captionSubtree(FolderNode& top) const {
        forEachPreOrder(top, [this](FolderNode& node) { caption(node); });
    }

private:
    const ValueFormat& format_;
    std::string_view notReadySuffix_;
};

}  // namespace

void captionFolderTree(FolderNode& root, const ValueFormat& format, std::string_view notReadySuffix,
                       ThreadStarter& threads, unsigned helpers) {
    const Captions captions(format, notReadySuffix);
    const std::int64_t folders = foldersIn(root);
    if (helpers == 0 || folders < kFoldersForHelpers) {
        captions.captionSubtree(root);
        return;
    }
    // A node whose subtree is larger than a share is captioned here and its children shared
    // out instead, so that no subtree holds up the others for long.
    const std::int64_t share =
        std::max<std::int64_t>(1, folders / (kSubtreesPerThread * (helpers + 1)));
    std::vector<FolderNode*> subtrees;
    std::vector<FolderNode*> pending{&root};
    while (!pending.empty()) {
        FolderNode* node = pending.back();
        pending.pop_back();
        if (foldersIn(*node) <= share || node->children.empty()) {
            subtrees.push_back(node);
            continue;
        }
        captions.caption(*node);
        for (const auto& child : node->children)
            pending.push_back(child.get());
    }

    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t at = next++; at < subtrees.size(); at = next++)
            captions.captionSubtree(*subtrees[at]);
    };
    std::vector<StartedThread> started;
    for (unsigned helper = 0; helper < helpers; ++helper) {
        StartedThread thread = threads.start(work);
        if (!thread)
            break;  // fewer helpers, the same captions
        started.push_back(std::move(thread));
    }
    work();
    for (StartedThread& thread : started)
        thread.thread.join();
}

}  // namespace vorlent
