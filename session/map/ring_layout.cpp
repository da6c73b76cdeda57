#include "session/map/ring_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorlent::map {

namespace {

constexpr double kFullTurn = 2 * std::numbers::pi;
// The share of the radius the centre disc takes, so that it holds a caption and a size.
constexpr double kCentreShare = 0.2;
constexpr double kMargin = 4;

// Lays out the pieces of one folder segment in the next ring, within the segment's angle:
// its subfolders in the tree's order, then its own files, then whatever was gathered.
void layoutChildren(RingLayout& layout, std::uint32_t parentIndex) {
    const RingSegment parent = layout.segments[parentIndex];
    const FolderNode& folder = *parent.item.folder;
    const int ring = parent.item.depth + 1;
    const MapMeasure measure = layout.options.measure;

    std::int64_t total = ownFileBytes(folder, measure);
    for (const auto& child : folder.children)
        total += bytesOf(*child, measure);
    if (total <= 0)
        return;

    // The bytes below which a piece's arc along the ring's inner edge is under the minimum.
    const double arcPerByte =
        parent.sweep * kFullTurn * layout.options.innerRadius(ring) / static_cast<double>(total);
    const auto tooSmall = [&](std::int64_t bytes) {
        return static_cast<double>(bytes) * arcPerByte < layout.options.minimumArc;
    };
    std::int64_t gatheredBytes = 0;
    std::uint32_t gathered = 0;
    const std::int64_t files = ownFileBytes(folder, measure);
    for (const auto& child : folder.children) {
        const std::int64_t bytes = bytesOf(*child, measure);
        if (bytes > 0 && tooSmall(bytes)) {
            gatheredBytes += bytes;
            ++gathered;
        }
    }
    if (files > 0 && tooSmall(files)) {
        gatheredBytes += files;
        ++gathered;
    }
    // One small piece alone stays itself: gathering it would only rename it.
    const bool gathering = gathered > 1;

    std::int64_t before = 0;
    const auto place = [&](const FolderNode& of, ItemKind kind, std::int64_t bytes,
                           std::uint32_t count) {
        RingSegment segment;
        segment.item.folder = &of;
        segment.item.kind = kind;
        segment.item.depth = static_cast<std::uint16_t>(ring);
        segment.item.parent = static_cast<std::int32_t>(parentIndex);
        segment.item.bytes = bytes;
        segment.item.gathered = count;
        // From the running sums, so that the last piece ends exactly where its parent does.
        segment.start =
            parent.start + parent.sweep * static_cast<double>(before) / static_cast<double>(total);
        const double end = parent.start + parent.sweep * static_cast<double>(before + bytes) /
                                              static_cast<double>(total);
        segment.sweep = end - segment.start;
        before += bytes;
        layout.segments.push_back(segment);
    };

    const auto first = static_cast<std::uint32_t>(layout.segments.size());
    for (const auto& child : folder.children) {
        const std::int64_t bytes = bytesOf(*child, measure);
        if (bytes > 0 && !(gathering && tooSmall(bytes)))
            place(*child, ItemKind::Folder, bytes, 0);
    }
    if (files > 0 && !(gathering && tooSmall(files)))
        place(folder, ItemKind::Files, files, 0);
    if (gathering)
        place(folder, ItemKind::Smaller, gatheredBytes, gathered);

    RingSegment& laidOut = layout.segments[parentIndex];
    laidOut.item.firstChild = first;
    laidOut.item.childCount = static_cast<std::uint32_t>(layout.segments.size()) - first;
}

}  // namespace

RingOptions RingOptions::fitting(double width, double height, int rings) {
    RingOptions options;
    options.rings = std::max(rings, 1);
    const double radius = std::max(std::min(width, height) / 2 - kMargin, 1.0);
    options.centreRadius = radius * kCentreShare;
    options.ringWidth = (radius - options.centreRadius) / options.rings;
    return options;
}

RingLayout layoutRings(const FolderNode& centre, const RingOptions& options) {
    RingLayout layout;
    layout.options = options;
    RingSegment disc;
    disc.item.folder = &centre;
    disc.item.bytes = bytesOf(centre, options.measure);
    disc.sweep = 1;
    layout.segments.push_back(disc);

    // Breadth first: each ring follows the one inside it, in the order of the angles.
    for (std::uint32_t index = 0; index < layout.segments.size(); ++index) {
        const MapItem& item = layout.segments[index].item;
        if (item.kind == ItemKind::Folder && item.depth < options.rings)
            layoutChildren(layout, index);
    }

    layout.ringBegin.push_back(0);
    for (std::uint32_t index = 1; index < layout.segments.size(); ++index) {
        while (layout.ringBegin.size() <= layout.segments[index].item.depth)
            layout.ringBegin.push_back(index);
    }
    layout.ringBegin.push_back(static_cast<std::uint32_t>(layout.segments.size()));
    return layout;
}

int RingLayout::segmentAt(double x, double y) const {
    if (segments.empty())
        return -1;
    const double radius = std::hypot(x, y);
    if (radius < options.centreRadius)
        return 0;
    const int ring =
        static_cast<int>(std::floor((radius - options.centreRadius) / options.ringWidth)) + 1;
    if (ring >= ringCount())
        return -1;
    double angle = std::atan2(x, -y) / kFullTurn;
    if (angle < 0)
        angle += 1;
    const auto begin = segments.begin() + ringBegin[static_cast<std::size_t>(ring)];
    const auto end = segments.begin() + ringBegin[static_cast<std::size_t>(ring) + 1];
    // The last segment that starts at or before the angle.
    auto after = std::upper_bound(begin, end, angle, [](double value, const RingSegment& segment) {
        return value < segment.start;
    });
    if (after == begin)
        return -1;
    const auto found = after - 1;
    if (angle >= found->start + found->sweep)
        return -1;
    return static_cast<int>(found - segments.begin());
}

}  // namespace vorlent::map
