#include "engine/walk/linked_files.h"

#include <algorithm>

namespace vorlent {

void LinkedFiles::add(std::uint64_t inode, const WalkPosition& position, std::int64_t size,
                      std::optional<std::string_view> name) {
    Meeting meeting{inode, position, size, names_.size(), 0, name.has_value()};
    if (name) {
        meeting.nameLength = static_cast<std::uint32_t>(name->size());
        names_.insert(names_.end(), name->begin(), name->end());
    }
    meetings_.push_back(meeting);
}

std::vector<FirstLink> firstLinks(const std::vector<const LinkedFiles*>& parts, InodeSet& counted) {
    struct Met {
        const LinkedFiles::Meeting* meeting;
        const LinkedFiles* part;
    };
    std::vector<Met> met;
    for (const LinkedFiles* part : parts) {
        for (const auto& meeting : part->meetings())
            met.push_back({&meeting, part});
    }
    // Grouped by file first, so that positions are compared only within a group.
    std::sort(met.begin(), met.end(),
              [](const Met& a, const Met& b) { return a.meeting->inode < b.meeting->inode; });

    std::vector<FirstLink> first;
    for (std::size_t start = 0; start < met.size();) {
        std::size_t end = start + 1;
        const Met* earliest = &met[start];
        for (; end < met.size() && met[end].meeting->inode == met[start].meeting->inode; ++end) {
            if (comesBefore(met[end].meeting->position, earliest->meeting->position))
                earliest = &met[end];
        }
        start = end;
        const LinkedFiles::Meeting& meeting = *earliest->meeting;
        if (!counted.insert(meeting.inode))
            continue;
        first.push_back(
            {meeting.inode, meeting.position, meeting.size, earliest->part->nameOf(meeting)});
    }
    return first;
}

}  // namespace vorlent
