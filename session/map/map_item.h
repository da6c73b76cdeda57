#pragma once
// What one piece of the folder map stands for, in the rings and in the treemap alike: a
// folder, the files that lie directly in a folder, or the subfolders of a folder too small to
// be drawn one by one, gathered into one piece.

#include <cstdint>

#include "engine/scan_model.h"

namespace vorlent::map {

enum class ItemKind : std::uint8_t {
    Folder,   // folder: the folder itself
    Files,    // folder: the folder whose own files these are
    Smaller,  // folder: the folder whose small subfolders (or own files) are gathered here
};

struct MapItem {
    // Never null. Valid only while the tree the layout was made from stands: a layout is
    // dropped before the tree's update lets the engine release nodes.
    const FolderNode* folder = nullptr;
    ItemKind kind = ItemKind::Folder;
    std::uint16_t depth = 0;       // 0 for the map's centre (or the treemap's whole area)
    std::int32_t parent = -1;      // index of the item it lies within; -1 for the top
    std::uint32_t firstChild = 0;  // its children stand together, from this index
    std::uint32_t childCount = 0;
    std::int64_t bytes = 0;
    std::uint32_t gathered = 0;  // Smaller: how many pieces it holds
};

// What the pieces measure: the files' sizes, or the blocks they take on the disk.
enum class MapMeasure : std::uint8_t { Sizes, OnDisk };

// The size a folder counts with: its total or its size on disk, never below zero.
inline std::int64_t bytesOf(const FolderNode& folder, MapMeasure measure = MapMeasure::Sizes) {
    const std::int64_t total =
        measure == MapMeasure::Sizes ? folder.record.total() : folder.record.DiskBytes.get();
    return total > 0 ? total : 0;
}

// The bytes of a folder's own files, never below zero. On disk, what its subfolders do not
// take of the folder's size on disk.
inline std::int64_t ownFileBytes(const FolderNode& folder, MapMeasure measure = MapMeasure::Sizes) {
    std::int64_t bytes = folder.record.FileBytes.get();
    if (measure == MapMeasure::OnDisk) {
        bytes = folder.record.DiskBytes.get();
        for (const auto& child : folder.children)
            bytes -= child->record.DiskBytes.get();
    }
    return bytes > 0 ? bytes : 0;
}

}  // namespace vorlent::map
