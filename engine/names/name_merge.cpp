#include "engine/names/name_merge.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vorlent {

namespace {

constexpr std::size_t kFirstCapacity = 64;

}  // namespace

MergedNames::MergedNames(std::vector<NameRun::Reader> readers)
    : readers_(std::move(readers)),
      name_(std::make_unique_for_overwrite<char[]>(kFirstCapacity)),
      capacity_(kFirstCapacity) {
    std::erase_if(readers_, [](const NameRun::Reader& reader) { return reader.done(); });
    if (readers_.empty()) {
        done_ = true;
        return;
    }
    // The first matches, from the leaves up; every name shares nothing with none given yet.
    const std::size_t leaves = readers_.size();
    losers_.resize(leaves);
    std::vector<Entrant> winners(2 * leaves);
    for (std::size_t reader = 0; reader < leaves; ++reader)
        winners[leaves + reader] = entrant(static_cast<std::uint32_t>(reader), 0);
    for (std::size_t node = leaves - 1; node >= 1; --node) {
        losers_[node] = winners[2 * node + 1];
        winners[node] = play(winners[2 * node], losers_[node]);
    }
    winner_ = winners[1];
    next();
}

MergedNames::Entrant MergedNames::playWhole(Entrant coming, Entrant& waiting) const {
    if (waiting.reader() == kNone)
        return coming;
    if (coming.reader() == kNone)
        return std::exchange(waiting, coming);
    if (coming.shared() != waiting.shared()) {
        // Both share 255 or more, which the numbers do not tell apart.
        if (coming.shared() > waiting.shared())
            return coming;
        return std::exchange(waiting, coming);
    }
    const std::string_view name = readers_[coming.reader()].name();
    const std::string_view other = readers_[waiting.reader()].name();
    const std::size_t common = sharedLength(name, other, coming.shared());
    if (common == name.size() ||
        (common < other.size() &&
         static_cast<unsigned char>(name[common]) < static_cast<unsigned char>(other[common]))) {
        waiting = entrant(waiting.reader(), common);
        return coming;
    }
    return std::exchange(waiting, entrant(coming.reader(), common));
}

void MergedNames::replaceWinner() {
    NameRun::Reader& reader = readers_[winner_.reader()];
    reader.next();
    Entrant coming = entrant(reader.done() ? kNone : winner_.reader(), reader.shared());
    for (std::size_t node = (readers_.size() + winner_.reader()) / 2; node >= 1; node /= 2)
        coming = play(coming, losers_[node]);
    // With every reader done, the one that was last stays the winner, done.
    if (coming.reader() != kNone)
        winner_ = coming;
    else
        doneAfterThis_ = true;
}

void MergedNames::takeName(std::string_view name) {
    // The name before is still in the buffer, as far as the two share.
    std::size_t from = shared_;
    if (name.size() > capacity_) {
        capacity_ = std::max(name.size(), 2 * capacity_);
        name_ = std::make_unique_for_overwrite<char[]>(capacity_);
        from = 0;
    }
    if (name.size() - from <= 16)
        copyFew(name_.get() + from, name.data() + from, name.size() - from);
    else
        std::memcpy(name_.get() + from, name.data() + from, name.size() - from);
    length_ = name.size();
}

void MergedNames::next() {
    if (doneAfterThis_) {
        done_ = true;
        return;
    }
    const NameRun::Reader& reader = readers_[winner_.reader()];
    shared_ = winner_.shared();
    takeName(reader.name());
    count_ = reader.count();
    replaceWinner();
    // The same name in other runs comes next, sharing all of it.
    while (!doneAfterThis_) {
        const NameRun::Reader& same = readers_[winner_.reader()];
        if (winner_.shared() != length_ || same.name().size() != length_)
            break;
        count_ += same.count();
        replaceWinner();
    }
}

}  // namespace vorlent
