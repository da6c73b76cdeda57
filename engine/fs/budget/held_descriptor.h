#pragma once
// One listing's descriptor as the descriptor budget keeps it: the descriptor itself (or none),
// the thread that reads the listing, and its place among the holders of its shard.
//
// A listing gives up its descriptor for the thread that reads it, while no thread has read it
// yet, or while the thread that reads it sleeps in the budget's wait (see descriptor_budget.h);
// the reader recorded here tells which. The descriptor is written under the shard's mutex and
// read without it by the thread that reads the listing.

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/fs/budget/descriptor_holder.h"
#include "engine/fs/budget/holder_heap.h"

namespace vorlent {

// The holders of a descriptor among a shard's listings whose reader was that thread (or none)
// when they were last placed. A listing's reader changes without the shard's mutex, when a
// thread begins to read it, so a holder may sit among another reader's until it is placed anew
// (HolderShard::nearestOfGroupLocked).
struct ReaderHolders {
    std::uintptr_t reader;
    HolderHeap holders;
};

// The holders of a descriptor among a share of a tree's listings, so that listings made and
// ended on several threads at once seldom take the same mutex.
struct alignas(64) HolderShard {
    std::mutex mutex;
    std::uint64_t nextSerial = 0;
    // Descriptors taken out of listings that end and not yet closed.
    std::atomic<int> closing{0};
    // Under the mutex. The first is that of no reader; one more for each thread that reads.
    std::vector<ReaderHolders> byReader;

    HolderShard();
    // How many listings of the shard hold a descriptor.
    std::size_t holdersLocked() const;
    // The group of that reader, made when there is none.
    std::size_t groupOfLocked(std::uintptr_t reader);
    // The holder nearest the root among the group's, other than that one, placed with the group
    // of the reader it has now first: so the one returned belongs to the group (for the moment).
    HeldDescriptor* nearestOfGroupLocked(std::size_t group, const HeldDescriptor* keep);
};

class HeldDescriptor {
public:
    // Reader values that are no thread.
    static constexpr std::uintptr_t kUnread = 0;
    static constexpr std::uintptr_t kGivingUp = 1;

    // Identifies the calling thread among the threads alive; never kUnread or kGivingUp.
    static std::uintptr_t threadToken() { return static_cast<std::uintptr_t>(pthread_self()); }

    // Holds no descriptor until attachLocked().
    HeldDescriptor(HolderShard& shard, DescriptorHolder& holder, int depth)
        : holder_(holder), shard_(shard), depth_(depth) {}
    HeldDescriptor(const HeldDescriptor&) = delete;
    HeldDescriptor& operator=(const HeldDescriptor&) = delete;

    // -1 when the listing holds none.
    int descriptor(std::memory_order order) const { return fd_.load(order); }
    DescriptorHolder& holder() const { return holder_; }
    HolderShard& shard() const { return shard_; }
    std::mutex& shardMutex() const { return shard_.mutex; }
    // The listing's depth below the root of its tree, and its age among the listings of its
    // shard that took a descriptor: what orders the holders from the root down.
    int depth() const { return depth_; }
    std::uint64_t serial() const { return serial_; }

    // The thread that calls it reads the listing from then on. A listing that is giving up its
    // descriptor for another thread is waited for.
    void claim() {
        const std::uintptr_t self = threadToken();
        std::uintptr_t seen = reader_.load(std::memory_order_acquire);
        while (seen != self) {
            if (seen == kGivingUp) {
                std::this_thread::yield();
                seen = reader_.load(std::memory_order_acquire);
            } else if (reader_.compare_exchange_weak(seen, self, std::memory_order_acq_rel,
                                                     std::memory_order_acquire)) {
                return;
            }
        }
    }
    // The thread that reads the listing, kUnread or kGivingUp.
    std::uintptr_t reader() const { return reader_.load(std::memory_order_acquire); }

    // Marks the listing as giving up its descriptor, when its reader is still the one seen (the
    // budget chose the listing by it); false when a thread began to read it meanwhile.
    // endGivingUp() gives the reader back.
    bool beginGivingUp(std::uintptr_t seenReader) {
        return reader_.compare_exchange_strong(seenReader, kGivingUp, std::memory_order_acq_rel,
                                               std::memory_order_acquire);
    }
    void endGivingUp(std::uintptr_t reader) { reader_.store(reader, std::memory_order_release); }

    // Takes the descriptor and joins the holders of its reader. The shard's mutex is held.
    void attachLocked(int fd);
    // Takes the descriptor out of the listing and the holders; the caller closes it (-1 when
    // there was none). The shard's mutex is held.
    int detachLocked();
    // Detaches the descriptor and closes it. The shard's mutex is held.
    void closeLocked();

private:
    friend class HolderHeap;
    friend struct HolderShard;

    DescriptorHolder& holder_;
    HolderShard& shard_;
    const int depth_;
    std::atomic<int> fd_{-1};
    std::atomic<std::uintptr_t> reader_{kUnread};
    // Under the shard's mutex.
    std::uint64_t serial_ = 0;
    std::size_t group_ = 0;
    std::size_t heapPlace_ = 0;
};

}  // namespace vorlent
