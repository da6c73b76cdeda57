// The folder tree's captions made on several threads: the same captions as on one thread,
// however the tree is shaped and however many helpers the system grants.

#include "session/scan/tree_captions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/value_format.h"
#include "tests/support/refusing_starter.h"

namespace vorlent {
namespace {

constexpr char kNotReady[] = " - Drive not ready";

// Sets every folder's counts of folders below it, as the walk does.
std::int64_t countFolders(FolderNode& node) {
    std::int64_t below = 0;
    for (const auto& child : node.children)
        below += countFolders(*child);
    node.record.SubFolderCount.set(static_cast<std::int64_t>(node.children.size()));
    node.record.DeepFolderCount.set(below - static_cast<std::int64_t>(node.children.size()));
    return below + 1;
}

// A root with a few small folders and one that holds most of the tree, deep and wide, so that
// the tree is cut below its top level.
std::unique_ptr<FolderNode> lopsidedTree() {
    auto root = newRootNode("c:\\", true);
    int made = 0;
    auto add = [&made](FolderNode& parent) -> FolderNode& {
        auto node = std::make_unique<FolderNode>();
        node->text = "folder" + std::to_string(made);
        node->record.FileBytes.set(static_cast<std::int64_t>(made) * 1'000'003 % 5'000'000'000);
        ++made;
        return parent.addChild(std::move(node));
    };
    for (int small = 0; small < 5; ++small)
        add(add(*root));
    FolderNode& large = add(*root);
    for (int wide = 0; wide < 40; ++wide) {
        FolderNode& branch = add(large);
        for (int leaf = 0; leaf < 700; ++leaf)
            add(branch);
    }
    countFolders(*root);
    return root;
}

std::vector<std::string> textsOf(FolderNode& root) {
    std::vector<std::string> texts;
    forEachPreOrder(root, [&texts](FolderNode& node) { texts.push_back(node.text); });
    return texts;
}

TEST(TreeCaptions, SeveralThreadsGiveTheCaptionsOfOne) {
    const ValueFormat format;
    std::unique_ptr<FolderNode> expectedTree = lopsidedTree();
    RefusingStarter none(0);
    captionFolderTree(*expectedTree, format, kNotReady, none, 0);
    const std::vector<std::string> expected = textsOf(*expectedTree);
    ASSERT_GT(expected.size(), 28'000u);
    EXPECT_EQ(expected[1], "folder0 - " + format.FormatSize(0));

    // Seven helpers granted, three of seven, or none at all.
    for (const int allowed : {7, 3, 0}) {
        std::unique_ptr<FolderNode> tree = lopsidedTree();
        RefusingStarter starter(allowed);
        captionFolderTree(*tree, format, kNotReady, starter, 7);
        EXPECT_EQ(textsOf(*tree), expected) << allowed << " helpers";
        EXPECT_EQ(starter.started(), allowed) << allowed << " helpers";
    }
}

TEST(TreeCaptions, ADriveNotReadyGetsItsSuffixAndASmallTreeNoThread) {
    const ValueFormat format;
    auto root = newRootNode("d:\\", false);
    RefusingStarter starter(7);
    captionFolderTree(*root, format, kNotReady, starter, 7);
    EXPECT_EQ(root->text, std::string("d:\\") + kNotReady);
    EXPECT_EQ(starter.started(), 0);
}

}  // namespace
}  // namespace vorlent
