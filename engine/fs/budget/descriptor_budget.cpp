#include "engine/fs/budget/descriptor_budget.h"

#include <sys/resource.h>

#include <cerrno>

#include "engine/fs/linux_folder.h"

namespace vorlent {

namespace {

// How long a thread keeps trying once no descriptor of the tree can come free: the process
// may hold one elsewhere for a moment (the system library reads a file of its own when a
// thread that just joined the walk first allocates memory) or in another tree's listings.
constexpr auto kOutsideWait = std::chrono::milliseconds(100);

bool outOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE;
}

}  // namespace

void DescriptorBudget::Everything::lock() {
    for (HolderShard& shard : budget_.shards_)
        shard.mutex.lock();
}

void DescriptorBudget::Everything::unlock() {
    for (auto shard = budget_.shards_.rbegin(); shard != budget_.shards_.rend(); ++shard)
        shard->mutex.unlock();
}

int DescriptorBudget::openBelow(HeldDescriptor& parent, const char* name) {
    // Another thread may give the parent a descriptor back (on its way down to a folder below),
    // but only this thread, or the first of the queue while this thread sleeps in it, takes one
    // away.
    if (const int at = parent.descriptor(std::memory_order_acquire); at >= 0) {
        const int fd = openat(at, name, kFolderOpenFlags);
        if (fd >= 0 && outsideWaitFailed_.load(std::memory_order_relaxed))
            outsideWaitFailed_.store(false, std::memory_order_relaxed);
        if (fd >= 0 || !outOfDescriptors(errno))
            return fd;
    }
    DescriptorQueue::Waiter waiter(queue_, HeldDescriptor::threadToken());
    std::unique_lock lock(everything_);
    int fd = -1;
    std::optional<std::chrono::steady_clock::time_point> outsideDeadline;
    while (true) {
        const std::uint64_t seen = queue_.changes();
        const bool mayComeFreeBefore = mayComeFreeLocked(&parent);
        const Attempt attempt = openBelowLocked(parent, name, fd);
        if (attempt == Attempt::opened)
            outsideWaitFailed_.store(false, std::memory_order_relaxed);
        if (attempt != Attempt::starved)
            break;
        // Nothing of the tree held a descriptor that could come free, before or after, nor did
        // one come free elsewhere for a while: as on one thread, the folder cannot be opened.
        if (!mayComeFreeBefore && !mayComeFreeLocked(&parent) &&
            !mayComeFreeOutsideLocked(outsideDeadline)) {
            fd = -1;
            break;
        }
        queue_.sleepLocked(lock, waiter, seen);
    }
    queue_.leaveLocked(waiter);
    return fd;
}

bool DescriptorBudget::mayComeFreeOutsideLocked(
    std::optional<std::chrono::steady_clock::time_point>& deadline) {
    if (outsideWaitFailed_.load(std::memory_order_relaxed))
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (!deadline)
        deadline = now + kOutsideWait;
    if (now < *deadline)
        return true;
    outsideWaitFailed_.store(true, std::memory_order_relaxed);
    return false;
}

DescriptorBudget::Attempt DescriptorBudget::openBelowLocked(HeldDescriptor& parent,
                                                            const char* name, int& fd) {
    fd = -1;
    if (parent.descriptor(std::memory_order_relaxed) < 0) {
        switch (parent.holder().reopenLocked()) {
            case ReopenOutcome::done:
                break;
            case ReopenOutcome::failed:
                return Attempt::failed;
            case ReopenOutcome::starved:
                return Attempt::starved;
        }
    }
    bool starved = false;
    fd = openFolderAtLocked(parent.descriptor(std::memory_order_relaxed), name, &parent, starved);
    if (starved)
        return Attempt::starved;
    return fd >= 0 ? Attempt::opened : Attempt::failed;
}

int DescriptorBudget::openFolderAtLocked(int at, const char* name, const HeldDescriptor* keep,
                                         bool& starved) {
    starved = false;
    while (true) {
        int fd = openat(at, name, kFolderOpenFlags);
        if (fd >= 0 || !outOfDescriptors(errno))
            return fd;
        if (!releaseOneLocked(keep)) {
            starved = true;
            return -1;
        }
    }
}

void DescriptorBudget::closeUnheld(int fd) {
    close(fd);
    queue_.descriptorLetGo();
}

bool DescriptorBudget::releaseOneLocked(const HeldDescriptor* keep) {
    const std::uintptr_t self = HeldDescriptor::threadToken();
    const bool first = queue_.isFirstLocked(self);
    const auto mayTakeFrom = [&](std::uintptr_t reader) {
        return reader == HeldDescriptor::kUnread || reader == self ||
               (first && queue_.isAsleepLocked(reader));
    };
    while (true) {
        HeldDescriptor* nearest = nullptr;
        for (HolderShard& shard : shards_) {
            for (std::size_t group = 0; group < shard.byReader.size(); ++group) {
                if (!mayTakeFrom(shard.byReader[group].reader))
                    continue;
                HeldDescriptor* candidate = shard.nearestOfGroupLocked(group, keep);
                if (candidate && (!nearest || givesUpBefore(*candidate, *nearest)))
                    nearest = candidate;
            }
        }
        if (!nearest)
            return false;
        // A thread may have begun to read it meanwhile; then the search starts again, and finds
        // it among that thread's.
        const std::uintptr_t reader = nearest->reader();
        if (!mayTakeFrom(reader) || !nearest->beginGivingUp(reader))
            continue;
        nearest->holder().giveUpDescriptorLocked();
        nearest->endGivingUp(reader);
        return true;
    }
}

bool DescriptorBudget::mayComeFreeLocked(const HeldDescriptor* keep) const {
    std::size_t holders = 0;
    for (const HolderShard& shard : shards_) {
        if (shard.closing.load() > 0)
            return true;
        holders += shard.holdersLocked();
    }
    const bool keepHolds = keep && keep->descriptor(std::memory_order_relaxed) >= 0;
    return holders > (keepHolds ? 1u : 0u);
}

void raiseDescriptorLimit() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace vorlent
