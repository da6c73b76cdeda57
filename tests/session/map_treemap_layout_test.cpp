/*
 * Lays out folder trees as treemaps and checks the rectangles that come back, without drawing
 * anything. Each test builds a tree with the fixture's helpers, and sumTotals must follow the last
 * added folder, because layouts share out area by totals that addFolder leaves unsummed.
 * layoutTreemap then returns a flat list with the root at index 0, in which a folder names its
 * children by a first index and a count. The helpers below walk that list to check the geometry,
 * while the tests pin down piece counts, kinds and hit testing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "session/map/treemap_layout.h"
#include "tests/session/map_tree_fixture.h"

namespace vorlent::map {
namespace {

using maptest::addFolder;
using maptest::newTree;
using maptest::sumTotals;

constexpr double kTolerance = 1e-9;

// Shared area of two rectangles. Both extents must be positive: for rectangles apart on both axes
// they are negative, and their product would look like a real overlap. Neighbours that only touch,
// such as 0 to 60 and 60 to 100, give a width of 0 and so no overlap.
double overlap(const MapRect& a, const MapRect& b) {
    const double width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return width > 0 && height > 0 ? width * height : 0;
}

// Long side over short side, so the result is 1 for a square and 2 for both 20 by 10 and 10 by 20.
double aspect(const MapRect& rect) {
    return std::max(rect.width, rect.height) / std::min(rect.width, rect.height);
}

// Every laid-out folder's children tile its inner area: their areas add up to it, each lies
// within it, no two overlap, and each area is in proportion to its bytes.
void expectTiling(const TreemapLayout& layout) {
    for (const TreemapRect& parent : layout.rects) {
        // A rectangle without children has nothing to tile, and skipping it also keeps the
        // divisions below away from a byte sum of zero pieces.
        if (parent.item.childCount == 0)
            continue;
        const MapRect inner = layout.innerOf(parent.rect);
        // Rounding errors in areas grow with the area: an inner area of 480000 allows 0.00048,
        // while areas below 1 keep the plain tolerance.
        const double tolerance = kTolerance * std::max(1.0, inner.area());
        double area = 0;
        std::int64_t bytes = 0;
        for (std::uint32_t c = 0; c < parent.item.childCount; ++c) {
            const TreemapRect& child = layout.rects[parent.item.firstChild + c];
            area += child.rect.area();
            bytes += child.item.bytes;
            EXPECT_EQ(child.item.depth, parent.item.depth + 1);
            EXPECT_GE(child.rect.x, inner.x - kTolerance);
            EXPECT_GE(child.rect.y, inner.y - kTolerance);
            EXPECT_LE(child.rect.x + child.rect.width, inner.x + inner.width + kTolerance);
            EXPECT_LE(child.rect.y + child.rect.height, inner.y + inner.height + kTolerance);
        }
        EXPECT_NEAR(area, inner.area(), tolerance);
        // Bytes are integers, so this holds exactly; a piece lost or counted twice shows here even
        // if the areas still add up.
        EXPECT_EQ(bytes, parent.item.bytes) << "a folder's pieces hold its total";
        for (std::uint32_t c = 0; c < parent.item.childCount; ++c) {
            const TreemapRect& child = layout.rects[parent.item.firstChild + c];
            EXPECT_NEAR(child.rect.area() / inner.area(),
                        static_cast<double>(child.item.bytes) / static_cast<double>(bytes), 1e-9);
            // Each child is compared with at most the 199 that follow it, which keeps the work
            // linear for folders with tens of thousands of pieces.
            for (std::uint32_t d = c + 1; d < parent.item.childCount && d < c + 200; ++d) {
                EXPECT_NEAR(overlap(child.rect, layout.rects[parent.item.firstChild + d].rect), 0,
                            tolerance);
            }
        }
    }
}

TEST(MapTreemapLayoutTest, RectanglesTileTheirParentExactly) {
    struct Case {
        std::string what;
        TreemapOptions options;
        double width, height;
    };
    TreemapOptions plain;
    plain.border = 0;
    TreemapOptions framed;
    framed.border = 2;
    framed.header = 14;
    const std::vector<Case> cases = {{"no border, wide", plain, 800, 600},
                                     {"no border, tall", plain, 300, 900},
                                     {"border and header", framed, 1024, 768}};
    // The fixed seed gives all three cases the same tree, so they differ only in shape and frame.
    const auto tree = maptest::randomTree(3000, 11);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const TreemapLayout layout = layoutTreemap(*tree, test.width, test.height, test.options);
        ASSERT_GT(layout.rects.size(), 100u);
        // The root takes the whole area; border and header reduce only what innerOf leaves for its
        // children.
        EXPECT_EQ(layout.rects[0].rect.area(), test.width * test.height);
        expectTiling(layout);
    }
}

// A skewed folder: 60 subfolders of sizes 1/k, its own files among them. Squarified rows keep
// every rectangle within an aspect ratio of 3, where slicing the area into strips would give
// ratios in the hundreds.
TEST(MapTreemapLayoutTest, SquarifiedRectanglesStayNearSquareOnASkewedTree) {
    // The root's own 30000 bytes equal the share of folder k40 (1200000 / 40), so the files piece
    // falls in the middle of the size order.
    auto root = newTree(30000);
    for (int k = 1; k <= 60; ++k)
        addFolder(*root, "k" + std::to_string(k), 1200000 / k);
    sumTotals(*root);
    for (const auto& [width, height] : {std::pair{800.0, 600.0}, {600.0, 800.0}, {500.0, 500.0}}) {
        SCOPED_TRACE(width);
        TreemapOptions options;
        options.border = 0;
        // With no minimum area nothing is gathered, and with a depth of 1 the subfolders' own
        // files get no rectangles, so the count below is exact.
        options.minimumArea = 0;
        options.depth = 1;
        const TreemapLayout layout = layoutTreemap(*root, width, height, options);
        // The root, its 60 subfolders and one piece for its own files.
        ASSERT_EQ(layout.rects.size(), 62u);
        double worst = 0;
        // Starts after the root, whose shape is set by the requested size and not by the layout.
        for (std::size_t index = 1; index < layout.rects.size(); ++index)
            worst = std::max(worst, aspect(layout.rects[index].rect));
        EXPECT_LE(worst, 3.0);
        expectTiling(layout);
    }
}

TEST(MapTreemapLayoutTest, AMillionByteFileFolderBesideAnEmptyOne) {
    auto root = newTree(0);
    addFolder(*root, "million", 1000000);
    addFolder(*root, "zero", 0);
    sumTotals(*root);
    TreemapOptions options;
    const TreemapLayout layout = layoutTreemap(*root, 400, 300, options);
    // The root, the folder with bytes and that folder's files; the empty folder gets no rectangle.
    ASSERT_EQ(layout.rects.size(), 3u);
    const TreemapRect& million = layout.rects[1];
    EXPECT_EQ(million.item.folder->record.FolderName, "million");
    EXPECT_NEAR(million.rect.area(), layout.innerOf(layout.rects[0].rect).area(), kTolerance);
    EXPECT_EQ(layout.rects[2].item.kind, ItemKind::Files);
    // A files piece points to the folder that holds the files, so it shares its node with the
    // rectangle around it.
    EXPECT_EQ(layout.rects[2].item.folder, &million.item.folder[0]);
    EXPECT_NEAR(layout.rects[2].rect.area(), layout.innerOf(million.rect).area(), kTolerance);
}

// The depth limit, the gathering of pieces under the minimum area, and a folder too narrow
// to show its children.
TEST(MapTreemapLayoutTest, StopsAtTheDepthLimitAndGathersSmallPieces) {
    auto chain = newTree(0);
    FolderNode* at = chain.get();
    // Only the innermost folder has bytes, but the totals carry its 100 up the chain, so no level
    // is left out for being empty.
    for (int depth = 1; depth <= 20; ++depth)
        at = &addFolder(*at, "d" + std::to_string(depth), depth == 20 ? 100 : 0);
    sumTotals(*chain);
    TreemapOptions options;
    options.depth = 5;
    const TreemapLayout deep = layoutTreemap(*chain, 400, 400, options);
    // The root at depth 0 plus one folder for each depth from 1 to 5.
    ASSERT_EQ(deep.rects.size(), 6u);
    EXPECT_EQ(deep.rects.back().item.depth, 5);

    auto wide = newTree(0);
    addFolder(*wide, "big", 1000000);
    // Of 10000 pixels each one-byte folder would get about 0.01, and all 500 together about 5.
    for (int index = 0; index < 500; ++index)
        addFolder(*wide, "tiny" + std::to_string(index), 1);
    sumTotals(*wide);
    const TreemapLayout gathered = layoutTreemap(*wide, 100, 100, TreemapOptions{});
    std::vector<ItemKind> kinds;
    for (std::uint32_t c = 0; c < gathered.rects[0].item.childCount; ++c)
        kinds.push_back(gathered.rects[gathered.rects[0].item.firstChild + c].item.kind);
    EXPECT_THAT(kinds, ::testing::ElementsAre(ItemKind::Folder, ItemKind::Smaller));
    // The root's two children stand at indexes 1 and 2, ahead of anything inside the big folder.
    const MapItem& smaller = gathered.rects[2].item;
    EXPECT_EQ(smaller.gathered, 500u);
    EXPECT_EQ(smaller.bytes, 500);

    // 2 pixels wide inside its border: its files are not drawn.
    const TreemapLayout narrow = layoutTreemap(*wide, 4, 400, TreemapOptions{});
    EXPECT_EQ(narrow.rects.size(), 1u);
}

TEST(MapTreemapLayoutTest, FindsTheDeepestRectangleUnderAPoint) {
    auto root = newTree(0);
    FolderNode& a = addFolder(*root, "a", 0);
    addFolder(a, "a1", 600);
    addFolder(*root, "b", 400);
    sumTotals(*root);
    TreemapOptions options;
    options.border = 0;
    const TreemapLayout layout = layoutTreemap(*root, 100, 50, options);
    // a takes the left 60 pixels, b the right 40; a1 fills a and its files fill a1, b's files
    // fill b.
    const auto at = [&](double x, double y) -> std::string {
        // A negative index means that no rectangle holds the point, so it must be tested before
        // the cast to an unsigned index.
        const int found = layout.rectAt(x, y);
        if (found < 0)
            return "none";
        const MapItem& item = layout.rects[static_cast<std::size_t>(found)].item;
        // The parentheses matter: without them the folder's name would be joined to the empty text
        // only, and a files piece would lose it.
        return (item.kind == ItemKind::Files ? "files of " : "") + item.folder->record.FolderName;
    };
    EXPECT_EQ(at(10, 10), "files of a1");
    // This point and the next lie half a pixel either side of the edge at 60.
    EXPECT_EQ(at(59.5, 49), "files of a1");
    EXPECT_EQ(at(60.5, 1), "files of b");
    // The right edge is outside: x runs from 0 up to, but not including, 100.
    EXPECT_EQ(at(100, 10), "none");
    EXPECT_EQ(at(-1, 10), "none");
}

TEST(MapTreemapLayoutTest, FoldersOfNoBytesOneFolderAndAHundredThousandSubfolders) {
    auto empty = newTree(0);
    addFolder(*empty, "nothing", 0);
    sumTotals(*empty);
    EXPECT_EQ(layoutTreemap(*empty, 800, 600, TreemapOptions{}).rects.size(), 1u);
    // Even with no area to share, the root keeps its rectangle, so index 0 stays valid.
    EXPECT_EQ(layoutTreemap(*empty, 0, 0, TreemapOptions{}).rects.size(), 1u);

    auto single = newTree(4096);
    const TreemapLayout one = layoutTreemap(*single, 800, 600, TreemapOptions{});
    ASSERT_EQ(one.rects.size(), 2u);
    EXPECT_EQ(one.rects[1].item.kind, ItemKind::Files);

    auto wide = newTree(0);
    // Sizes cycle from 1 to 977 bytes. Even the largest gets under 10 of the 480000 pixels, less
    // than the 16 used in the bound below, so gathering has to keep the count down.
    for (int index = 0; index < 100000; ++index)
        addFolder(*wide, "w" + std::to_string(index), 1 + index % 977);
    sumTotals(*wide);
    const TreemapLayout many = layoutTreemap(*wide, 800, 600, TreemapOptions{});
    // No more pieces than the minimum area fits, besides the gathered one.
    EXPECT_LE(many.rects.size(), 1 + 800u * 600u / 16u + 1);
    expectTiling(many);
}

}  // namespace
}  // namespace vorlent::map
