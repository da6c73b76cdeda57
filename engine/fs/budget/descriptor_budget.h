#pragma once
// The descriptors of one listing tree, and what happens when the process has none left.
//
// A walk keeps one listing open per level, so a deep tree can need more descriptors than the
// process may hold. When an open fails for want of descriptors, the listing nearest the root
// that may give up its descriptor does so (see descriptor_holder.h): one that the calling
// thread reads, one that no thread has read yet, or, for the first thread of the queue of those
// short of descriptors, one whose reader sleeps in that queue (descriptor_queue.h). A thread
// that finds none waits its turn there. So threads that each hold one descriptor and each want
// another never wait for each other forever, and a folder fails to open for want of descriptors
// only when no listing of the tree but the one opening from holds one, none is being closed and
// none came free elsewhere in the process for a short while: exactly when a walk on one thread
// fails too. A descriptor held outside the tree, for a moment by the system library or by
// another tree's listings, so never counts a folder that could be read as empty.
//
// The holders are spread over shards, each with its mutex, so that listings made and ended on
// several threads at once seldom meet; a listing takes its shard's mutex for a few steps when
// it is made and when it ends. What needs every holder (descriptors running short) takes every
// shard's mutex at once ("everything is locked"). In each shard the holders of each reader are
// kept nearest the root first, so finding the one to give up takes as long with a hundred
// thousand holders as with ten.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "engine/fs/budget/descriptor_queue.h"
#include "engine/fs/budget/held_descriptor.h"

namespace vorlent {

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

    // Ends a listing's hold on its descriptor: the descriptor is detached under its shard's
    // mutex, where the caller's step runs too, then closed, and a thread waiting for a
    // descriptor is woken.
    template <typename Step>
    void letGo(HeldDescriptor& held, Step&& whileLocked);
    // Closes a descriptor that no listing holds, waking a thread waiting for one.
    void closeUnheld(int fd);

private:
    static constexpr std::size_t kShards = 16;

    enum class Attempt { opened, failed, starved };

    // Every shard's mutex at once, as one lockable.
    class Everything {
    public:
        explicit Everything(DescriptorBudget& budget) : budget_(budget) {}
        void lock();
        void unlock();

    private:
        DescriptorBudget& budget_;
    };

    // Opens the folder inside the parent's, opening the parent's again first when it has none;
    // the descriptor in fd. Everything is locked.
    Attempt openBelowLocked(HeldDescriptor& parent, const char* name, int& fd);

    // Makes the listing nearest the root that may give up its descriptor for the calling
    // thread do so, other than the one to keep. False when there is none. Everything is locked.
    bool releaseOneLocked(const HeldDescriptor* keep);

    // Whether a descriptor may still come free for the thread opening from the one to keep:
    // another listing holds one, or one is being closed. Everything is locked.
    bool mayComeFreeLocked(const HeldDescriptor* keep) const;

    // Whether a descriptor held outside the tree may still come free for a thread that found
    // none of the tree's to wait for: until the deadline, set on the first call, has passed.
    // Once a wait came to nothing, no thread waits so until a folder opens again: a process
    // at its limit for good fails each open at once, as it would on one thread. Everything is
    // locked.
    bool mayComeFreeOutsideLocked(std::optional<std::chrono::steady_clock::time_point>& deadline);

    std::array<HolderShard, kShards> shards_;
    Everything everything_{*this};
    DescriptorQueue queue_;
    // A wait for a descriptor held outside the tree came to nothing, and no folder has opened
    // since.
    std::atomic<bool> outsideWaitFailed_{false};
};

template <typename Step>
void DescriptorBudget::letGo(HeldDescriptor& held, Step&& whileLocked) {
    HolderShard& shard = held.shard();
    int fd;
    {
        std::lock_guard lock(shard.mutex);
        whileLocked();
        fd = held.detachLocked();
        if (fd >= 0)
            shard.closing.fetch_add(1);
    }
    // No other listing can reach the descriptor any more. It counts as being closed until it
    // is, so that a thread short of descriptors waits for it rather than giving up.
    if (fd >= 0) {
        close(fd);
        shard.closing.fetch_sub(1);
        queue_.descriptorLetGo();
    }
}

// A walk holds one descriptor per level of the tree, so the process may use as many as it is
// allowed to: raises the soft limit of descriptors to the hard one.
void raiseDescriptorLimit();

}  // namespace vorlent
