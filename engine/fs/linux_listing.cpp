#include "engine/fs/linux_listing.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/fs/budget/descriptor_budget.h"
#include "engine/fs/budget/descriptor_holder.h"
#include "engine/fs/budget/folder_in_memory.h"
#include "engine/fs/budget/folder_place.h"
#include "engine/fs/budget/held_descriptor.h"
#include "engine/fs/folder_entries.h"
#include "engine/fs/folder_identity.h"
#include "engine/fs/linux_folder.h"

namespace vorlent {

namespace {

// Most folders fit the first buffer; one that fills it gets a larger one for its next read.
constexpr std::size_t kFirstBufferSize = 2048;
constexpr std::size_t kLargestBufferSize = 64 * 1024;

// What the listings opened from one root listing share: the descriptor budget, and the mount
// of the tree's root, since a folder on another mount is not listed.
struct ListingTree {
    explicit ListingTree(const FolderIdentity& root) : mount(root) {}
    TreeMount mount;
    DescriptorBudget budget;
};

class LinuxListing final : public DirectoryListing, private DescriptorHolder {
public:
    LinuxListing(std::shared_ptr<ListingTree> tree, std::unique_ptr<FolderPlace> place, int fd,
                 const FolderIdentity& identity, int depth, std::string_view pattern)
        : tree_(std::move(tree)),
          place_(std::move(place)),
          identity_(identity),
          pattern_(pattern),
          descriptor_(
              tree_->budget.shardFor(reinterpret_cast<std::uintptr_t>(this) / sizeof(LinuxListing)),
              *this, depth) {
        std::lock_guard lock(descriptor_.shardMutex());
        place_->listing = &descriptor_;
        descriptor_.attachLocked(fd);
    }

    ~LinuxListing() override {
        tree_->budget.letGo(descriptor_, [this] { place_->listing = nullptr; });
    }

    LinuxListing(const LinuxListing&) = delete;
    LinuxListing& operator=(const LinuxListing&) = delete;

    bool next(DirEntry& entry) override {
        descriptor_.claim();
        if (inMemory_) {
            buffer_.reset();
            return inMemory_->next(entry);
        }
        // While the folder is read from its descriptor only this thread may close it.
        const int fd = descriptor_.descriptor(std::memory_order_relaxed);
        while (true) {
            if (position_ >= filled_ && !refill(fd))
                return false;
            DirentRecord record = recordAt(buffer_.get() + position_);
            position_ += record.length;
            if (!pattern_.admits(record.name))
                continue;
            if (describeEntry(fd, record.name, record.type, entry))
                return true;
        }
    }

    std::unique_ptr<DirectoryListing> openSubfolder(std::string_view name,
                                                    std::string_view pattern) override {
        descriptor_.claim();
        refusedMountPoint_ = false;
        const EntryName terminated(name);
        if (!terminated.valid())
            return nullptr;
        const int fd = tree_->budget.openBelow(descriptor_, terminated.c_str());
        if (fd < 0)
            return nullptr;
        // A mount point inside the tree, of another file system or of this one, is not entered.
        const std::optional<FolderIdentity> identity = identifyFolder(fd);
        if (!identity || !tree_->mount.holds(*identity)) {
            refusedMountPoint_ = identity.has_value();
            tree_->budget.closeUnheld(fd);
            return nullptr;
        }
        auto place = std::make_unique<FolderPlace>();
        place->name.assign(name);
        place->device = identity->device;
        place->inode = identity->inode;
        place->parent = place_.share();
        return std::make_unique<LinuxListing>(tree_, std::move(place), fd, *identity,
                                              descriptor_.depth() + 1, pattern);
    }

    bool refusedMountPoint() const override { return refusedMountPoint_; }
    std::optional<FolderIdentity> folderIdentity() const override { return identity_; }

private:
    // The buffer of the last read stays until the next call of next(), since the caller may
    // still hold a name in it.
    void giveUpDescriptorLocked() override {
        const int fd = descriptor_.descriptor(std::memory_order_relaxed);
        if (fd < 0)
            return;
        if (!inMemory_) {
            inMemory_ = std::make_unique<FolderInMemory>();
            inMemory_->readRest(fd, buffer_ ? buffer_.get() + position_ : nullptr,
                                filled_ - position_, atEnd_, pattern_);
            position_ = filled_;
            atEnd_ = true;
        }
        descriptor_.closeLocked();
    }

    ReopenOutcome reopenLocked() override {
        return reopenFolderLocked(tree_->budget, *place_.get(), tree_->mount);
    }

    bool refill(int fd) {
        if (atEnd_)
            return false;
        if (!buffer_ || (filled_ > bufferSize_ / 2 && bufferSize_ < kLargestBufferSize)) {
            bufferSize_ = buffer_ ? bufferSize_ * 2 : kFirstBufferSize;
            buffer_ = std::make_unique_for_overwrite<char[]>(bufferSize_);
        }
        long length = getdents64(fd, buffer_.get(), bufferSize_);
        if (length <= 0) {
            atEnd_ = true;
            filled_ = position_ = 0;
            return false;
        }
        filled_ = static_cast<std::size_t>(length);
        position_ = 0;
        return true;
    }

    std::shared_ptr<ListingTree> tree_;
    PlaceReference place_;
    FolderIdentity identity_;
    NamePattern pattern_;
    HeldDescriptor descriptor_;

    // Reading in one pass: the last read of the folder, and how far it has been listed.
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferSize_ = 0;
    std::size_t filled_ = 0;
    std::size_t position_ = 0;
    bool atEnd_ = false;

    // The rest of the folder, once the descriptor was given up.
    std::unique_ptr<FolderInMemory> inMemory_;
    bool refusedMountPoint_ = false;
};

}  // namespace

std::unique_ptr<DirectoryListing> openLinuxListing(const std::string& folder,
                                                   std::string_view pattern) {
    if (folder.empty() || folder.find('\0') != std::string::npos)
        return nullptr;
    const FolderStep root = openFolderAt(folder.c_str());
    if (root.fd < 0)
        return nullptr;
    auto tree = std::make_shared<ListingTree>(root.identity);
    auto place = std::make_unique<FolderPlace>();
    place->name = folder;
    place->device = root.identity.device;
    place->inode = root.identity.inode;
    return std::make_unique<LinuxListing>(std::move(tree), std::move(place), root.fd, root.identity,
                                          0, pattern);
}

}  // namespace vorlent
