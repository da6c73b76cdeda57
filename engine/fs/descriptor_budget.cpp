#include "engine/fs/descriptor_budget.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <tuple>

namespace vorlent {

namespace {

bool outOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE;
}

}  // namespace

// Taken in array order, so two threads that each want every shard cannot block each other halfway.
void DescriptorBudget::Everything::lock() {
    for (HolderShard& shard : budget_.shards_)
        shard.mutex.lock();
}

void DescriptorBudget::Everything::unlock() {
    for (auto shard = budget_.shards_.rbegin(); shard != budget_.shards_.rend(); ++shard)
        shard->mutex.unlock();
}

int DescriptorBudget::openBelow(HeldDescriptor& parent, const char* name) {
    std::unique_lock lock(everything_, std::defer_lock);
    while (true) {
        // Another thread may give the parent a descriptor back (on its way down to a folder
        // below), but only this thread takes one away.
        int at = parent.descriptor(std::memory_order_acquire);
        if (at < 0) {
            lock.lock();
            const ReopenOutcome outcome = parent.holder().reopenLocked();
            if (outcome == ReopenOutcome::failed)
                return -1;
            if (outcome == ReopenOutcome::starved) {
                if (!waitForDescriptor(lock, &parent))
                    return -1;
                lock.unlock();
                continue;
            }
            at = parent.descriptor(std::memory_order_relaxed);
            lock.unlock();
        }
        int fd = openat(at, name, kFolderOpenFlags);
        if (fd >= 0 || !outOfDescriptors(errno))
            return fd;
        lock.lock();
        bool starved = false;
        fd = openFolderAtLocked(at, name, &parent, starved);
        if (!starved)
            return fd;
        if (!waitForDescriptor(lock, &parent))
            return -1;
        lock.unlock();
    }
}

int DescriptorBudget::openFolderAtLocked(int at, const char* name, const HeldDescriptor* keep,
                                         bool& starved) {
    starved = false;
    while (true) {
        // Tried again after each release, as another thread's unlocked openat may have taken the
        // freed descriptor first.
        int fd = openat(at, name, kFolderOpenFlags);
        if (fd >= 0 || !outOfDescriptors(errno))
            return fd;
        if (!releaseOneLocked(keep)) {
            starved = true;
            return -1;
        }
    }
}

template <typename Visit>
void DescriptorBudget::forEachHolder(Visit&& visit) {
    for (HolderShard& shard : shards_) {
        for (HeldDescriptor* holder = shard.firstHolder; holder; holder = holder->nextHolder())
            visit(*holder);
    }
}

bool DescriptorBudget::releaseOneLocked(const HeldDescriptor* keep) {
    const std::uintptr_t self = HeldDescriptor::threadToken();
    while (true) {
        HeldDescriptor* nearest = nullptr;
        forEachHolder([&](HeldDescriptor& holder) {
            const std::uintptr_t reader = holder.reader();
            if (&holder == keep || (reader != HeldDescriptor::kUnread && reader != self))
                return;
            if (!nearest || std::tuple(holder.depth(), holder.serial()) <
                                std::tuple(nearest->depth(), nearest->serial())) {
                nearest = &holder;
            }
        });
        if (!nearest)
            return false;
        // A thread may have begun to read it meanwhile; then the search starts again.
        std::uintptr_t reader;
        if (!nearest->beginGivingUp(self, reader))
            continue;
        nearest->holder().giveUpDescriptorLocked();
        nearest->endGivingUp(reader);
        return true;
    }
}

bool DescriptorBudget::waitForDescriptor(std::unique_lock<Everything>& lock,
                                         const HeldDescriptor* keep) {
    const std::uintptr_t self = HeldDescriptor::threadToken();
    const auto isWaiting = [this](std::uintptr_t reader) {
        return std::find(waiting_.begin(), waiting_.end(), reader) != waiting_.end();
    };
    bool someoneWillLetGo = false;
    forEachHolder([&](const HeldDescriptor& holder) {
        const std::uintptr_t reader = holder.reader();
        if (&holder != keep && reader != self && !isWaiting(reader))
            someoneWillLetGo = true;
    });
    if (!someoneWillLetGo)
        return false;
    waiting_.push_back(self);
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lock.lock();
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), self));
    return true;
}

void raiseDescriptorLimit() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    // If this fails, the old limit stays in force and the walk runs with fewer descriptors.
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace vorlent
