#pragma once
// Files with several hard links in a walk on several threads. Each link counts as a file and
// a name at once, but the file's bytes, slack and place in the Top 20 belong to the link that
// the sequential walk meets first, which only the whole walk knows: the threads tell every
// link they meet to one table, which keeps for each file, by device and inode, the earliest
// link so far in depth-first order, and once the walk is over the first link of each file is
// known. So a file costs one entry, however many links it has and however many threads meet
// them: what the sequential walk's set of counted files costs, within a small factor.
//
// The table is split into shards by the file's hash, each with its own lock, so that threads
// meeting links at once seldom wait for each other. A file's name is kept only while it may
// still enter the Top 20. The table outlives a walk: the files of one walk count as counted
// in the next walk of the same object.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scan_model.h"
#include "engine/walk/inode_set.h"
#include "engine/walk/walk_order.h"

namespace vorlent {

// The link of one file that the sequential walk meets first.
struct FirstLink {
    FileKey file;
    WalkPosition position;
    std::int64_t size = 0;
    std::int64_t allocated = 0;
    std::optional<std::string_view> name;  // none for a file that cannot enter the Top 20
    InodeLife life = {};                   // kept with the name
};

class LinkedFiles {
public:
    // A thread met a link of the file at that position. The name is given while the file may
    // still enter the Top 20; none when it cannot. False when an earlier walk counted the file:
    // the link then counts as a file and a name only. Safe to call from several threads.
    bool meet(const FileKey& file, const WalkPosition& position, std::int64_t size,
              std::int64_t allocated, std::optional<std::string_view> name, InodeLife life = {});

    // Once every thread of the walk has ended: visits the first link of every file that the
    // walk met and no earlier walk counted, in no particular order. The names stay valid until
    // endWalk.
    template <typename Visit>
    void forEachFirstLink(Visit&& visit) const;

    // The walk is over: its files count as counted from now on; their places and names go.
    void endWalk();

private:
    // One file: its earliest link so far. No folder once counted by an earlier walk.
    struct Link {
        FileKey file;
        WalkedFolder* folder = nullptr;
        std::uint32_t entryIndex = 0;
        std::uint32_t name = 0;  // 1 + its place in the shard's names; 0 for none
        std::int64_t size = 0;
        std::int64_t allocated = 0;
    };

    // A name that may enter the Top 20, with the life of its inode (the same at every link).
    struct KeptName {
        std::string name;
        InodeLife life;
    };

    struct alignas(64) Shard {
        std::mutex mutex;
        // 1 + the place of a link in links; 0 for an empty slot. Never more than half full.
        std::vector<std::uint32_t> slots;
        int slotShift = 64;
        std::deque<Link> links;  // never moved, so growth copies no link
        std::vector<KeptName> names;
    };

    static constexpr std::size_t kShards = 64;

    static std::uint64_t hashOf(const FileKey& file);
    static std::size_t slotOf(const Shard& shard, std::uint64_t hash);
    // The link of the file, or a new one (false) placed in the shard's slots.
    static std::pair<Link*, bool> findOrAdd(Shard& shard, const FileKey& file, std::uint64_t hash);
    static void grow(Shard& shard);
    static void keepName(Shard& shard, Link& link, std::optional<std::string_view> name,
                         InodeLife life);

    std::array<Shard, kShards> shards_;
};

template <typename Visit>
void LinkedFiles::forEachFirstLink(Visit&& visit) const {
    for (const Shard& shard : shards_) {
        for (const Link& link : shard.links) {
            if (link.folder == nullptr)
                continue;
            FirstLink first{link.file, WalkPosition{link.folder, link.entryIndex}, link.size,
                            link.allocated, std::nullopt};
            if (link.name != 0) {
                first.name = shard.names[link.name - 1].name;
                first.life = shard.names[link.name - 1].life;
            }
            visit(static_cast<const FirstLink&>(first));
        }
    }
}

// The sizes of the twenty largest files with several links that one thread met, each file
// once. Twenty files of at least the smallest of those sizes stand before every smaller file
// in the Top 20 table, so a smaller file with several links needs no name.
class LinkedFileFloor {
public:
    // Sizes below this cannot enter the table; -1 until twenty files were offered.
    std::int64_t floor() const { return count_ == files_.size() ? files_[count_ - 1].size : -1; }
    void offer(const FileKey& file, std::int64_t size);

private:
    struct Sized {
        FileKey file;
        std::int64_t size = -1;
    };
    std::array<Sized, kTopFileSlots> files_{};  // largest first
    std::size_t count_ = 0;
};

}  // namespace vorlent
