#include "session/map/treemap_layout.h"

#include <algorithm>

namespace vorlent::map {

namespace {

// A rectangle before it has a place. For own files and for the gathered piece, folder is the
// folder that holds them; gathered counts the pieces merged into one and is 0 for the others.
struct Piece {
    const FolderNode* folder;
    ItemKind kind;
    std::int64_t bytes;
    std::uint32_t gathered;
};

// The worst aspect ratio of a row of pieces of that total area, largest and smallest area,
// laid along a side of that length.
double worstRatio(double rowArea, double largest, double smallest, double side) {
    // The row is rowArea / side thick, so a piece of area a is a * side / rowArea long, and its
    // ratio is side2 * a / area2 or the inverse. Only the largest and smallest piece can be the
    // worst. With side 4 and two pieces of area 4, the row is 2 thick, each piece is 2 by 2, and
    // the result is 1.
    const double side2 = side * side;
    const double area2 = rowArea * rowArea;
    return std::max(side2 * largest / area2, area2 / (side2 * smallest));
}

// The pieces of one folder, largest first: its subfolders, its own files, and, when more than
// one of them would be smaller than the minimum area, those gathered into one.
std::vector<Piece> piecesOf(const FolderNode& folder, double area, double minimumArea,
                            MapMeasure measure) {
    std::vector<Piece> pieces;
    std::int64_t total = ownFileBytes(folder, measure);
    for (const auto& child : folder.children)
        total += bytesOf(*child, measure);
    if (total <= 0)
        return pieces;
    pieces.reserve(std::min<std::size_t>(folder.children.size() + 1, 4096));

    const double areaPerByte = area / static_cast<double>(total);
    const auto tooSmall = [&](std::int64_t bytes) {
        return static_cast<double>(bytes) * areaPerByte < minimumArea;
    };
    std::size_t small = 0;
    for (const auto& child : folder.children) {
        const std::int64_t bytes = bytesOf(*child, measure);
        small += bytes > 0 && tooSmall(bytes) ? 1 : 0;
    }
    const std::int64_t files = ownFileBytes(folder, measure);
    small += files > 0 && tooSmall(files) ? 1 : 0;
    const bool gathering = small > 1;

    Piece gathered{&folder, ItemKind::Smaller, 0, 0};
    const auto add = [&](const FolderNode& of, ItemKind kind, std::int64_t bytes) {
        if (bytes <= 0)
            return;
        if (gathering && tooSmall(bytes)) {
            gathered.bytes += bytes;
            ++gathered.gathered;
        } else {
            pieces.push_back({&of, kind, bytes, 0});
        }
    };
    for (const auto& child : folder.children)
        add(*child, ItemKind::Folder, bytesOf(*child, measure));
    add(folder, ItemKind::Files, files);
    if (gathering)
        pieces.push_back(gathered);
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.bytes > b.bytes; });
    return pieces;
}

// Squarifies the pieces into the area: rows along the shorter side of what is left, each row
// as long as adding a piece does not make its worst aspect ratio worse. Every row takes its
// share of what is left, and the last takes all of it, so the rows tile the area exactly.
void squarify(std::vector<TreemapRect>& rects, const std::vector<Piece>& pieces, MapRect area,
              std::uint16_t depth, std::int32_t parent) {
    std::int64_t remaining = 0;
    for (const Piece& piece : pieces)
        remaining += piece.bytes;
    std::size_t next = 0;
    while (next < pieces.size()) {
        const bool wide = area.width >= area.height;
        const double side = wide ? area.height : area.width;
        const double longer = wide ? area.width : area.height;
        // Every piece has bytes, so remaining is above zero while pieces are left. The scale is
        // taken anew from what is left, so rounding in earlier rows does not build up.
        const double areaPerByte = area.area() / static_cast<double>(remaining);

        std::size_t end = next + 1;
        std::int64_t rowBytes = pieces[next].bytes;
        double worst = 0;
        if (side > 0) {
            const auto areaOf = [&](std::int64_t bytes) {
                return static_cast<double>(bytes) * areaPerByte;
            };
            worst = worstRatio(areaOf(rowBytes), areaOf(pieces[next].bytes),
                               areaOf(pieces[next].bytes), side);
            while (end < pieces.size()) {
                const std::int64_t withNext = rowBytes + pieces[end].bytes;
                const double ratio = worstRatio(areaOf(withNext), areaOf(pieces[next].bytes),
                                                areaOf(pieces[end].bytes), side);
                // In a 4 by 3 area with pieces of 6, 3 and 3 bytes, the 6 alone has a worst ratio
                // of 1.5 and would have 3 together with the next piece. It therefore gets a row of
                // its own, 2 wide and 3 high. An equal ratio still extends the row.
                if (ratio > worst)
                    break;
                worst = ratio;
                rowBytes = withNext;
                ++end;
            }
        } else {
            // Without a side there is no ratio to compute, only a division by zero, so all the
            // pieces go into one row of no area and still get their entries.
            end = pieces.size();
            rowBytes = remaining;
        }

        const double thickness = end == pieces.size() ? longer
                                                      : longer * static_cast<double>(rowBytes) /
                                                            static_cast<double>(remaining);
        std::int64_t along = 0;
        for (std::size_t index = next; index < end; ++index) {
            const Piece& piece = pieces[index];
            // Both ends come from the running byte count, not from added lengths, so a piece
            // starts at the very number where the one before it ended.
            const double from = side * static_cast<double>(along) / static_cast<double>(rowBytes);
            along += piece.bytes;
            const double to = index + 1 == end ? side
                                               : side * static_cast<double>(along) /
                                                     static_cast<double>(rowBytes);
            TreemapRect placed;
            placed.item.folder = piece.folder;
            placed.item.kind = piece.kind;
            placed.item.depth = depth;
            placed.item.parent = parent;
            placed.item.bytes = piece.bytes;
            placed.item.gathered = piece.gathered;
            placed.rect = wide ? MapRect{area.x, area.y + from, thickness, to - from}
                               : MapRect{area.x + from, area.y, to - from, thickness};
            rects.push_back(placed);
        }
        if (wide) {
            area.x += thickness;
            // Set to zero outright, since the subtraction could leave a rounding remainder.
            area.width = end == pieces.size() ? 0 : area.width - thickness;
        } else {
            area.y += thickness;
            area.height = end == pieces.size() ? 0 : area.height - thickness;
        }
        remaining -= rowBytes;
        next = end;
    }
}

}  // namespace

MapRect TreemapLayout::innerOf(const MapRect& rect) const {
    // Limited to half of each side, so that a rectangle thinner than two borders gets an inner
    // area of zero size and not a negative one.
    const double border = std::min({options.border, rect.width / 2, rect.height / 2});
    MapRect inner{rect.x + border, rect.y + border, rect.width - 2 * border,
                  rect.height - 2 * border};
    // With a header of 14 and a minimum side of 3, the inner height must be at least 31; the
    // children then keep at least 17.
    if (options.header > 0 && inner.height >= 2 * options.header + options.minimumSide) {
        inner.y += options.header;
        inner.height -= options.header;
    }
    return inner;
}

// Siblings do not overlap, so the first child that contains the point is the one to enter. A point
// on a folder's border or header lies in no child and gives the folder itself.
int TreemapLayout::rectAt(double x, double y) const {
    if (rects.empty() || !rects.front().rect.contains(x, y))
        return -1;
    std::uint32_t at = 0;
    for (;;) {
        const MapItem& item = rects[at].item;
        std::uint32_t found = at;
        for (std::uint32_t child = item.firstChild; child < item.firstChild + item.childCount;
             ++child) {
            if (rects[child].rect.contains(x, y)) {
                found = child;
                break;
            }
        }
        if (found == at)
            return static_cast<int>(at);
        at = found;
    }
}

TreemapLayout layoutTreemap(const FolderNode& top, double width, double height,
                            const TreemapOptions& options) {
    TreemapLayout layout;
    layout.options = options;
    TreemapRect whole;
    whole.item.folder = &top;
    whole.item.bytes = bytesOf(top, options.measure);
    whole.rect = {0, 0, std::max(width, 0.0), std::max(height, 0.0)};
    layout.rects.push_back(whole);

    // Breadth first, so that the children of each rectangle stand side by side.
    for (std::uint32_t index = 0; index < layout.rects.size(); ++index) {
        const TreemapRect folder = layout.rects[index];
        if (folder.item.kind != ItemKind::Folder || folder.item.depth >= options.depth)
            continue;
        const MapRect inner = layout.innerOf(folder.rect);
        if (inner.width < options.minimumSide || inner.height < options.minimumSide)
            continue;
        const std::vector<Piece> pieces =
            piecesOf(*folder.item.folder, inner.area(), options.minimumArea, options.measure);
        const auto first = static_cast<std::uint32_t>(layout.rects.size());
        squarify(layout.rects, pieces, inner, static_cast<std::uint16_t>(folder.item.depth + 1),
                 static_cast<std::int32_t>(index));
        layout.rects[index].item.firstChild = first;
        layout.rects[index].item.childCount =
            static_cast<std::uint32_t>(layout.rects.size()) - first;
    }
    return layout;
}

}  // namespace vorlent::map
