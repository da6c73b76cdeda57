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

#include "engine/fs/budget/descriptor_budget.h"
#include "engine/fs/folder_identity.h"

namespace vorlent {

// A folder of the tree: its name in its parent (for the root, its path), its identity, and the
// descriptor of its listing while that is open. The listing of the folder and the places of its
// subfolders each hold a reference to it, so a folder can be found again after its listing
// gave up its descriptor.
struct FolderPlace {
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
    FolderPlace* parent = nullptr;  // a reference held; none for the root
    // Set and cleared under its shard's mutex, together with the descriptor's place among the
    // holders, so with everything locked a listing is seen with its descriptor or not at all.
    HeldDescriptor* listing = nullptr;
    std::atomic<std::uint32_t> references{1};
};

// A counted reference to a place. Places are shared by the listings of several threads, and a
// chain ten thousand folders long is let go one place at a time, not by recursion.
class PlaceReference {
public:
    PlaceReference() = default;
    // Takes over the one reference of a new place.
    explicit PlaceReference(std::unique_ptr<FolderPlace> fresh) : place_(fresh.release()) {}
    PlaceReference(const PlaceReference&) = delete;
    PlaceReference& operator=(const PlaceReference&) = delete;
    ~PlaceReference();

    FolderPlace* get() const { return place_; }
    FolderPlace* operator->() const { return place_; }
    // A further reference, for a place below this one to hold as its parent.
    FolderPlace* share() const {
        place_->references.fetch_add(1, std::memory_order_relaxed);
        return place_;
    }

private:
    FolderPlace* place_ = nullptr;
};

// Opens the folder of the place again, whose listing holds no descriptor. Every listing on the
// way down takes the descriptor of its folder back. Each folder on the way must still be the
// one listed, on the tree's mount. Starved when it found no descriptor to take; it can then be
// tried again from the start. Everything is locked.
ReopenOutcome reopenFolderLocked(DescriptorBudget& budget, FolderPlace& place,
                                 const TreeMount& mount);

}  // namespace vorlent
