#pragma once
// The rings of the folder map: the centre folder as a disc, its subfolders as segments of the
// first ring around it, their subfolders in the next ring within their parent's angle, and so
// on for a number of rings. Each segment's angle is in proportion to its bytes; a folder's own
// files are one segment of their own; segments whose arc would be shorter than a pixel are
// gathered into one "smaller" segment per folder. Pure geometry over the folder tree.
//
// Angles are in turns (1 is the whole circle), from twelve o'clock clockwise; lengths are in
// pixels, from the map's centre, with y growing downwards as on the screen.

#include <cstdint>
#include <vector>

#include "engine/scan_model.h"
#include "session/map/map_item.h"

namespace vorlent::map {

struct RingOptions {
    int rings = 6;             // rings around the centre disc
    double centreRadius = 60;  // the disc
    double ringWidth = 40;
    // A segment whose arc along its ring's inner edge would be shorter is gathered.
    double minimumArc = 1.0;
    MapMeasure measure = MapMeasure::Sizes;

    double innerRadius(int ring) const {
        return ring == 0 ? 0.0 : centreRadius + (ring - 1) * ringWidth;
    }
    double outerRadius(int ring) const { return centreRadius + ring * ringWidth; }

    // Rings that fill a square of that side: the disc and each ring share the radius.
    static RingOptions fitting(double width, double height, int rings = 6);
};

struct RingSegment {
    MapItem item;      // item.depth is the ring, 0 for the centre disc
    double start = 0;  // turns
    double sweep = 0;  // turns
};

struct RingLayout {
    RingOptions options;
    // The centre first, then ring by ring; within a ring in the order of their angles, and
    // each segment's children side by side.
    std::vector<RingSegment> segments;
    // Where each ring's segments begin in segments; one more entry marks the end.
    std::vector<std::uint32_t> ringBegin;

    // The rings laid out, the centre disc (ring 0) counted.
    int ringCount() const { return static_cast<int>(ringBegin.size()) - 1; }
    // The segment under a point relative to the centre; -1 for none.
    int segmentAt(double x, double y) const;
};

// Nothing but the centre disc for a folder of no bytes.
RingLayout layoutRings(const FolderNode& centre, const RingOptions& options);

}  // namespace vorlent::map
