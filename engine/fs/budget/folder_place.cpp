#include "engine/fs/budget/folder_place.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "engine/fs/folder_identity.h"
#include "engine/fs/linux_folder.h"

namespace vorlent {

namespace {

bool sameFolder(int fd, const FolderPlace& place, const TreeMount& mount) {
    return isExpectedFolder(fd, place.device, place.inode, mount);
}

bool holdsDescriptor(const FolderPlace* place) {
    return place->listing && place->listing->descriptor(std::memory_order_relaxed) >= 0;
}

}  // namespace

PlaceReference::~PlaceReference() {
    FolderPlace* place = place_;
    while (place && place->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        FolderPlace* above = place->parent;
        delete place;
        place = above;
    }
}

ReopenOutcome reopenFolderLocked(DescriptorBudget& budget, FolderPlace& place,
                                 const TreeMount& mount) {
    std::vector<FolderPlace*> way;
    FolderPlace* from = &place;
    while (from && !holdsDescriptor(from)) {
        way.push_back(from);
        from = from->parent;
    }
    int current = -1;
    HeldDescriptor* holder = nullptr;  // nullptr: this function closes current
    if (from) {
        current = from->listing->descriptor(std::memory_order_relaxed);
        holder = from->listing;
    } else {
        FolderPlace* root = way.back();
        way.pop_back();
        bool starved = false;
        current = budget.openFolderAtLocked(AT_FDCWD, root->name.c_str(), nullptr, starved);
        if (current < 0)
            return starved ? ReopenOutcome::starved : ReopenOutcome::failed;
        if (!sameFolder(current, *root, mount)) {
            close(current);
            return ReopenOutcome::failed;
        }
        if (root->listing) {
            root->listing->attachLocked(current);
            holder = root->listing;
        }
    }
    for (auto step = way.rbegin(); step != way.rend(); ++step) {
        bool starved = false;
        int next = budget.openFolderAtLocked(current, (*step)->name.c_str(), holder, starved);
        if (!holder)
            close(current);
        if (next < 0)
            return starved ? ReopenOutcome::starved : ReopenOutcome::failed;
        if (!sameFolder(next, **step, mount)) {
            close(next);
            return ReopenOutcome::failed;
        }
        current = next;
        holder = nullptr;
        if ((*step)->listing) {
            (*step)->listing->attachLocked(current);
            holder = (*step)->listing;
        }
    }
    if (!holder)
        close(current);
    return holdsDescriptor(&place) ? ReopenOutcome::done : ReopenOutcome::failed;
}

}  // namespace vorlent
