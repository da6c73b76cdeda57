#include "engine/walk/linked_files.h"

#include <utility>

namespace vorlent {

namespace {

constexpr std::size_t kFirstSlots = 64;

}  // namespace

std::uint64_t LinkedFiles::hashOf(const FileKey& file) {
    // The finaliser of MurmurHash3 over both halves: inode numbers come in runs, and the
    // devices of an overlay's layers differ in a bit or two.
    std::uint64_t hash = file.inode ^ (file.device * 0x9E3779B97F4A7C15ULL);
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ULL;
    hash ^= hash >> 33;
    return hash;
}

std::size_t LinkedFiles::slotOf(const Shard& shard, std::uint64_t hash) {
    // The low bits choose the shard; the high ones choose the slot.
    return static_cast<std::size_t>(hash >> shard.slotShift);
}

void LinkedFiles::grow(Shard& shard) {
    const std::size_t capacity = shard.slots.empty() ? kFirstSlots : shard.slots.size() * 2;
    shard.slots.assign(capacity, 0);
    shard.slotShift = 64;
    // A capacity of 64 takes six halvings to reach 1, so the shift ends at 58 and the top six bits
    // of the hash give a slot from 0 to 63.
    for (std::size_t c = capacity; c > 1; c >>= 1)
        --shard.slotShift;
    const std::size_t mask = capacity - 1;
    for (std::size_t at = 0; at < shard.links.size(); ++at) {
        std::size_t slot = slotOf(shard, hashOf(shard.links[at].file));
        while (shard.slots[slot] != 0)
            slot = (slot + 1) & mask;
        shard.slots[slot] = static_cast<std::uint32_t>(at + 1);
    }
}

std::pair<LinkedFiles::Link*, bool> LinkedFiles::findOrAdd(Shard& shard, const FileKey& file,
                                                           std::uint64_t hash) {
    // Growing before the search leaves an empty slot to end the loop below. With 64 slots the 33rd
    // link doubles them, as 66 > 64; a new shard has none and grows at once.
    if ((shard.links.size() + 1) * 2 > shard.slots.size())
        grow(shard);
    const std::size_t mask = shard.slots.size() - 1;
    for (std::size_t slot = slotOf(shard, hash);; slot = (slot + 1) & mask) {
        const std::uint32_t at = shard.slots[slot];
        if (at == 0) {
            shard.links.push_back(Link{file});
            shard.slots[slot] = static_cast<std::uint32_t>(shard.links.size());
            return {&shard.links.back(), false};
        }
        Link& link = shard.links[at - 1];
        if (link.file == file)
            return {&link, true};
    }
}

void LinkedFiles::keepName(Shard& shard, Link& link, std::optional<std::string_view> name,
                           InodeLife life) {
    if (!name) {
        if (link.name != 0)
            std::string().swap(shard.names[link.name - 1].name);
        link.name = 0;
        return;
    }
    if (link.name == 0) {
        shard.names.emplace_back();
        link.name = static_cast<std::uint32_t>(shard.names.size());
    }
    shard.names[link.name - 1].name.assign(*name);
    shard.names[link.name - 1].life = life;
}

bool LinkedFiles::meet(const FileKey& file, const WalkPosition& position, std::int64_t size,
                       std::int64_t allocated, std::optional<std::string_view> name,
                       InodeLife life) {
    const std::uint64_t hash = hashOf(file);
    Shard& shard = shards_[hash & (kShards - 1)];
    std::lock_guard lock(shard.mutex);
    auto [link, known] = findOrAdd(shard, file, hash);
    if (known) {
        if (link->folder == nullptr)
            return false;
        if (!comesBefore(position, WalkPosition{link->folder, link->entryIndex}))
            return true;
    }
    link->folder = position.folder;
    link->entryIndex = position.entryIndex;
    link->size = size;
    link->allocated = allocated;
    keepName(shard, *link, name, life);
    return true;
}

void LinkedFiles::endWalk() {
    for (Shard& shard : shards_) {
        for (Link& link : shard.links) {
            link.folder = nullptr;
            link.name = 0;
        }
        std::vector<KeptName>().swap(shard.names);
    }
}

void LinkedFileFloor::offer(const FileKey& file, std::int64_t size) {
    if (count_ == files_.size() && size <= files_[count_ - 1].size)
        return;
    // A second link of a file must not take another slot, or fewer than twenty files would stand
    // behind the floor.
    for (std::size_t at = 0; at < count_; ++at) {
        if (files_[at].file == file)
            return;
    }
    std::size_t slot = 0;
    while (slot < count_ && files_[slot].size >= size)
        ++slot;
    // The file takes its slot and every later one moves down; the last, when full, drops out.
    const std::size_t end = count_ < files_.size() ? count_ + 1 : count_;
    // Moving from the back keeps each entry from being overwritten before it is copied.
    for (std::size_t at = end - 1; at > slot; --at)
        files_[at] = files_[at - 1];
    files_[slot] = Sized{file, size};
    count_ = end;
}

}  // namespace vorlent
