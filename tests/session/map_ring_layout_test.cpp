#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "session/map/ring_layout.h"
#include "tests/session/map_tree_fixture.h"

namespace vorlent::map {
namespace {

using maptest::addFolder;
using maptest::newTree;
using maptest::sumTotals;

constexpr double kTolerance = 1e-12;

// What a segment stands for, as a test names it: the folder's name, "files of NAME" or
// "smaller in NAME".
std::string nameOf(const MapItem& item) {
    switch (item.kind) {
        case ItemKind::Folder:
            return item.folder->record.FolderName;
        case ItemKind::Files:
            return "files of " + item.folder->record.FolderName;
        case ItemKind::Smaller:
            return "smaller in " + item.folder->record.FolderName;
    }
    return {};
}

struct Expected {
    std::string name;
    double start;
    double sweep;
};

std::vector<Expected> ring(const RingLayout& layout, int ring) {
    std::vector<Expected> found;
    for (const RingSegment& segment : layout.segments) {
        if (segment.item.depth == ring)
            found.push_back({nameOf(segment.item), segment.start, segment.sweep});
    }
    return found;
}

void expectRing(const std::vector<Expected>& found, const std::vector<Expected>& expected) {
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t index = 0; index < found.size(); ++index) {
        SCOPED_TRACE(expected[index].name);
        EXPECT_EQ(found[index].name, expected[index].name);
        EXPECT_NEAR(found[index].start, expected[index].start, kTolerance);
        EXPECT_NEAR(found[index].sweep, expected[index].sweep, kTolerance);
    }
}

// Each case: a tree, and the first ring and second ring it must give.
struct RingCase {
    std::string what;
    std::function<std::unique_ptr<FolderNode>()> tree;
    std::vector<Expected> first;
    std::vector<Expected> second;
};

TEST(MapRingLayoutTest, AnglesAreInProportionToTotalsAndSumToTheParentsAngle) {
    const std::vector<RingCase> cases = {
        {"subfolders in the tree's order, then the folder's own files",
         [] {
             auto root = newTree(100);
             addFolder(*root, "b", 600);
             addFolder(*root, "a", 300);
             sumTotals(*root);
             return root;
         },
         {{"b", 0, 0.6}, {"a", 0.6, 0.3}, {"files of C:\\", 0.9, 0.1}},
         {{"files of b", 0, 0.6}, {"files of a", 0.6, 0.3}}},
        {"a folder of no bytes gets no angle, and neither do files of no bytes",
         [] {
             auto root = newTree(0);
             FolderNode& full = addFolder(*root, "full", 0);
             addFolder(full, "inner", 1000000);
             addFolder(full, "hollow", 0);
             addFolder(*root, "nothing", 0);
             sumTotals(*root);
             return root;
         },
         {{"full", 0, 1}},
         {{"inner", 0, 1}}},
        {"a 1,000,000-byte file folder beside a 0-byte one",
         [] {
             auto root = newTree(0);
             addFolder(*root, "million", 1000000);
             addFolder(*root, "zero", 0);
             sumTotals(*root);
             return root;
         },
         {{"million", 0, 1}},
         {{"files of million", 0, 1}}},
        {"the second ring lies within each parent's angle",
         [] {
             auto root = newTree(0);
             FolderNode& a = addFolder(*root, "a", 0);
             addFolder(a, "a1", 250);
             addFolder(a, "a2", 250);
             FolderNode& b = addFolder(*root, "b", 100);
             addFolder(b, "b1", 400);
             sumTotals(*root);
             return root;
         },
         {{"a", 0, 0.5}, {"b", 0.5, 0.5}},
         {{"a1", 0, 0.25}, {"a2", 0.25, 0.25}, {"b1", 0.5, 0.4}, {"files of b", 0.9, 0.1}}},
    };
    for (const RingCase& test : cases) {
        SCOPED_TRACE(test.what);
        const auto tree = test.tree();
        const RingLayout layout = layoutRings(*tree, RingOptions{});
        ASSERT_FALSE(layout.segments.empty());
        EXPECT_EQ(layout.segments[0].item.folder, tree.get());
        EXPECT_EQ(layout.segments[0].sweep, 1);
        expectRing(ring(layout, 1), test.first);
        expectRing(ring(layout, 2), test.second);
    }
}

// On a random tree of a few thousand folders: every folder segment that has children gives
// them its whole angle, side by side from its start, each in proportion to its bytes, one
// ring further out; no segment has no bytes.
TEST(MapRingLayoutTest, ChildrenFillTheirParentsAngleInProportion) {
    const auto tree = maptest::randomTree(3000, 7);
    RingOptions options;
    options.rings = 8;
    const RingLayout layout = layoutRings(*tree, options);
    ASSERT_GT(layout.segments.size(), 100u);
    int parents = 0;
    for (const RingSegment& parent : layout.segments) {
        EXPECT_GT(parent.item.bytes, 0);
        EXPECT_GE(parent.sweep, 0);
        if (parent.item.childCount == 0)
            continue;
        ++parents;
        std::int64_t bytes = 0;
        for (std::uint32_t c = 0; c < parent.item.childCount; ++c)
            bytes += layout.segments[parent.item.firstChild + c].item.bytes;
        EXPECT_EQ(bytes, parent.item.bytes) << "a folder's pieces hold its total";
        double at = parent.start;
        for (std::uint32_t c = 0; c < parent.item.childCount; ++c) {
            const RingSegment& child = layout.segments[parent.item.firstChild + c];
            EXPECT_EQ(child.item.depth, parent.item.depth + 1);
            EXPECT_EQ(&layout.segments[static_cast<std::size_t>(child.item.parent)], &parent);
            EXPECT_NEAR(child.start, at, kTolerance);
            EXPECT_NEAR(child.sweep / parent.sweep,
                        static_cast<double>(child.item.bytes) / static_cast<double>(bytes), 1e-9);
            at = child.start + child.sweep;
        }
        EXPECT_NEAR(at, parent.start + parent.sweep, kTolerance);
    }
    EXPECT_GT(parents, 20);
}

// A chain of folders deeper than the rings: the map stops at the last ring, and a layout of
// fewer rings stops sooner.
TEST(MapRingLayoutTest, StopsAtTheLastRing) {
    auto root = newTree(0);
    FolderNode* at = root.get();
    for (int depth = 1; depth <= 10; ++depth)
        at = &addFolder(*at, "d" + std::to_string(depth), depth == 10 ? 500 : 0);
    sumTotals(*root);
    for (const int rings : {6, 3, 1}) {
        SCOPED_TRACE(rings);
        RingOptions options;
        options.rings = rings;
        const RingLayout layout = layoutRings(*root, options);
        EXPECT_EQ(layout.segments.size(), static_cast<std::size_t>(rings) + 1);
        EXPECT_EQ(layout.ringCount(), rings + 1);
        EXPECT_EQ(layout.segments.back().item.depth, rings);
        EXPECT_EQ(layout.segments.back().item.folder->record.FolderName,
                  "d" + std::to_string(rings));
        EXPECT_EQ(layout.segments.back().item.childCount, 0u);
    }
}

// Pieces whose arc along the ring's inner edge is under a pixel are gathered into one
// segment at the end of their parent's angle; a single small piece stays itself.
TEST(MapRingLayoutTest, GathersSegmentsSmallerThanAPixel) {
    RingOptions options;
    options.centreRadius = 100;  // the first ring's inner edge is 628 pixels around
    auto root = newTree(1);      // own files of one byte: under a pixel too
    addFolder(*root, "big", 1000000000);
    for (int index = 0; index < 1000; ++index)
        addFolder(*root, "tiny" + std::to_string(index), 1);
    addFolder(*root, "visible", 10000000);  // 6 pixels
    sumTotals(*root);
    const RingLayout layout = layoutRings(*root, options);
    const std::vector<Expected> first = ring(layout, 1);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].name, "big");
    EXPECT_EQ(first[1].name, "visible");
    EXPECT_EQ(first[2].name, "smaller in C:\\");
    const MapItem& smaller = layout.segments[3].item;
    EXPECT_EQ(smaller.kind, ItemKind::Smaller);
    EXPECT_EQ(smaller.gathered, 1001u);
    EXPECT_EQ(smaller.bytes, 1001);
    EXPECT_EQ(smaller.childCount, 0u);
    EXPECT_NEAR(first[2].start + first[2].sweep, 1, kTolerance);

    auto alone = newTree(0);
    addFolder(*alone, "big", 1000000000);
    addFolder(*alone, "tiny", 1);
    sumTotals(*alone);
    const std::vector<Expected> kept = ring(layoutRings(*alone, options), 1);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].name, "tiny");
}

// A point finds the segment under it: the disc, a segment of a ring, or nothing in a gap of
// an outer ring or beyond the last ring.
TEST(MapRingLayoutTest, FindsTheSegmentUnderAPoint) {
    auto root = newTree(0);
    FolderNode& a = addFolder(*root, "a", 0);
    addFolder(a, "a1", 500);
    addFolder(*root, "b", 500);
    sumTotals(*root);
    RingOptions options;
    options.rings = 3;
    options.centreRadius = 50;
    options.ringWidth = 20;
    const RingLayout layout = layoutRings(*root, options);
    const auto at = [&](double radius, double turns) -> std::string {
        const double angle = turns * 2 * std::numbers::pi;
        const int found = layout.segmentAt(radius * std::sin(angle), -radius * std::cos(angle));
        return found < 0 ? "none" : nameOf(layout.segments[static_cast<std::size_t>(found)].item);
    };
    EXPECT_EQ(at(0, 0), "C:\\");
    EXPECT_EQ(at(49, 0.7), "C:\\");
    EXPECT_EQ(at(60, 0.1), "a");    // right of twelve o'clock
    EXPECT_EQ(at(60, 0.6), "b");    // left of six o'clock
    EXPECT_EQ(at(80, 0.25), "a1");  // the second ring within a
    EXPECT_EQ(at(80, 0.75), "files of b");
    EXPECT_EQ(at(100, 0.25), "files of a1");
    EXPECT_EQ(at(100, 0.75), "none");  // b's files hold nothing further out
    EXPECT_EQ(at(200, 0.25), "none");  // beyond the rings
}

// Bad input gives a sensible layout: the disc alone for a folder of no bytes, the disc and
// its files for a tree of one folder, and a bounded number of segments for a folder of
// 100,000 subfolders, whose bytes all stay on the map.
TEST(MapRingLayoutTest, FoldersOfNoBytesOneFolderAndAHundredThousandSubfolders) {
    auto empty = newTree(0);
    addFolder(*empty, "nothing", 0);
    sumTotals(*empty);
    const RingLayout none = layoutRings(*empty, RingOptions{});
    ASSERT_EQ(none.segments.size(), 1u);
    EXPECT_EQ(none.segmentAt(1, 1), 0);
    EXPECT_EQ(none.segmentAt(200, 0), -1);

    auto single = newTree(4096);
    const RingLayout one = layoutRings(*single, RingOptions{});
    ASSERT_EQ(one.segments.size(), 2u);
    EXPECT_EQ(one.segments[1].item.kind, ItemKind::Files);
    EXPECT_EQ(one.segments[1].sweep, 1);

    auto wide = newTree(0);
    for (int index = 0; index < 100000; ++index)
        addFolder(*wide, "w" + std::to_string(index), 1 + index % 977);
    sumTotals(*wide);
    const RingLayout many = layoutRings(*wide, RingOptions::fitting(800, 600));
    // Each ring holds no more segments than pixels along its inner edge, plus its gathered one.
    EXPECT_LT(many.segments.size(), 2000u);
    std::int64_t bytes = 0;
    for (const RingSegment& segment : many.segments)
        bytes += segment.item.depth == 1 ? segment.item.bytes : 0;
    EXPECT_EQ(bytes, wide->record.total());
}

TEST(MapRingLayoutTest, FitsTheRingsIntoTheArea) {
    const RingOptions options = RingOptions::fitting(800, 600, 6);
    EXPECT_EQ(options.rings, 6);
    EXPECT_NEAR(options.outerRadius(6), 296, 1e-9);
    EXPECT_GT(options.centreRadius, options.ringWidth);
    EXPECT_EQ(options.innerRadius(1), options.centreRadius);
}

}  // namespace
}  // namespace vorlent::map
