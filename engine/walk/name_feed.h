#pragma once
// The file names that the threads of a walk meet, counted into one duplicate index by a thread
// of its own. Each walking thread gathers names in a batch and hands it over when it is full;
// the counting thread adds the batches' names to the index while the walk goes on, so that
// the index is built once and holds its names once. Batches are few and reused. When the
// counting thread falls behind and no batch is free, a walking thread counts its batch into an
// index of its own instead of waiting; those are added to the main one at the end. Such names
// are held twice until then, so the walking threads' own indexes hold at most
// kMostOwnCountBytes together, however many threads the walk grows to: past that a thread
// waits for a free batch. When the counting thread cannot be started, every walking thread
// counts its batches into its own index, without a bound.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/names/duplicate_index.h"
#include "engine/threads/thread_starter.h"

namespace vorlent {

class NameFeed {
public:
    // Names as they came, each after its length.
    class Batch {
    public:
        static constexpr std::size_t kBytes = 8 * 1024;

        Batch() { bytes_.reserve(kBytes); }

        // False when the name does not fit; an empty batch takes any name.
        bool add(std::string_view name);
        bool empty() const { return bytes_.empty(); }
        template <typename Visit>
        void forEach(Visit&& visit) const;
        void clear() { bytes_.clear(); }

    private:
        std::vector<char> bytes_;
    };

    // One walking thread's end of the feed.
    class Gatherer {
    public:
        explicit Gatherer(NameFeed& feed);
        Gatherer(const Gatherer&) = delete;
        Gatherer& operator=(const Gatherer&) = delete;

        void add(std::string_view name) {
            if (!batch_->add(name)) {
                handOver();
                batch_->add(name);
            }
        }
        // Hands over the names gathered so far.
        void handOver();
        // What this thread counted itself.
        DuplicateIndex& ownCount() { return ownCount_; }

    private:
        NameFeed& feed_;
        std::unique_ptr<Batch> batch_;
        DuplicateIndex ownCount_;
        std::size_t ownCountBytes_ = 0;  // the own index's memory as last told to the feed
    };

    // Spare batches per gatherer, besides the one it fills: one waiting to be counted, one
    // being counted.
    static constexpr std::size_t kSpareBatchesPerGatherer = 2;
    // The most memory that the gatherers' own indexes hold together before a gatherer waits
    // for the counting thread instead.
    static constexpr std::size_t kMostOwnCountBytes = 1 << 20;

    // Counts into that index, on a thread of its own, the names of as many gatherers at most,
    // with that many spare batches each.
    NameFeed(DuplicateIndex& index, std::size_t gatherers,
             std::size_t spareBatchesPerGatherer = kSpareBatchesPerGatherer,
             ThreadStarter& threads = systemThreads());
    // Ends the counting thread once it has counted what was handed over.
    ~NameFeed();
    NameFeed(const NameFeed&) = delete;
    NameFeed& operator=(const NameFeed&) = delete;

    // Counts the rest, with what the gatherers counted themselves, into the index, once every
    // gatherer has handed over its last names.
    void finish(const std::vector<Gatherer*>& gatherers);

private:
    // A full batch for an empty one; none when no batch is free, unless the gatherers' own
    // indexes are full and a counting thread runs: then it waits for one.
    std::unique_ptr<Batch> exchange(std::unique_ptr<Batch>& full);
    void count();
    void endCounting();

    DuplicateIndex& index_;
    std::mutex mutex_;
    std::condition_variable handedOver_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Batch>> free_;
    std::vector<std::unique_ptr<Batch>> full_;
    bool ending_ = false;
    bool counting_ = false;  // a counting thread was started, with spare batches to hand round
    std::atomic<std::size_t> ownCountBytes_{0};
    std::jthread counter_;
};

template <typename Visit>
void NameFeed::Batch::forEach(Visit&& visit) const {
    for (std::size_t at = 0; at < bytes_.size();) {
        std::uint32_t length;
        std::memcpy(&length, bytes_.data() + at, sizeof length);
        at += sizeof length;
        visit(std::string_view(bytes_.data() + at, length));
        at += length;
    }
}

}  // namespace vorlent
