#include "engine/fs/budget/holder_heap.h"

#include <tuple>

#include "engine/fs/budget/held_descriptor.h"

namespace vorlent {

bool givesUpBefore(const HeldDescriptor& a, const HeldDescriptor& b) {
    return std::tuple(a.depth(), a.serial()) < std::tuple(b.depth(), b.serial());
}

HeldDescriptor* HolderHeap::nearestOtherThan(const HeldDescriptor* keep) const {
    if (holders_.empty())
        return nullptr;
    if (holders_.front() != keep)
        return holders_.front();
    // The next nearest is one of the nearest's two children.
    HeldDescriptor* next = nullptr;
    for (std::size_t child = 1; child <= 2 && child < holders_.size(); ++child) {
        if (!next || givesUpBefore(*holders_[child], *next))
            next = holders_[child];
    }
    return next;
}

void HolderHeap::push(HeldDescriptor& holder) {
    holders_.push_back(nullptr);
    put(holders_.size() - 1, &holder);
    siftUp(holders_.size() - 1);
}

void HolderHeap::erase(HeldDescriptor& holder) {
    const std::size_t place = holder.heapPlace_;
    HeldDescriptor* last = holders_.back();
    holders_.pop_back();
    if (last == &holder)
        return;
    put(place, last);
    siftUp(place);
    siftDown(last->heapPlace_);
}

void HolderHeap::put(std::size_t place, HeldDescriptor* holder) {
    holders_[place] = holder;
    holder->heapPlace_ = place;
}

void HolderHeap::siftUp(std::size_t place) {
    HeldDescriptor* holder = holders_[place];
    while (place > 0) {
        const std::size_t parent = (place - 1) / 2;
        if (!givesUpBefore(*holder, *holders_[parent]))
            break;
        put(place, holders_[parent]);
        place = parent;
    }
    put(place, holder);
}

void HolderHeap::siftDown(std::size_t place) {
    HeldDescriptor* holder = holders_[place];
    while (true) {
        std::size_t nearest = place;
        HeldDescriptor* nearestHolder = holder;
        for (std::size_t child = 2 * place + 1; child <= 2 * place + 2; ++child) {
            if (child < holders_.size() && givesUpBefore(*holders_[child], *nearestHolder)) {
                nearest = child;
                nearestHolder = holders_[child];
            }
        }
        if (nearest == place)
            break;
        put(place, nearestHolder);
        place = nearest;
    }
    put(place, holder);
}

}  // namespace vorlent
