#pragma once
// Helpers for the walk's tests: a model prepared as the scan run prepares it, checks of the
// record sums over a whole tree, a text that describes a whole scan result (for comparing two
// walks), and a file system that makes very deep trees.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fs/drive_table.h"
#include "engine/fs/file_system.h"
#include "engine/scan_model.h"
#include "engine/walk/folder_walk.h"

namespace vorlent::walktest {

// The model as the scan thread leaves it just before the walk: a root node named by the root
// text, an empty Top 20 table, counters, slack and duplicate index empty.
inline void prepareModel(ScanModel& model, std::string_view rootText, std::int64_t clusterSize) {
    model.root = newRootNode(rootText, true);
    emptyTopFiles(model.topFiles);
    model.totals.TotalFiles.set(0);
    model.totals.TotalFolders.set(0);
    model.totals.FileSlackSum = 0;
    model.totals.clearGapFigures();
    model.totals.DuplicateCount = 0;
    model.duplicates.release();
    model.drive.ClusterSize = clusterSize;
}

// A drive letter naming a directory.
inline Drive driveAt(char letter, std::string mountPoint) {
    Drive drive;
    drive.letter = letter;
    drive.mountPoint = std::move(mountPoint);
    return drive;
}

// The child of that FolderName, or nullptr.
inline const FolderNode* childNamed(const FolderNode& node, std::string_view name) {
    for (const auto& child : node.children) {
        if (child->record.FolderName == name)
            return child.get();
    }
    return nullptr;
}

// The node at the end of a chain of folder names below top; nullptr when one is missing.
inline const FolderNode* folderAt(const FolderNode& top, const std::vector<std::string>& names) {
    const FolderNode* node = &top;
    for (const std::string& name : names) {
        node = childNamed(*node, name);
        if (node == nullptr)
            return nullptr;
    }
    return node;
}

// The node at the end of a chain of folder names below top; fails the test when missing.
inline const FolderNode& nodeAt(const FolderNode& top, std::vector<std::string> names) {
    const FolderNode* node = &top;
    for (const std::string& name : names) {
        const FolderNode* child = childNamed(*node, name);
        if (child == nullptr) {
            ADD_FAILURE() << "no folder " << name;
            return top;
        }
        node = child;
    }
    return *node;
}

// The six counters of a record, for comparing against a row of a table.
struct Counters {
    std::int64_t FileCount = 0;
    std::int64_t FileBytes = 0;
    std::int64_t SubFileCount = 0;
    std::int64_t SubFileBytes = 0;
    std::int64_t SubFolderCount = 0;
    std::int64_t DeepFolderCount = 0;
    bool operator==(const Counters&) const = default;
};

inline Counters countersOf(const FolderRecord& record) {
    return {record.FileCount.get(),    record.FileBytes.get(),      record.SubFileCount.get(),
            record.SubFileBytes.get(), record.SubFolderCount.get(), record.DeepFolderCount.get()};
}

inline std::ostream& operator<<(std::ostream& out, const Counters& c) {
    return out << "{files " << c.FileCount << ", bytes " << c.FileBytes << ", sub files "
               << c.SubFileCount << ", sub bytes " << c.SubFileBytes << ", subfolders "
               << c.SubFolderCount << ", deep folders " << c.DeepFolderCount << "}";
}

// Every node's record holds the sums over its children; every child knows its parent and
// its row; and the drive totals match the tree (root not counted as a folder).
inline ::testing::AssertionResult treeIsConsistent(const ScanModel& model) {
    std::int64_t folders = -1;
    std::int64_t files = 0;
    std::string fault;
    forEachPreOrder(*model.root, [&](const FolderNode& node) {
        ++folders;
        files += node.record.FileCount.get();
        Counters sums;
        for (std::size_t row = 0; row < node.children.size(); ++row) {
            const FolderNode& child = *node.children[row];
            if (child.parent != &node || child.row != row) {
                fault = "parent or row wrong below " + node.record.FolderName;
            }
            sums.SubFileCount += child.record.FileCount.get() + child.record.SubFileCount.get();
            sums.SubFileBytes += child.record.total();
            sums.SubFolderCount += 1;
            sums.DeepFolderCount +=
                child.record.SubFolderCount.get() + child.record.DeepFolderCount.get();
        }
        Counters actual = countersOf(node.record);
        sums.FileCount = actual.FileCount;
        sums.FileBytes = actual.FileBytes;
        if (actual != sums && fault.empty()) {
            std::ostringstream text;
            text << node.record.FolderName << " holds " << actual << ", its children sum to "
                 << sums;
            fault = text.str();
        }
    });
    if (!fault.empty())
        return ::testing::AssertionFailure() << fault;
    if (files != model.totals.TotalFiles.get()) {
        return ::testing::AssertionFailure()
               << "TotalFiles " << model.totals.TotalFiles.get() << ", tree holds " << files;
    }
    if (folders != model.totals.TotalFolders.get()) {
        return ::testing::AssertionFailure()
               << "TotalFolders " << model.totals.TotalFolders.get() << ", tree holds " << folders;
    }
    return ::testing::AssertionSuccess();
}

// The whole scan result as text: every node (depth-first, children in order) with its text,
// pictures and record, the totals, the twenty slots and the duplicate rows. Two walks that
// give the same text gave the same result.
inline std::string describeModel(const ScanModel& model) {
    std::ostringstream out;
    if (model.root) {
        std::vector<std::pair<const FolderNode*, int>> pending{{model.root.get(), 0}};
        while (!pending.empty()) {
            auto [node, depth] = pending.back();
            pending.pop_back();
            out << std::string(static_cast<std::size_t>(depth), ' ') << node->record.FolderName
                << " | " << int{node->imageIndex} << "/" << int{node->selectedImageIndex}
                << (node->unreadable ? " unreadable" : "") << " | " << countersOf(node->record)
                << " on disk " << node->record.DiskBytes.get() << "\n";
            for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
                pending.emplace_back(child->get(), depth + 1);
            }
        }
    }
    out << "TotalFiles " << model.totals.TotalFiles.get() << ", TotalFolders "
        << model.totals.TotalFolders.get() << ", FileSlackSum " << model.totals.FileSlackSum
        << ", SparseBytes " << model.totals.SparseBytes << ", ExtraLinkBytes "
        << model.totals.ExtraLinkBytes << ", UnreadableFolders " << model.totals.UnreadableFolders
        << ", MountPointsSkipped " << model.totals.MountPointsSkipped << "\n";
    for (std::size_t slot = 0; slot < model.topFiles.size(); ++slot) {
        const TopFileEntry& entry = model.topFiles[slot];
        out << "slot " << slot + 1 << ": " << entry.FileName << " | " << entry.FileSize;
        if (entry.FileSize >= 0)
            out << " | " << entry.FolderPath;
        out << "\n";
    }
    for (const DuplicateRow& row : model.duplicates.rows()) {
        out << "duplicate " << row.name << " x" << row.count << "\n";
    }
    out << "DuplicateCount " << model.duplicates.duplicateCount() << "\n";
    return out.str();
}

// A chain of folders "d" nested depth levels deep below the folder it is opened on, with a file
// of one byte: "leaf" at the bottom only, or "f" at every level. Each level costs nothing to
// open, so a walk of tens of thousands of levels runs in an instant. Safe to list from several
// threads; counts the listings open.
class DeepChainFileSystem final : public FileSystem {
public:
    enum class Files { AtTheBottom, AtEveryLevel };

    explicit DeepChainFileSystem(int depth, Files files = Files::AtTheBottom)
        : depth_(depth), files_(files) {}

    int openListings() const { return open_.load(); }

    std::unique_ptr<DirectoryListing> openListing(const std::string&, std::string_view) override {
        return std::make_unique<Listing>(*this, 0);
    }
    std::optional<FreeSpaceFigures> freeSpace(const std::string&) override { return std::nullopt; }
    std::optional<VolumeInformation> volumeInformation(const std::string&) override {
        return std::nullopt;
    }
    std::string currentDirectory() override { return "/"; }
    bool canEnterDirectory(const std::string&) override { return false; }
    std::int64_t fileAttributes(const std::string&) override { return -1; }

private:
    class Listing final : public DirectoryListing {
    public:
        Listing(DeepChainFileSystem& owner, int level) : owner_(owner), level_(level) {
            ++owner_.open_;
        }
        ~Listing() override { --owner_.open_; }
        bool next(DirEntry& entry) override {
            const bool bottom = level_ == owner_.depth_;
            const bool everyLevel = owner_.files_ == Files::AtEveryLevel;
            entry = DirEntry{};
            switch (position_++) {
                case 0:
                case 1:
                    entry.name = position_ == 1 ? "." : "..";
                    entry.attributes = kDirectory;
                    return true;
                case 2:
                    if (everyLevel || bottom) {
                        entry.name = everyLevel ? "f" : "leaf";
                        entry.attributes = kArchive;
                        entry.size = 1;
                    } else {
                        entry.name = "d";
                        entry.attributes = kDirectory;
                    }
                    return true;
                case 3:
                    if (!everyLevel || bottom)
                        return false;
                    entry.name = "d";
                    entry.attributes = kDirectory;
                    return true;
                default:
                    return false;
            }
        }
        std::unique_ptr<DirectoryListing> openSubfolder(std::string_view,
                                                        std::string_view) override {
            return std::make_unique<Listing>(owner_, level_ + 1);
        }

    private:
        DeepChainFileSystem& owner_;
        int level_;
        int position_ = 0;
    };

    int depth_;
    Files files_;
    std::atomic<int> open_{0};
};

// Records the walk's reports, each as one line, and checks what holds at the moment of the
// report: an added child is its parent's last child; ordered children stand largest first.
class RecordingReport : public WalkReport {
public:
    std::vector<std::string> lines;

    void folderAdded(const FolderNode& parent, const FolderNode& child) override {
        EXPECT_EQ(parent.children.back().get(), &child);
        EXPECT_EQ(child.parent, &parent);
        lines.push_back("add " + parent.record.FolderName + " > " + child.record.FolderName);
    }
    void childrenOrdered(const FolderNode& node) override {
        for (std::size_t row = 1; row < node.children.size(); ++row) {
            EXPECT_GE(node.children[row - 1]->record.total(), node.children[row]->record.total());
        }
        lines.push_back("order " + node.record.FolderName);
    }
};

}  // namespace vorlent::walktest
