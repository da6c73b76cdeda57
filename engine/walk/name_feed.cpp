#include "engine/walk/name_feed.h"

#include <algorithm>
#include <utility>

namespace vorlent {

bool NameFeed::Batch::add(std::string_view name) {
    const auto length = static_cast<std::uint32_t>(name.size());
    // An empty batch skips the limit, so the second try in Gatherer::add succeeds even for a name
    // longer than kBytes.
    if (!bytes_.empty() && bytes_.size() + sizeof length + name.size() > kBytes)
        return false;
    const char* lengthBytes = reinterpret_cast<const char*>(&length);
    bytes_.insert(bytes_.end(), lengthBytes, lengthBytes + sizeof length);
    bytes_.insert(bytes_.end(), name.begin(), name.end());
    return true;
}

NameFeed::Gatherer::Gatherer(NameFeed& feed) : feed_(feed), batch_(std::make_unique<Batch>()) {}

void NameFeed::Gatherer::handOver() {
    if (batch_->empty())
        return;
    if (std::unique_ptr<Batch> empty = feed_.exchange(batch_)) {
        batch_ = std::move(empty);
        return;
    }
    batch_->forEach([this](std::string_view name) { ownCount_.add(name); });
    batch_->clear();
    const std::size_t bytes = ownCount_.memoryBytes();
    feed_.ownCountBytes_.fetch_add(bytes - ownCountBytes_, std::memory_order_relaxed);
    ownCountBytes_ = bytes;
}

NameFeed::NameFeed(DuplicateIndex& index, std::size_t gatherers,
                   std::size_t spareBatchesPerGatherer, ThreadStarter& threads)
    : index_(index) {
    for (std::size_t batch = 0; batch < spareBatchesPerGatherer * gatherers; ++batch) {
        free_.push_back(std::make_unique<Batch>());
    }
    StartedThread counter = threads.start([this] { count(); });
    // Without a counting thread no batch is ever free: each gatherer counts its own names.
    if (!counter)
        free_.clear();
    // A gatherer may wait for a free batch only where batches go round: the counting thread
    // frees one whenever it has counted one.
    counting_ = counter && !free_.empty();
    counter_ = std::move(counter.thread);
}

NameFeed::~NameFeed() {
    endCounting();
}

void NameFeed::endCounting() {
    if (!counter_.joinable())
        return;
    {
        // Under the lock the flag cannot change between the counting thread's test and its sleep,
        // where the wake-up would be lost.
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    handedOver_.notify_one();
    counter_.join();
}

void NameFeed::finish(const std::vector<Gatherer*>& gatherers) {
    for (Gatherer* gatherer : gatherers)
        gatherer->handOver();
    endCounting();
    for (Gatherer* gatherer : gatherers) {
        index_.merge(gatherer->ownCount());
        gatherer->ownCount().release();
    }
}

std::unique_ptr<NameFeed::Batch> NameFeed::exchange(std::unique_ptr<Batch>& full) {
    std::unique_ptr<Batch> empty;
    {
        std::unique_lock lock(mutex_);
        if (free_.empty()) {
            if (!counting_ || ownCountBytes_.load(std::memory_order_relaxed) < kMostOwnCountBytes)
                return nullptr;
            // The counting thread frees a batch whenever it has counted one.
            freed_.wait(lock, [this] { return !free_.empty(); });
        }
        empty = std::move(free_.back());
        free_.pop_back();
        full_.push_back(std::move(full));
    }
    handedOver_.notify_one();
    return empty;
}

void NameFeed::count() {
    std::unique_lock lock(mutex_);
    while (true) {
        handedOver_.wait(lock, [this] { return !full_.empty() || ending_; });
        if (full_.empty())
            return;
        std::unique_ptr<Batch> batch = std::move(full_.back());
        full_.pop_back();
        lock.unlock();
        batch->forEach([this](std::string_view name) { index_.add(name); });
        batch->clear();
        lock.lock();
        free_.push_back(std::move(batch));
        freed_.notify_one();
    }
}

}  // namespace vorlent
