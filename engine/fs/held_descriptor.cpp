#include "engine/fs/held_descriptor.h"

#include <unistd.h>

namespace vorlent {

bool HeldDescriptor::beginGivingUp(std::uintptr_t caller, std::uintptr_t& reader) {
    reader = reader_.load(std::memory_order_acquire);
    while (reader == kUnread || reader == caller) {
        if (reader_.compare_exchange_weak(reader, kGivingUp, std::memory_order_acq_rel,
                                          std::memory_order_acquire)) {
            return true;
        }
    }
    return false;
}

void HeldDescriptor::attachLocked(int fd) {
    fd_.store(fd, std::memory_order_release);
    serial_ = shard_.nextSerial++;
    previousHolder_ = nullptr;
    nextHolder_ = shard_.firstHolder;
    if (nextHolder_)
        nextHolder_->previousHolder_ = this;
    shard_.firstHolder = this;
}

int HeldDescriptor::detachLocked() {
    const int fd = fd_.load(std::memory_order_relaxed);
    if (fd < 0)
        return fd;
    fd_.store(-1, std::memory_order_relaxed);
    if (previousHolder_) {
        previousHolder_->nextHolder_ = nextHolder_;
    } else {
        shard_.firstHolder = nextHolder_;
    }
    if (nextHolder_)
        nextHolder_->previousHolder_ = previousHolder_;
    previousHolder_ = nextHolder_ = nullptr;
    return fd;
}

void HeldDescriptor::closeLocked() {
    const int fd = detachLocked();
    if (fd >= 0)
        close(fd);
}

}  // namespace vorlent
