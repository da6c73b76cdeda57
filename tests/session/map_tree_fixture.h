#pragma once
// Small folder trees built by hand for the map's layouts: each folder named and given the
// bytes of its own files, then the totals summed up as a scan leaves them.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/scan_model.h"

namespace vorlent::maptest {

inline FolderNode& addFolder(FolderNode& parent, std::string name, std::int64_t fileBytes) {
    auto child = std::make_unique<FolderNode>();
    child->record.FolderName = std::move(name);
    child->record.FileBytes.set(fileBytes);
    return parent.addChild(std::move(child));
}

inline std::unique_ptr<FolderNode> newTree(std::int64_t rootFileBytes) {
    auto root = newRootNode("C:\\", true);
    root->record.FileBytes.set(rootFileBytes);
    return root;
}

// Sums every folder's SubFileBytes from the folders below it, as the walk does.
inline void sumTotals(FolderNode& root) {
    std::vector<FolderNode*> order;
    forEachPreOrder(root, [&](FolderNode& node) { order.push_back(&node); });
    for (auto node = order.rbegin(); node != order.rend(); ++node) {
        std::int64_t below = 0;
        for (const auto& child : (*node)->children)
            below += child->record.total();
        (*node)->record.SubFileBytes.set(below);
    }
}

// A random tree of that many folders (the same seed gives the same tree): each folder hangs
// below one of the earlier ones, a few get no bytes, sizes spread over six orders.
inline std::unique_ptr<FolderNode> randomTree(int folders, unsigned seed) {
    std::mt19937 random(seed);
    auto root = newTree(1000);
    std::vector<FolderNode*> all{root.get()};
    for (int index = 1; index < folders; ++index) {
        FolderNode& parent =
            *all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(random)];
        const int scale = std::uniform_int_distribution<int>(0, 6)(random);
        std::int64_t bytes = 1;
        for (int step = 0; step < scale; ++step)
            bytes *= 10;
        bytes *= std::uniform_int_distribution<int>(0, 9)(random);
        all.push_back(&addFolder(parent, "f" + std::to_string(index), bytes));
    }
    sumTotals(*root);
    return root;
}

}  // namespace vorlent::maptest
