#pragma once
// What the descriptor budget needs from a listing that holds a descriptor: that it can give
// the descriptor up and later open its folder again. The budget calls both only with every
// shard of holders locked (see descriptor_budget.h).

namespace vorlent {

enum class ReopenOutcome {
    done,
    failed,
    // No descriptor could be had; trying again from the start may succeed.
    starved,
};

class DescriptorHolder {
public:
    // Reads the rest of the folder into memory, so it can still be listed to the end, and lets
    // its descriptor go.
    virtual void giveUpDescriptorLocked() = 0;
    // Opens the folder again after it gave its descriptor up.
    virtual ReopenOutcome reopenLocked() = 0;

protected:
    ~DescriptorHolder() = default;
};

}  // namespace vorlent
