#pragma once
// One listing's descriptor as the descriptor budget keeps it: the descriptor itself (or none),
// the thread that reads the listing, and its place among the holders of its shard.
//
// A listing gives up its descriptor only for the thread that reads it, or while no thread has
// read it yet; the reader recorded here tells which. The descriptor is written under the
// shard's mutex and read without it by the thread that reads the listing.

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "engine/fs/descriptor_holder.h"

namespace vorlent {

class HeldDescriptor;

// The holders of a descriptor among a share of a tree's listings, so that listings made and
// ended on several threads at once seldom take the same mutex.
struct alignas(64) HolderShard {
    std::mutex mutex;
    HeldDescriptor* firstHolder = nullptr;
    std::uint64_t nextSerial = 0;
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
    std::mutex& shardMutex() const { return shard_.mutex; }
    HeldDescriptor* nextHolder() const { return nextHolder_; }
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

    // Marks the listing as giving up its descriptor for the calling thread, when it may: when
    // no thread has read it, or the caller reads it. The reader it had is kept for
    // endGivingUp().
    bool beginGivingUp(std::uintptr_t caller, std::uintptr_t& reader);
    void endGivingUp(std::uintptr_t reader) { reader_.store(reader, std::memory_order_release); }

    // Takes the descriptor and joins the holders. The shard's mutex is held.
    void attachLocked(int fd);
    // Takes the descriptor out of the listing and the holders; the caller closes it (-1 when
    // there was none). The shard's mutex is held.
    int detachLocked();
    // Detaches the descriptor and closes it. The shard's mutex is held.
    void closeLocked();

private:
    DescriptorHolder& holder_;
    HolderShard& shard_;
    const int depth_;
    std::atomic<int> fd_{-1};
    std::atomic<std::uintptr_t> reader_{kUnread};
    // Under the shard's mutex.
    std::uint64_t serial_ = 0;
    HeldDescriptor* previousHolder_ = nullptr;
    HeldDescriptor* nextHolder_ = nullptr;
};

}  // namespace vorlent
