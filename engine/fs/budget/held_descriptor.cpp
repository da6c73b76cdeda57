#include "engine/fs/budget/held_descriptor.h"

#include <unistd.h>

namespace vorlent {

HolderShard::HolderShard() {
    byReader.push_back({HeldDescriptor::kUnread, {}});
}

std::size_t HolderShard::holdersLocked() const {
    std::size_t count = 0;
    for (const ReaderHolders& group : byReader)
        count += group.holders.size();
    return count;
}

std::size_t HolderShard::groupOfLocked(std::uintptr_t reader) {
    for (std::size_t group = 0; group < byReader.size(); ++group) {
        if (byReader[group].reader == reader)
            return group;
    }
    byReader.push_back({reader, {}});
    return byReader.size() - 1;
}

HeldDescriptor* HolderShard::nearestOfGroupLocked(std::size_t group, const HeldDescriptor* keep) {
    while (true) {
        HeldDescriptor* nearest = byReader[group].holders.nearestOtherThan(keep);
        if (!nearest)
            return nullptr;
        const std::uintptr_t reader = nearest->reader();
        if (reader == byReader[group].reader)
            return nearest;
        // A thread began to read it since it was placed: it joins that thread's group. Only a
        // listing of no reader gains one, so each listing moves seldom.
        byReader[group].holders.erase(*nearest);
        nearest->group_ = groupOfLocked(reader);
        byReader[nearest->group_].holders.push(*nearest);
    }
}

void HeldDescriptor::attachLocked(int fd) {
    fd_.store(fd, std::memory_order_release);
    serial_ = shard_.nextSerial++;
    group_ = shard_.groupOfLocked(reader_.load(std::memory_order_acquire));
    shard_.byReader[group_].holders.push(*this);
}

int HeldDescriptor::detachLocked() {
    const int fd = fd_.load(std::memory_order_relaxed);
    if (fd < 0)
        return fd;
    fd_.store(-1, std::memory_order_relaxed);
    shard_.byReader[group_].holders.erase(*this);
    return fd;
}

void HeldDescriptor::closeLocked() {
    const int fd = detachLocked();
    if (fd >= 0)
        close(fd);
}

}  // namespace vorlent
