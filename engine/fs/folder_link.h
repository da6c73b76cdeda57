#pragma once
// Where each folder of a listing tree lies, so that a folder whose listing gave up its
// descriptor can be opened again: by descending name by name from the nearest folder above it
// that still holds a descriptor (or from the root's path), checking device and inode at every
// step, so a folder swapped meanwhile is never mistaken for the one listed.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/fs/descriptor_budget.h"
#include "engine/fs/folder_identity.h"

namespace vorlent {

// A folder of the tree: its name in its parent (for the root, its path), its identity, and the
// descriptor of its listing while that is open. The listing of the folder and the links of its
// subfolders each hold a reference to it, so a folder can be found again after its listing
// gave up its descriptor.
struct FolderLink {
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
    FolderLink* parent = nullptr;  // a reference held; none for the root
    // Set and cleared under its shard's mutex, together with the descriptor's place among the
    // holders, so with everything locked a listing is seen with its descriptor or not at all.
    HeldDescriptor* listing = nullptr;
    std::atomic<std::uint32_t> references{1};
};

// A counted reference to a link. Links are shared by the listings of several threads, and a
// chain ten thousand folders long is let go one link at a time, not by recursion.
class LinkReference {
public:
    LinkReference() = default;
    // Takes over the one reference of a new link.
    explicit LinkReference(std::unique_ptr<FolderLink> fresh) : link_(fresh.release()) {}
    LinkReference(const LinkReference&) = delete;
    LinkReference& operator=(const LinkReference&) = delete;
    ~LinkReference();

    FolderLink* get() const { return link_; }
    FolderLink* operator->() const { return link_; }
    // A further reference, for a link below this one to hold as its parent.
    FolderLink* share() const {
        link_->references.fetch_add(1, std::memory_order_relaxed);
        return link_;
    }

private:
    FolderLink* link_ = nullptr;
};

// Opens the folder of the link again, whose listing holds no descriptor. Every listing on the
// way down takes the descriptor of its folder back. Each folder on the way must still be the
// one listed, on the tree's mount. Starved when it found no descriptor to take; it can then be
// tried again from the start. Everything is locked.
ReopenOutcome reopenFolderLocked(DescriptorBudget& budget, FolderLink& link,
                                 const TreeMount& mount);

}  // namespace vorlent
