#pragma once
// The scan model: the program-wide state of one drive scan. The walk fills it, the scan run
// publishes it, the views read it. There is one in the program, owned by the application and
// handed to whoever needs it; tests make their own.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/capped_sum.h"
#include "engine/fs/drive_figures.h"
#include "engine/fs/folder_identity.h"
#include "engine/fs/listed_entry.h"
#include "engine/names/duplicate_index.h"

namespace vorlent {

// A counter that one thread writes (or several, through addShared) and any thread may read
// whole at any moment. Its sums stop at the largest value (capped_sum.h).
class Counter {
public:
    std::int64_t get() const { return value_.load(std::memory_order_relaxed); }
    void set(std::int64_t value) { value_.store(value, std::memory_order_relaxed); }
    // Only the one writing thread adds, so a plain load and store suffice.
    void add(std::int64_t amount) { set(cappedSum(get(), amount)); }
    // For a counter that several threads add to at once (the running totals of a walk on
    // several threads, now and then).
    void addShared(std::int64_t amount) {
        std::int64_t before = get();
        while (!value_.compare_exchange_weak(before, cappedSum(before, amount),
                                             std::memory_order_relaxed)) {
        }
    }

private:
    std::atomic<std::int64_t> value_{0};
};

// A count of folders, which any thread may read whole at any moment, as Counter. Every folder
// of a tree has a node of its own in memory, so no tree holds as many as 2^32 folders (that
// would take over 600 gb); 32 bits leave room in each folder's node for its size on disk. The
// count stops at its largest value all the same.
class FolderCounter {
public:
    std::int64_t get() const { return value_.load(std::memory_order_relaxed); }
    void set(std::int64_t value) {
        value_.store(static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, kMost)),
                     std::memory_order_relaxed);
    }
    // Only the one writing thread adds.
    void add(std::int64_t amount) { set(cappedSum(get(), amount)); }

private:
    static constexpr std::int64_t kMost = std::numeric_limits<std::uint32_t>::max();
    std::atomic<std::uint32_t> value_{0};
};

// The figures of one folder. Sizes are bytes; the counts of files and all sums are 64-bit, and
// every count and sum stops at its largest value.
struct FolderRecord {
    Counter FileCount;              // files directly in the folder
    Counter SubFileCount;           // files in all folders below it
    Counter FileBytes;              // bytes of the files directly in it
    Counter SubFileBytes;           // bytes of all files below it
    FolderCounter SubFolderCount;   // direct subfolders
    FolderCounter DeepFolderCount;  // folders below the direct subfolders
    // Bytes the files in it and in all folders below it take on the disk (their allocated
    // blocks), a file with several links once: its size on disk.
    Counter DiskBytes;
    std::string FolderName;  // the name as listed, case kept; the root text for the root

    // What the captions show and what orders siblings.
    std::int64_t total() const { return cappedSum(FileBytes.get(), SubFileBytes.get()); }
};

// Pictures of the folder tree.
enum TreeImage : std::uint8_t { kClosedFolder = 0, kOpenFolder = 1, kDriveNotReady = 2 };

// One node of the folder tree. The node owns its record and its children.
// The small fields come last, side by side, where they share one word instead of padding two:
// a tree of a million folders holds as many nodes. It keeps no caption: the windows and the
// report make one from the record when they show or write the node.
struct FolderNode {
    FolderRecord record;
    FolderNode* parent = nullptr;
    std::vector<std::unique_ptr<FolderNode>> children;
    std::uint32_t row = 0;  // position among the parent's children, kept by addChild and
                            // renumberChildren, so that a view finds a node's row at once
    std::uint8_t imageIndex = kClosedFolder;
    std::uint8_t selectedImageIndex = kOpenFolder;
    // The walk could not list this folder; it counts as an empty folder all the same.
    bool unreadable = false;
    // Which folder the walk listed, so that nothing changes a folder made in its place since:
    // its inode and the life of the inode (InodeLife, its seconds and nanoseconds in one
    // count, which spans the years 1678 to 2262; a clock of Unknown where the walk read none).
    // Its device and mount are the drive's (ScanModel::volume): the walk never enters
    // another mount.
    InodeLife::Clock lifeClock = InodeLife::Clock::Unknown;
    std::uint64_t inode = 0;
    std::int64_t lifeNanoseconds = 0;

    FolderNode() = default;
    FolderNode(const FolderNode&) = delete;
    FolderNode& operator=(const FolderNode&) = delete;
    // Releases the nodes below one at a time, so that a tree nested a hundred thousand levels
    // deep does not unwind through as many nested destructors.
    ~FolderNode() {
        std::vector<std::unique_ptr<FolderNode>> pending = std::move(children);
        while (!pending.empty()) {
            std::unique_ptr<FolderNode> node = std::move(pending.back());
            pending.pop_back();
            for (auto& child : node->children) {
                if (child)
                    pending.push_back(std::move(child));
            }
            node->children.clear();
        }
    }

    // Appends a child after the existing ones and returns it.
    FolderNode& addChild(std::unique_ptr<FolderNode> child) {
        child->parent = this;
        child->row = static_cast<std::uint32_t>(children.size());
        children.push_back(std::move(child));
        return *children.back();
    }
    // Keeps the identity of the folder the walk opened for this node.
    void setIdentity(const FolderIdentity& identity) {
        constexpr std::int64_t kPerSecond = 1'000'000'000;
        constexpr std::int64_t kMostSeconds =
            std::numeric_limits<std::int64_t>::max() / kPerSecond - 1;
        inode = identity.inode;
        lifeClock = identity.life.clock;
        const std::int64_t seconds = identity.life.seconds;
        if (seconds < -kMostSeconds || seconds > kMostSeconds) {
            lifeClock = InodeLife::Clock::Unknown;  // no life this count can hold: never matched
            lifeNanoseconds = 0;
            return;
        }
        lifeNanoseconds = seconds * kPerSecond + identity.life.nanoseconds;
    }
    InodeLife life() const {
        constexpr std::int64_t kPerSecond = 1'000'000'000;
        std::int64_t seconds = lifeNanoseconds / kPerSecond;
        std::int64_t nanoseconds = lifeNanoseconds % kPerSecond;
        if (nanoseconds < 0) {
            nanoseconds += kPerSecond;
            --seconds;
        }
        return {lifeClock, seconds, static_cast<std::uint32_t>(nanoseconds)};
    }

    // Renumbers the children's rows after their order changed.
    void renumberChildren() {
        for (std::size_t i = 0; i < children.size(); ++i) {
            children[i]->row = static_cast<std::uint32_t>(i);
        }
    }
};
// With the heap's 8 bytes per block, 136 bytes fill a 144-byte block; 144 would take 160.
static_assert(sizeof(FolderNode) <= 136);

// Visits the node and every node below it in depth-first pre-order, without recursion, so
// that a tree nested ten thousand levels deep is as safe as a flat one.
template <typename Node, typename Visit>
void forEachPreOrder(Node& top, Visit&& visit) {
    std::vector<Node*> pending{&top};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        visit(*node);
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
            pending.push_back(child->get());
        }
    }
}

struct TopFileEntry {
    std::string FileName;       // the name as listed, case kept
    std::int64_t FileSize = 0;  // -1 marks an empty slot
    std::string FolderPath;     // "C:" for the root's files, "C:\a\b" below it
    // The node of the folder that holds the file, so that its native path can be built from
    // the listed names; set by the walk, read only while that walk's tree stands.
    const FolderNode* Folder = nullptr;
    // Which file the walk listed (its mount is the drive's): the very file the clean-up acts on.
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    InodeLife Life = {};
};

inline constexpr std::size_t kTopFileSlots = 20;
// Slot k of the table is element k - 1.
using TopFilesTable = std::array<TopFileEntry, kTopFileSlots>;

// Every slot of the table empty.
inline void emptyTopFiles(TopFilesTable& table) {
    for (TopFileEntry& slot : table) {
        slot.FileName.clear();
        slot.FileSize = -1;
        slot.Folder = nullptr;
        slot.Device = 0;
        slot.Inode = 0;
        slot.Life = {};
    }
}

// True when no slot holds a larger size than the one before it. A walk keeps the table in
// this order only if it started in it, and the walks rely on the order (to reject small files
// at a glance) only when it holds.
inline bool isLargestFirst(const TopFilesTable& table) {
    for (std::size_t slot = 1; slot < table.size(); ++slot) {
        if (table[slot - 1].FileSize < table[slot].FileSize)
            return false;
    }
    return true;
}

// The tree's top node as a scan starts it: named by the root text ("C:\") in its record, with
// the folder pictures, or the not-ready picture for a drive that is not ready.
inline std::unique_ptr<FolderNode> newRootNode(std::string_view rootText, bool driveReady) {
    auto root = std::make_unique<FolderNode>();
    root->record.FolderName = std::string(rootText);
    if (!driveReady) {
        root->imageIndex = kDriveNotReady;
        root->selectedImageIndex = kDriveNotReady;
    }
    return root;
}

// The device and mount of a drive's root as the walk opened it. The walk of a refresh writes
// them while the windows still read the tree before, so each is read and written whole.
class VolumeIdentity {
public:
    void set(const FolderIdentity& root) {
        device_.store(static_cast<std::uint64_t>(root.device), std::memory_order_relaxed);
        mount_.store(root.mount.value_or(0), std::memory_order_relaxed);
        mountKnown_.store(root.mount.has_value(), std::memory_order_relaxed);
    }
    std::uint64_t device() const { return device_.load(std::memory_order_relaxed); }
    std::optional<std::uint64_t> mount() const {
        if (!mountKnown_.load(std::memory_order_relaxed))
            return std::nullopt;
        return mount_.load(std::memory_order_relaxed);
    }

private:
    std::atomic<std::uint64_t> device_{0};
    std::atomic<std::uint64_t> mount_{0};
    std::atomic<bool> mountKnown_{false};
};

using SteadyTime = std::chrono::steady_clock::time_point;

struct ScanTotals {
    Counter TotalFiles;             // files found
    Counter TotalFolders;           // folders found below the root
    std::int64_t FileSlackSum = 0;  // summed with cappedSum
    // What lies between the files' sizes and the drive's used space, summed by the walk with
    // cappedSum and read once it is over.
    std::int64_t SparseBytes = 0;     // sizes beyond the blocks allocated (holes of sparse files)
    std::int64_t ExtraLinkBytes = 0;  // sizes at the further links of a file, not counted again
    std::int64_t UnreadableFolders = 0;   // folders that could not be listed, the root included
    std::int64_t MountPointsSkipped = 0;  // mount points met and not entered

    void clearGapFigures() {
        SparseBytes = 0;
        ExtraLinkBytes = 0;
        UnreadableFolders = 0;
        MountPointsSkipped = 0;
    }
    std::int64_t DuplicateCount = 0;
    // Everything a walk sums, before another walk of the drive sums it anew.
    void clearWalkSums() {
        TotalFiles.set(0);
        TotalFolders.set(0);
        FileSlackSum = 0;
        clearGapFigures();
        DuplicateCount = 0;
    }
    // Elapsed scan time is measured on a steady clock, so that midnight, a daylight-saving
    // change or a clock adjustment during the scan cannot upset it. The scan thread sets
    // them while the window thread's tick reads the start.
    std::atomic<SteadyTime> ScanStartTime{};
    std::atomic<SteadyTime> ScanFinishTime{};
};

// One-byte flags through which the threads coordinate; each read and written atomically.
struct ScanFlags {
    std::atomic<bool> ShutdownRequested{false};
    std::atomic<bool> ScanRunning{false};
    std::atomic<bool> FileListRunning{false};
    std::atomic<bool> ClearRunning{false};
    std::atomic<bool> ClearDone{false};
    std::atomic<bool> StartupQuiet{false};
};

struct ScanModel {
    std::unique_ptr<FolderNode> root;  // the tree's only top-level node, or none
    TopFilesTable topFiles{};
    ScanTotals totals;
    DriveFigures drive;
    // The drive's root folder as the walk opened it: the device and mount of every folder
    // and file of the tree.
    VolumeIdentity volume;
    DuplicateIndex duplicates;
    ScanFlags flags;
    // The folder whose files the file list shows or is being filled with; none after every
    // clearing. Written by the window thread and by the shutdown's clearing thread.
    std::atomic<const FolderNode*> ListedNode{nullptr};
};

}  // namespace vorlent
