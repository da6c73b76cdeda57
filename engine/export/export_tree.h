#pragma once
// A scan read from an export file: every folder with its entries in the order the file gives
// them (the order its walk listed them in), names as bytes. The tree is what a file system
// of the file lists (ExportFileSystem), so the scan of the file is the scan's own walk.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/export/export_writer.h"

namespace vorlent {

// One entry of a folder: a file, or a subfolder (folder is its index + 1 in the tree).
struct ExportEntry {
    const char* name = nullptr;  // in the tree's name store
    std::uint32_t nameLength = 0;
    std::uint32_t folder = 0;  // 0 for a file
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t linkCount = 1;
    bool notRegular = false;

    std::string_view nameView() const { return {name, nameLength}; }
};

struct ExportFolder {
    std::vector<ExportEntry> entries;
    // Not listed by the walk that wrote the file (a read error, a mount point, excluded).
    bool unreadable = false;
};

// Names, kept in blocks that never move, so that an entry points at its name.
class NameStore {
public:
    // The longest name kept: longer than any file system's names and paths.
    static constexpr std::size_t kLongestName = 1 << 16;
    const char* keep(std::string_view name);
    std::size_t bytes() const { return blocks_.size() * kBlockSize; }

private:
    static constexpr std::size_t kBlockSize = 1 << 20;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = kBlockSize;
};

struct ExportTree {
    std::string rootName;  // the path that was scanned
    ExportMetadata metadata;
    std::vector<ExportFolder> folders;  // the root first
    NameStore names;
    std::int64_t files = 0;

    const ExportFolder& root() const { return folders.front(); }
};

}  // namespace vorlent
