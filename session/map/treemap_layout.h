#pragma once
// The treemap of the folder map: the folder as the whole area, each of its subfolders and its
// own files as a rectangle inside it with an area in proportion to the bytes, and so on down.
// The rectangles of one folder are squarified (laid out in rows chosen so that they stay near
// square) and tile the folder's inner area exactly. Pieces that would be smaller than a few
// pixels are gathered into one "smaller" rectangle per folder. Pure geometry over the folder
// tree, in pixels, with y growing downwards as on the screen.

#include <cstdint>
#include <vector>

#include "engine/scan_model.h"
#include "session/map/map_item.h"

namespace vorlent::map {

struct MapRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double area() const { return width * height; }
    bool contains(double px, double py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

struct TreemapOptions {
    int depth = 12;     // levels below the top that are laid out
    double border = 1;  // a folder's children lie this far inside its rectangle
    double header = 0;  // a band at the top of a folder's rectangle, for its caption
    // A piece smaller than this area is gathered; a folder whose inner area is narrower or
    // lower than minimumSide shows no children.
    double minimumArea = 16;
    double minimumSide = 3;
    MapMeasure measure = MapMeasure::Sizes;
};

struct TreemapRect {
    MapItem item;
    MapRect rect;
};

struct TreemapLayout {
    TreemapOptions options;
    // The top first, then level by level; each rectangle's children side by side.
    std::vector<TreemapRect> rects;

    // The area that a rectangle's children tile: inside its border, below its header (the
    // header only where the rectangle has room for it besides its children).
    MapRect innerOf(const MapRect& rect) const;
    // The deepest rectangle under a point; -1 for none.
    int rectAt(double x, double y) const;
};

// The top fills the area from (0, 0); nothing below it for a folder of no bytes.
TreemapLayout layoutTreemap(const FolderNode& top, double width, double height,
                            const TreemapOptions& options);

}  // namespace vorlent::map
