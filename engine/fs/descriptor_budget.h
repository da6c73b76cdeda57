#pragma once
// The descriptors of one listing tree, and what happens when the process has none left.
//
// A walk keeps one listing open per level, so a deep tree can need more descriptors than the
// process may hold. When an open fails for want of descriptors, the listing nearest the root
// that may give up its descriptor does so (see descriptor_holder.h). A listing gives up its
// descriptor only for the thread that reads it, or while no thread has read it yet. So a
// thread may find every descriptor held by listings that other threads read; it then waits for
// them to let go of some (they end, or give up their own for themselves), unless every one of
// those threads waits as well.
//
// The holders are spread over shards, each with its mutex, so that listings made and ended on
// several threads at once seldom meet; a listing takes its shard's mutex for a few stores when
// it is made and when it ends. What needs every holder (descriptors running short) takes every
// shard's mutex at once ("everything is locked").

#include <fcntl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/fs/held_descriptor.h"

namespace vorlent {

// How every folder of a tree is opened: for reading its entries, never through a link.
inline constexpr int kFolderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

class DescriptorBudget {
public:
    DescriptorBudget() = default;
    DescriptorBudget(const DescriptorBudget&) = delete;
    DescriptorBudget& operator=(const DescriptorBudget&) = delete;

    // The shard for a listing; keys that differ by one land on different shards.
    HolderShard& shardFor(std::uintptr_t key) { return shards_[key % kShards]; }

    // Opens the folder of that name inside the parent's, for the thread that reads the parent.
    // A parent that gave up its descriptor opens its folder again first. While other threads
    // hold every descriptor it waits for one. -1 when the folder cannot be opened.
    int openBelow(HeldDescriptor& parent, const char* name);

    // Opens a folder relative to a descriptor, making listings give up theirs while the process
    // has none left; never the one to keep. When none can, -1 with starved set. Everything is
    // locked.
    int openFolderAtLocked(int at, const char* name, const HeldDescriptor* keep, bool& starved);

private:
    static constexpr std::size_t kShards = 16;

    // Every shard's mutex at once, as one lockable.
    class Everything {
    public:
        explicit Everything(DescriptorBudget& budget) : budget_(budget) {}
        void lock();
        void unlock();

    private:
        DescriptorBudget& budget_;
    };

    // Visits every holder of a descriptor; everything is locked.
    template <typename Visit>
    void forEachHolder(Visit&& visit);

    // Makes the listing nearest the root that may give up its descriptor do so: one that no
    // thread has read yet, or one that the calling thread reads, other than the one to keep.
    // False when there is none. Everything is locked.
    bool releaseOneLocked(const HeldDescriptor* keep);

    // Waits a moment, with everything unlocked, for a thread to let go of a descriptor; false,
    // at once, when no listing holds one that a thread reads which does not wait itself.
    bool waitForDescriptor(std::unique_lock<Everything>& lock, const HeldDescriptor* keep);

    std::array<HolderShard, kShards> shards_;
    Everything everything_{*this};
    std::vector<std::uintptr_t> waiting_;  // threads waiting for a descriptor, under everything
};

// A walk holds one descriptor per level of the tree, so the process may use as many as it is
// allowed to: raises the soft limit of descriptors to the hard one.
void raiseDescriptorLimit();

}  // namespace vorlent
