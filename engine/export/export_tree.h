#pragma once
// A scan read from an export file: every folder with its entries in the order the file gives
// them (the order its walk listed them in), names as bytes. The tree is what a file system
// of the file lists (ExportFileSystem), so the scan of the file is the scan's own walk. An
// common entry takes 32 bytes and its name's bytes: a tree of a million files fits in little more
// than the scan model made of it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/export/export_writer.h"
#include "engine/names/duplicate_index.h"

namespace vorlent {

// Names, kept in blocks that never move; a name is known by its block and place.
class NameStore {
public:
    // The longest name kept: longer than any file system's names and paths.
    static constexpr std::size_t kLongestName = 0xffff;
    // The name's reference; the store holds at most 4 GiB of names (the reader checks).
    std::uint32_t keep(std::string_view name);
    std::string_view view(std::uint32_t reference, std::size_t length) const {
        return {blocks_[reference >> kOffsetBits].get() + (reference & (kBlockSize - 1)), length};
    }
    std::uint64_t bytes() const { return std::uint64_t{blocks_.size()} * kBlockSize; }
    static constexpr std::size_t kMostBlocks = std::size_t{1} << (32 - 20);

private:
    static constexpr int kOffsetBits = 20;
    static constexpr std::size_t kBlockSize = std::size_t{1} << kOffsetBits;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = kBlockSize;
};

// One entry of a folder: a file, or a subfolder (folder is its index + 1 in the tree). The
// common file takes 32 bytes: one link, on its folder's device, its bytes on the disk whole
// blocks of 512, its time between 1970 and 2106. Any other file keeps its details aside.
struct ExportEntry {
    std::uint32_t name = 0;  // in the tree's name store
    std::uint16_t nameLength = 0;
    bool notRegular = false;
    std::uint32_t folder = 0;  // 0 for a file
    // 1 + the place of its details in the tree's details; 0: the common file.
    std::uint32_t details = 0;
    std::int64_t size = 0;
    std::uint32_t blocks = 0;    // bytes on the disk / 512, for the common file
    std::uint32_t modified = 0;  // seconds since the epoch, for the common file
};
static_assert(sizeof(ExportEntry) == 32);

// What tells a file with several links from another: its device and inode, and its links.
struct ExportIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t linkCount = 1;
};

// The details of a file that is not the common one.
struct ExportDetails {
    ExportIdentity identity;
    std::int64_t allocated = 0;
    std::int64_t modified = 0;
};

struct ExportFolder {
    std::vector<ExportEntry> entries;
    std::uint64_t device = 0;
    // Not listed by the walk that wrote the file (a read error, a mount point, excluded).
    bool unreadable = false;
    // Of those, a mount point that the walk did not enter ("excluded": "othfs").
    bool mountPoint = false;
};

// The names of the files a walk of the whole tree meets, counted while the file was read,
// until a walk takes them.
class CountedNames {
public:
    explicit CountedNames(std::unique_ptr<DuplicateIndex> index) : index_(std::move(index)) {}
    std::unique_ptr<DuplicateIndex> take() {
        std::lock_guard lock(mutex_);
        return std::move(index_);
    }

private:
    std::mutex mutex_;
    std::unique_ptr<DuplicateIndex> index_;
};

struct ExportTree {
    std::string rootName;  // the path that was scanned
    ExportMetadata metadata;
    std::vector<ExportFolder> folders;  // the root first
    std::vector<ExportDetails> details;
    NameStore names;
    std::int64_t files = 0;
    std::shared_ptr<CountedNames> countedNames;  // none: not counted

    const ExportFolder& root() const { return folders.front(); }
    std::string_view name(const ExportEntry& entry) const {
        return names.view(entry.name, entry.nameLength);
    }
    // The identity of a file of that folder.
    ExportIdentity identity(const ExportFolder& folder, const ExportEntry& entry) const {
        return entry.details != 0 ? details[entry.details - 1].identity
                                  : ExportIdentity{folder.device, 0, 1};
    }
    std::int64_t allocated(const ExportEntry& entry) const {
        return entry.details != 0 ? details[entry.details - 1].allocated
                                  : std::int64_t{entry.blocks} * 512;
    }
    std::int64_t modified(const ExportEntry& entry) const {
        return entry.details != 0 ? details[entry.details - 1].modified : entry.modified;
    }
};

}  // namespace vorlent
