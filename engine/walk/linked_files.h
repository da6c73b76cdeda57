#pragma once
// Files with several hard links in a walk on several threads. Each link counts as a file and
// a name at once, but the file's bytes, slack and place in the Top 20 belong to the link that
// the sequential walk meets first, which only the whole walk knows: every thread notes the
// links it meets, and once the walk is over the first link of each file is chosen.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/walk/inode_set.h"
#include "engine/walk/walk_order.h"

namespace vorlent {

// The links that one thread met.
class LinkedFiles {
public:
    struct Meeting {
        std::uint64_t inode;
        WalkPosition position;
        std::int64_t size;
        std::size_t nameOffset;
        std::uint32_t nameLength;
        bool named;
    };

    // Notes a link; the name is kept only when given (a file too small for the Top 20 needs
    // none).
    void add(std::uint64_t inode, const WalkPosition& position, std::int64_t size,
             std::optional<std::string_view> name);

    const std::vector<Meeting>& meetings() const { return meetings_; }
    std::optional<std::string_view> nameOf(const Meeting& meeting) const {
        if (!meeting.named)
            return std::nullopt;
        return std::string_view(names_.data() + meeting.nameOffset, meeting.nameLength);
    }

private:
    std::vector<Meeting> meetings_;
    std::vector<char> names_;
};

// The link of one file that the sequential walk meets first.
struct FirstLink {
    std::uint64_t inode = 0;
    WalkPosition position;
    std::int64_t size = 0;
    std::optional<std::string_view> name;  // points into the LinkedFiles it came from
};

// The first link of every file that the parts met, leaving out the files already counted
// (by an earlier walk), which are added to that set. In no particular order.
std::vector<FirstLink> firstLinks(const std::vector<const LinkedFiles*>& parts, InodeSet& counted);

}  // namespace vorlent
