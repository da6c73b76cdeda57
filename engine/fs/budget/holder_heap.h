#pragma once
// Listings that hold a descriptor, nearest the root first and, at one depth, older first: a
// binary heap whose holders know their place in it, so that the nearest is found at once and any
// holder leaves it in a few steps, however many there are.

#include <cstddef>
#include <vector>

namespace vorlent {

class HeldDescriptor;

class HolderHeap {
public:
    bool empty() const { return holders_.empty(); }
    std::size_t size() const { return holders_.size(); }

    // The holder nearest the root other than that one; nullptr when there is none.
    HeldDescriptor* nearestOtherThan(const HeldDescriptor* keep) const;

    void push(HeldDescriptor& holder);
    void erase(HeldDescriptor& holder);

private:
    void put(std::size_t place, HeldDescriptor* holder);
    // Moves the holder at that place up or down until the order holds again.
    void siftUp(std::size_t place);
    void siftDown(std::size_t place);

    std::vector<HeldDescriptor*> holders_;
};

// True when a gives up its descriptor before b: nearer the root, or as deep and older.
bool givesUpBefore(const HeldDescriptor& a, const HeldDescriptor& b);

}  // namespace vorlent
