#pragma once
// Runs of names read side by side as one: every name once, in ascending byte order, with the
// sum of its counts in all of them.
//
// The readers meet in a tournament: each match's loser waits in the tree for the next winner
// to come by, so a name given costs a match per doubling of the readers. Every name in the
// tree is known to share a certain length with the name given last, and is greater than it;
// of two names, the one that shares more is the lesser, and of two that share as much, the
// one with the lesser bytes after that. A reader's next name shares with the one it leaves
// what its record says. So a match compares two numbers, made of the share and the next bytes,
// and compares names only where those agree.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/names/name_run.h"

namespace vorlent {

class MergedNames {
public:
    explicit MergedNames(std::vector<NameRun::Reader> readers);

    bool done() const { return done_; }
    // The name in hand, valid until next().
    std::string_view name() const { return {name_.get(), length_}; }
    // The length of what it shares at its beginning with the name given before it (0 for the
    // first).
    std::size_t shared() const { return shared_; }
    // The sum of its counts.
    std::int64_t count() const { return count_; }
    void next();

private:
    // A reader in the tree, with what its name shares with the name given last, and a number
    // that orders it against the others: the share's complement to 255 in the highest byte,
    // then the seven bytes of the name after the share (0 after its end). A name that shares
    // more is the lesser, and of two that share as much the lesser name has the lesser bytes:
    // so the lesser number is the lesser name, wherever the numbers differ and the shares are
    // below 255. A reader that is done is none; its number is the greatest, and it loses every
    // match.
    static constexpr std::uint32_t kNone = UINT32_MAX;
    struct Entrant {
        std::uint64_t order;
        std::uint64_t place;  // the share in the high half, the reader in the low
        std::uint32_t reader() const { return static_cast<std::uint32_t>(place); }
        std::size_t shared() const { return place >> 32; }
    };

    Entrant entrant(std::uint32_t reader, std::size_t shared) const {
        if (reader == kNone)
            return {UINT64_MAX, kNone};
        const std::string_view name = readers_[reader].name();
        // The reader's buffer holds eight bytes past any place in the name.
        std::uint64_t bytes;
        std::memcpy(&bytes, name.data() + shared, sizeof bytes);
        static_assert(std::endian::native == std::endian::little);
        bytes = __builtin_bswap64(bytes) >> 8;
        const std::size_t after = name.size() - shared;
        const std::uint64_t past = after < 7 ? UINT64_C(0x00ffffffffffffff) >> (8 * after) : 0;
        const std::uint64_t share = 255 - std::min<std::size_t>(shared, 255);
        return {(share << 56) | (bytes & ~past), (std::uint64_t{shared} << 32) | reader};
    }

    // The winner of a match; the loser is left in place with what it shares with the winner.
    Entrant play(Entrant coming, Entrant& waiting) const {
        const std::uint64_t differing = coming.order ^ waiting.order;
        if (differing == 0 || ((coming.order | waiting.order) >> 56) == 0)
            return playWhole(coming, waiting);
        // Chosen by masks, not jumps: which wins is as likely one way as the other.
        const std::uint64_t comingWins = 0 - std::uint64_t{coming.order < waiting.order};
        const Entrant winner{(coming.order & comingWins) | (waiting.order & ~comingWins),
                             (coming.place & comingWins) | (waiting.place & ~comingWins)};
        const Entrant loser{0, (waiting.place & comingWins) | (coming.place & ~comingWins)};
        // Of two that shared as much, the loser shares more with the winner: as far as their
        // bytes agree.
        const std::uint64_t alike = 0 - std::uint64_t{(differing >> 56) == 0};
        const std::size_t agreeing =
            static_cast<std::size_t>(std::countl_zero(differing << 8) / 8) & alike;
        waiting = entrant(loser.reader(), loser.shared() + agreeing);
        return winner;
    }
    // A match the numbers do not decide: the names are compared.
    Entrant playWhole(Entrant coming, Entrant& waiting) const;
    // The winner's reader moves on, and its next name goes up the tree.
    void replaceWinner();
    void takeName(std::string_view name);

    std::vector<NameRun::Reader> readers_;
    // The tree's inner nodes: node n's children are 2n and 2n + 1, reader r is leaf
    // readers_.size() + r, the root is node 1 (for a single reader, none).
    std::vector<Entrant> losers_;
    Entrant winner_{0, 0};
    std::unique_ptr<char[]> name_;
    std::size_t capacity_ = 0;
    std::size_t length_ = 0;
    std::size_t shared_ = 0;
    std::int64_t count_ = 0;
    bool done_ = false;
    bool doneAfterThis_ = false;  // every reader is done: the name in hand is the last
};

}  // namespace vorlent
