#include "engine/linux_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace vorlent {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Most folders fit the first buffer; one that fills it gets a larger one for its next read.
constexpr std::size_t kFirstBufferSize = 2048;
constexpr std::size_t kLargestBufferSize = 64 * 1024;
constexpr std::size_t kSpillBufferSize = 16 * 1024;

bool startsWithDot(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

bool outOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE;
}

std::uint32_t hiddenBit(std::string_view name) {
    return startsWithDot(name) ? kHidden : 0u;
}

// One record of a getdents64 buffer (the layout of struct dirent64).
struct Record {
    const char* name;
    unsigned char type;
    std::size_t length;
};

Record recordAt(const char* at) {
    unsigned short length = 0;
    std::memcpy(&length, at + offsetof(struct dirent64, d_reclen), sizeof length);
    return {at + offsetof(struct dirent64, d_name),
            static_cast<unsigned char>(at[offsetof(struct dirent64, d_type)]), length};
}

void fillFromStatus(std::string_view name, const struct stat& status, DirEntry& entry) {
    entry.attributes = attributesOf(name, status);
    if (S_ISDIR(status.st_mode))
        return;
    entry.size = (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) ? status.st_size : 0;
    entry.modified = status.st_mtime;
    entry.inode = status.st_ino;
    entry.linkCount = static_cast<std::uint32_t>(status.st_nlink);
}

// Fills the entry for a name of the folder; false when the file has gone since the folder was
// read, which leaves nothing to list.
bool describeEntry(int folder, const char* name, unsigned char type, DirEntry& entry) {
    std::string_view nameView(name);
    entry = DirEntry{};
    entry.name = nameView;
    if (type == DT_DIR) {
        entry.attributes = kDirectory | hiddenBit(nameView);
        return true;
    }
    struct stat status;
    if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return false;
        // Its details cannot be read: the kind the folder names is all there is to tell.
        bool file = type == DT_REG || type == DT_LNK || type == DT_UNKNOWN;
        entry.attributes = (file ? kArchive : kSystem) | hiddenBit(nameView);
        return true;
    }
    fillFromStatus(nameView, status, entry);
    return true;
}

bool sameFolder(int fd, dev_t device, ino_t inode) {
    struct stat status;
    return fstat(fd, &status) == 0 && status.st_dev == device && status.st_ino == inode;
}

// A name of one folder entry: no "/", not "." or "..", and short enough for the system.
bool isEntryName(std::string_view name) {
    return !name.empty() && name.size() <= NAME_MAX && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

class LinuxListing;

// Where a folder of the tree lies: its name in its parent (for the root, its path), its
// identity, and its listing while that is open. The listings below it keep it, so a folder can
// be found again after its listing gave up its descriptor.
struct FolderLink {
    std::string name;
    dev_t device;
    ino_t inode;
    std::shared_ptr<FolderLink> parent;
    LinuxListing* listing = nullptr;

    // A chain ten thousand folders long is let go one link at a time, not by recursion.
    ~FolderLink() {
        std::shared_ptr<FolderLink> above = std::move(parent);
        while (above && above.use_count() == 1)
            above = std::move(above->parent);
    }
};

// The listings of one tree that hold a descriptor, nearest the root first, and the tree's
// device: a folder on another device is not listed.
struct ListingTree {
    dev_t device = 0;
    std::uint64_t nextSerial = 0;
    std::map<std::pair<int, std::uint64_t>, LinuxListing*> holders;

    // Makes the listing nearest the root, other than the one to keep, give up its descriptor;
    // false when no listing has one to give.
    bool releaseOne(const LinuxListing* keep);

    // Opens a folder relative to a descriptor, making listings give up theirs while the
    // process has none left.
    int openFolderAt(int at, const char* name, const LinuxListing* keep) {
        while (true) {
            int fd = openat(at, name, kFolderFlags);
            if (fd >= 0 || !outOfDescriptors(errno) || !releaseOne(keep))
                return fd;
        }
    }
};

// The details of an entry read ahead when its listing gave up its descriptor.
struct SpilledEntry {
    std::size_t nameOffset;
    std::size_t nameLength;
    DirEntry entry;
};

class LinuxListing final : public DirectoryListing {
public:
    LinuxListing(std::shared_ptr<ListingTree> tree, std::shared_ptr<FolderLink> link, int fd,
                 int depth, std::string_view pattern)
        : tree_(std::move(tree)),
          link_(std::move(link)),
          depth_(depth),
          pattern_(pattern),
          admitsEverything_(admitsEveryName(pattern)) {
        link_->listing = this;
        attach(fd);
    }

    ~LinuxListing() override {
        releaseDescriptor();
        link_->listing = nullptr;
    }

    LinuxListing(const LinuxListing&) = delete;
    LinuxListing& operator=(const LinuxListing&) = delete;

    bool next(DirEntry& entry) override {
        if (spilled_)
            return nextSpilled(entry);
        while (true) {
            if (position_ >= filled_ && !refill())
                return false;
            Record record = recordAt(buffer_.get() + position_);
            position_ += record.length;
            if (!admitsEverything_ && !matchesPattern(record.name, pattern_))
                continue;
            if (describeEntry(fd_, record.name, record.type, entry))
                return true;
        }
    }

    std::unique_ptr<DirectoryListing> openSubfolder(std::string_view name,
                                                    std::string_view pattern) override {
        if (!isEntryName(name))
            return nullptr;
        if (fd_ < 0 && !reacquire())
            return nullptr;
        char terminated[NAME_MAX + 1];
        std::memcpy(terminated, name.data(), name.size());
        terminated[name.size()] = '\0';
        int fd = tree_->openFolderAt(fd_, terminated, this);
        if (fd < 0)
            return nullptr;
        struct stat status;
        if (fstat(fd, &status) != 0 || status.st_dev != tree_->device) {
            close(fd);
            return nullptr;
        }
        auto link = std::make_shared<FolderLink>(
            FolderLink{std::string(name), status.st_dev, status.st_ino, link_, nullptr});
        return std::make_unique<LinuxListing>(tree_, std::move(link), fd, depth_ + 1, pattern);
    }

    // Reads the rest of the folder into memory and closes the descriptor. The buffer of the
    // last read stays until the next call of next(), since the caller may still hold a name in
    // it.
    void detach() {
        if (fd_ < 0)
            return;
        if (!spilled_) {
            if (buffer_)
                spillRecords(buffer_.get() + position_, filled_ - position_);
            position_ = filled_;
            if (!atEnd_) {
                std::vector<char> scratch(kSpillBufferSize);
                long length;
                while ((length = getdents64(fd_, scratch.data(), scratch.size())) > 0) {
                    spillRecords(scratch.data(), static_cast<std::size_t>(length));
                }
                atEnd_ = true;
            }
            spilled_ = true;
        }
        releaseDescriptor();
    }

private:
    friend struct ListingTree;

    void attach(int fd) {
        fd_ = fd;
        holderKey_ = {depth_, tree_->nextSerial++};
        tree_->holders[holderKey_] = this;
    }

    void releaseDescriptor() {
        if (fd_ < 0)
            return;
        close(fd_);
        fd_ = -1;
        tree_->holders.erase(holderKey_);
    }

    bool refill() {
        if (atEnd_)
            return false;
        if (!buffer_ || (filled_ > bufferSize_ / 2 && bufferSize_ < kLargestBufferSize)) {
            bufferSize_ = buffer_ ? bufferSize_ * 2 : kFirstBufferSize;
            buffer_ = std::make_unique_for_overwrite<char[]>(bufferSize_);
        }
        long length = getdents64(fd_, buffer_.get(), bufferSize_);
        if (length <= 0) {
            atEnd_ = true;
            filled_ = position_ = 0;
            return false;
        }
        filled_ = static_cast<std::size_t>(length);
        position_ = 0;
        return true;
    }

    void spillRecords(const char* data, std::size_t length) {
        for (std::size_t at = 0; at < length;) {
            Record record = recordAt(data + at);
            at += record.length;
            if (!admitsEverything_ && !matchesPattern(record.name, pattern_))
                continue;
            DirEntry entry;
            if (!describeEntry(fd_, record.name, record.type, entry))
                continue;
            SpilledEntry spilled{spillNames_.size(), entry.name.size(), entry};
            spilled.entry.name = {};
            spillNames_.insert(spillNames_.end(), entry.name.begin(), entry.name.end());
            spilledEntries_.push_back(spilled);
        }
    }

    bool nextSpilled(DirEntry& entry) {
        buffer_.reset();
        if (spillPosition_ >= spilledEntries_.size())
            return false;
        const SpilledEntry& spilled = spilledEntries_[spillPosition_++];
        entry = spilled.entry;
        entry.name = std::string_view(spillNames_.data() + spilled.nameOffset, spilled.nameLength);
        return true;
    }

    // Opens this listing's folder again, descending from the nearest listing above that holds
    // a descriptor (or from the root's path), checking every folder on the way. Every listing
    // on the way takes the descriptor of its folder back.
    bool reacquire() {
        std::vector<FolderLink*> way;
        FolderLink* from = link_.get();
        while (from && !(from->listing && from->listing->fd_ >= 0)) {
            way.push_back(from);
            from = from->parent.get();
        }
        int current = -1;
        LinuxListing* owner = nullptr;  // nullptr: this function closes current
        if (from) {
            current = from->listing->fd_;
            owner = from->listing;
        } else {
            FolderLink* root = way.back();
            way.pop_back();
            current = tree_->openFolderAt(AT_FDCWD, root->name.c_str(), nullptr);
            if (current < 0)
                return false;
            if (!sameFolder(current, root->device, root->inode)) {
                close(current);
                return false;
            }
            if (root->listing) {
                root->listing->attach(current);
                owner = root->listing;
            }
        }
        for (auto step = way.rbegin(); step != way.rend(); ++step) {
            int next = tree_->openFolderAt(current, (*step)->name.c_str(), owner);
            if (!owner)
                close(current);
            if (next < 0)
                return false;
            if (!sameFolder(next, (*step)->device, (*step)->inode)) {
                close(next);
                return false;
            }
            current = next;
            owner = nullptr;
            if ((*step)->listing) {
                (*step)->listing->attach(current);
                owner = (*step)->listing;
            }
        }
        if (!owner)
            close(current);
        return fd_ >= 0;
    }

    std::shared_ptr<ListingTree> tree_;
    std::shared_ptr<FolderLink> link_;
    int depth_;
    std::string pattern_;
    // The walk lists with "*.*": no name needs matching then.
    bool admitsEverything_;
    int fd_ = -1;
    std::pair<int, std::uint64_t> holderKey_;

    // Reading in one pass: the last read of the folder, and how far it has been listed.
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferSize_ = 0;
    std::size_t filled_ = 0;
    std::size_t position_ = 0;
    bool atEnd_ = false;

    // The rest of the folder, read ahead when the descriptor was given up.
    bool spilled_ = false;
    std::vector<char> spillNames_;
    std::vector<SpilledEntry> spilledEntries_;
    std::size_t spillPosition_ = 0;
};

bool ListingTree::releaseOne(const LinuxListing* keep) {
    for (auto holder = holders.begin(); holder != holders.end(); ++holder) {
        if (holder->second == keep)
            continue;
        holder->second->detach();
        return true;
    }
    return false;
}

}  // namespace

std::uint32_t attributesOf(std::string_view name, const struct stat& status) {
    std::uint32_t attributes = hiddenBit(name);
    if (S_ISDIR(status.st_mode))
        return attributes | kDirectory;
    if ((status.st_mode & S_IWUSR) == 0)
        attributes |= kReadOnly;
    if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode))
        return attributes | kArchive;
    return attributes | kSystem;
}

std::unique_ptr<DirectoryListing> openLinuxListing(const std::string& folder,
                                                   std::string_view pattern) {
    if (folder.empty() || folder.find('\0') != std::string::npos)
        return nullptr;
    int fd = open(folder.c_str(), kFolderFlags);
    if (fd < 0)
        return nullptr;
    struct stat status;
    if (fstat(fd, &status) != 0) {
        close(fd);
        return nullptr;
    }
    auto tree = std::make_shared<ListingTree>();
    tree->device = status.st_dev;
    auto link = std::make_shared<FolderLink>(
        FolderLink{folder, status.st_dev, status.st_ino, nullptr, nullptr});
    return std::make_unique<LinuxListing>(std::move(tree), std::move(link), fd, 0, pattern);
}

}  // namespace vorlent
