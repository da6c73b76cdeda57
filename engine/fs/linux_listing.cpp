#include "engine/fs/linux_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <thread>
#include <tuple>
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
// identity, and its listing while that is open. The listing of the folder and the links of
// its subfolders each hold a reference to it, so a folder can be found again after its listing
// gave up its descriptor.
struct FolderLink {
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
    FolderLink* parent = nullptr;     // a reference held; none for the root
    LinuxListing* listing = nullptr;  // guarded by the tree's mutex
    std::atomic<std::uint32_t> references{1};
};

// A counted reference to a link. Links are shared by the listings of several threads, and a
// chain ten thousand folders long is let go one link at a time, not by recursion.
class LinkReference {
public:
    LinkReference() = default;
    // Takes over the one reference of a new link.
    explicit LinkReference(std::unique_ptr<FolderLink> fresh) : link_(fresh.release()) {}
    LinkReference(const LinkReference&) = delete;
    LinkReference& operator=(const LinkReference&) = delete;
    ~LinkReference() {
        FolderLink* link = link_;
        while (link && link->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            FolderLink* above = link->parent;
            delete link;
            link = above;
        }
    }

    FolderLink* get() const { return link_; }
    FolderLink* operator->() const { return link_; }
    // A further reference, for a link below this one to hold as its parent.
    FolderLink* share() const {
        link_->references.fetch_add(1, std::memory_order_relaxed);
        return link_;
    }

private:
    FolderLink* link_ = nullptr;
};

// Identifies the calling thread among the threads alive; never 0 or 1.
std::uintptr_t threadToken() {
    return static_cast<std::uintptr_t>(pthread_self());
}

// The listings of one tree that hold a descriptor, and the tree's device: a folder on another
// device is not listed.
//
// Listings of one tree may be used on several threads at once, each listing by one thread at
// a time. Mutexes guard what they share: the lists of holders, the links' listings, and a
// listing's descriptor whenever a thread other than the one reading the listing may change it.
// The holders are spread over shards, each with its mutex, so that listings made and ended on
// several threads at once seldom meet; a listing takes its shard's mutex for a few stores
// when it is made and when it ends. What needs every holder (descriptors running short) takes
// every shard's mutex, as everything() does.
//
// A listing gives up its descriptor only for the thread that reads it, or while no thread has
// read it yet. So a thread may find every descriptor held by listings that other threads read;
// it then waits for them to let go of some (they end, or give up their own for themselves),
// unless every one of those threads waits as well.
struct ListingTree {
    static constexpr std::size_t kShards = 16;
    struct alignas(64) Shard {
        std::mutex mutex;
        LinuxListing* firstHolder = nullptr;
        std::uint64_t nextSerial = 0;
    };

    // Every shard's mutex at once, as one lockable.
    class Everything {
    public:
        explicit Everything(ListingTree& tree) : tree_(tree) {}
        void lock() {
            for (Shard& shard : tree_.shards)
                shard.mutex.lock();
        }
        void unlock() {
            for (auto shard = tree_.shards.rbegin(); shard != tree_.shards.rend(); ++shard)
                shard->mutex.unlock();
        }

    private:
        ListingTree& tree_;
    };

    dev_t device = 0;
    std::array<Shard, kShards> shards;
    Everything everything{*this};
    std::vector<std::uintptr_t> waiting;  // threads waiting for a descriptor, under everything

    // Visits every listing that holds a descriptor; everything is locked.
    template <typename Visit>
    void forEachHolder(Visit&& visit);

    // Makes the listing nearest the root that may give up its descriptor do so: one that no
    // thread has read yet, or one that the calling thread reads, other than the one to keep.
    // False when there is none. Everything is locked.
    bool releaseOneLocked(const LinuxListing* keep);

    // Opens a folder relative to a descriptor with everything locked, making listings give up
    // theirs while the process has none left. When none can, -1 with starved set.
    int openFolderAtLocked(int at, const char* name, const LinuxListing* keep, bool& starved) {
        starved = false;
        while (true) {
            int fd = openat(at, name, kFolderFlags);
            if (fd >= 0 || !outOfDescriptors(errno))
                return fd;
            if (!releaseOneLocked(keep)) {
                starved = true;
                return -1;
            }
        }
    }

    // Waits a moment, with everything unlocked, for a thread to let go of a descriptor;
    // false, at once, when no listing holds one that a thread reads which does not wait
    // itself.
    bool waitForDescriptor(std::unique_lock<Everything>& lock, const LinuxListing* keep);
};

// The details of an entry read ahead when its listing gave up its descriptor.
struct SpilledEntry {
    std::size_t nameOffset;
    std::size_t nameLength;
    DirEntry entry;
};

class LinuxListing final : public DirectoryListing {
public:
    LinuxListing(std::shared_ptr<ListingTree> tree, std::unique_ptr<FolderLink> link, int fd,
                 int depth, std::string_view pattern)
        : tree_(std::move(tree)),
          link_(std::move(link)),
          depth_(depth),
          pattern_(pattern),
          admitsEverything_(admitsEveryName(pattern)),
          shard_(tree_->shards[(reinterpret_cast<std::uintptr_t>(this) / sizeof(LinuxListing)) %
                               ListingTree::kShards]) {
        std::lock_guard lock(shard_.mutex);
        link_->listing = this;
        attachLocked(fd);
    }

    ~LinuxListing() override {
        int fd;
        {
            std::lock_guard lock(shard_.mutex);
            fd = detachDescriptorLocked();
            link_->listing = nullptr;
        }
        // No other listing can reach the descriptor any more.
        if (fd >= 0)
            close(fd);
    }

    LinuxListing(const LinuxListing&) = delete;
    LinuxListing& operator=(const LinuxListing&) = delete;

    bool next(DirEntry& entry) override {
        claim();
        if (spilled_)
            return nextSpilled(entry);
        // While the folder is read from its descriptor only this thread may close it.
        const int fd = fd_.load(std::memory_order_relaxed);
        while (true) {
            if (position_ >= filled_ && !refill(fd))
                return false;
            Record record = recordAt(buffer_.get() + position_);
            position_ += record.length;
            if (!admitsEverything_ && !matchesPattern(record.name, pattern_))
                continue;
            if (describeEntry(fd, record.name, record.type, entry))
                return true;
        }
    }

    std::unique_ptr<DirectoryListing> openSubfolder(std::string_view name,
                                                    std::string_view pattern) override {
        claim();
        if (!isEntryName(name))
            return nullptr;
        char terminated[NAME_MAX + 1];
        std::memcpy(terminated, name.data(), name.size());
        terminated[name.size()] = '\0';
        const int fd = openChild(terminated);
        if (fd < 0)
            return nullptr;
        struct stat status;
        if (fstat(fd, &status) != 0 || status.st_dev != tree_->device) {
            close(fd);
            return nullptr;
        }
        auto link = std::make_unique<FolderLink>();
        link->name.assign(name);
        link->device = status.st_dev;
        link->inode = status.st_ino;
        link->parent = link_.share();
        return std::make_unique<LinuxListing>(tree_, std::move(link), fd, depth_ + 1, pattern);
    }

    // Reads the rest of the folder into memory and closes the descriptor. The buffer of the
    // last read stays until the next call of next(), since the caller may still hold a name in
    // it. Everything is locked.
    void detachLocked() {
        const int fd = fd_.load(std::memory_order_relaxed);
        if (fd < 0)
            return;
        if (!spilled_) {
            if (buffer_)
                spillRecords(buffer_.get() + position_, filled_ - position_);
            position_ = filled_;
            if (!atEnd_) {
                std::vector<char> scratch(kSpillBufferSize);
                long length;
                while ((length = getdents64(fd, scratch.data(), scratch.size())) > 0) {
                    spillRecords(scratch.data(), static_cast<std::size_t>(length));
                }
                atEnd_ = true;
            }
            spilled_ = true;
        }
        releaseDescriptorLocked();
    }

private:
    friend struct ListingTree;

    static constexpr std::uintptr_t kUnread = 0;
    static constexpr std::uintptr_t kGivingUp = 1;

    enum class Outcome { done, failed, starved };

    // Opens the subfolder of that name, waiting while other threads hold every descriptor.
    int openChild(const char* name) {
        std::unique_lock lock(tree_->everything, std::defer_lock);
        while (true) {
            // Another thread may give this listing a descriptor back (on its way down to a
            // folder below), but only this thread takes one away.
            int at = fd_.load(std::memory_order_acquire);
            if (at < 0) {
                lock.lock();
                const Outcome outcome = reacquireLocked();
                if (outcome == Outcome::failed)
                    return -1;
                if (outcome == Outcome::starved) {
                    if (!tree_->waitForDescriptor(lock, this))
                        return -1;
                    lock.unlock();
                    continue;
                }
                at = fd_.load(std::memory_order_relaxed);
                lock.unlock();
            }
            int fd = openat(at, name, kFolderFlags);
            if (fd >= 0 || !outOfDescriptors(errno))
                return fd;
            lock.lock();
            bool starved = false;
            fd = tree_->openFolderAtLocked(at, name, this, starved);
            if (!starved)
                return fd;
            if (!tree_->waitForDescriptor(lock, this))
                return -1;
            lock.unlock();
        }
    }

    // The thread that calls next() or openSubfolder() reads the listing from then on. A
    // listing that is giving up its descriptor for another thread is waited for.
    void claim() {
        const std::uintptr_t self = threadToken();
        std::uintptr_t seen = reader_.load(std::memory_order_acquire);
        while (seen != self) {
            if (seen == kGivingUp) {
                std::this_thread::yield();
                seen = reader_.load(std::memory_order_acquire);
            } else if (reader_.compare_exchange_weak(seen, self, std::memory_order_acq_rel,
                                                     std::memory_order_acquire)) {
                return;
            }
        }
    }

    // Marks the listing as giving up its descriptor for the calling thread, when it may: when
    // no thread has read it, or the calling thread reads it. The reader it had is kept for
    // endGivingUp().
    bool beginGivingUp(std::uintptr_t caller, std::uintptr_t& reader) {
        reader = reader_.load(std::memory_order_acquire);
        while (reader == kUnread || reader == caller) {
            if (reader_.compare_exchange_weak(reader, kGivingUp, std::memory_order_acq_rel,
                                              std::memory_order_acquire)) {
                return true;
            }
        }
        return false;
    }
    void endGivingUp(std::uintptr_t reader) { reader_.store(reader, std::memory_order_release); }

    // The shard's mutex is held.
    void attachLocked(int fd) {
        fd_.store(fd, std::memory_order_release);
        serial_ = shard_.nextSerial++;
        previousHolder_ = nullptr;
        nextHolder_ = shard_.firstHolder;
        if (nextHolder_)
            nextHolder_->previousHolder_ = this;
        shard_.firstHolder = this;
    }

    // Takes the descriptor out of the listing and the list of holders; the caller closes it.
    // The shard's mutex is held.
    int detachDescriptorLocked() {
        const int fd = fd_.load(std::memory_order_relaxed);
        if (fd < 0)
            return fd;
        fd_.store(-1, std::memory_order_relaxed);
        if (previousHolder_) {
            previousHolder_->nextHolder_ = nextHolder_;
        } else {
            shard_.firstHolder = nextHolder_;
        }
        if (nextHolder_)
            nextHolder_->previousHolder_ = previousHolder_;
        previousHolder_ = nextHolder_ = nullptr;
        return fd;
    }

    void releaseDescriptorLocked() {
        const int fd = detachDescriptorLocked();
        if (fd >= 0)
            close(fd);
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

    void spillRecords(const char* data, std::size_t length) {
        for (std::size_t at = 0; at < length;) {
            Record record = recordAt(data + at);
            at += record.length;
            if (!admitsEverything_ && !matchesPattern(record.name, pattern_))
                continue;
            DirEntry entry;
            if (!describeEntry(fd_.load(std::memory_order_relaxed), record.name, record.type,
                               entry)) {
                continue;
            }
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
    // on the way takes the descriptor of its folder back. Everything is locked. Starved when it
    // found no descriptor to take; it can then be tried again from the start.
    Outcome reacquireLocked() {
        const auto holdsDescriptor = [](const FolderLink* link) {
            return link->listing && link->listing->fd_.load(std::memory_order_relaxed) >= 0;
        };
        std::vector<FolderLink*> way;
        FolderLink* from = link_.get();
        while (from && !holdsDescriptor(from)) {
            way.push_back(from);
            from = from->parent;
        }
        int current = -1;
        LinuxListing* holder = nullptr;  // nullptr: this function closes current
        if (from) {
            current = from->listing->fd_.load(std::memory_order_relaxed);
            holder = from->listing;
        } else {
            FolderLink* root = way.back();
            way.pop_back();
            bool starved = false;
            current = tree_->openFolderAtLocked(AT_FDCWD, root->name.c_str(), nullptr, starved);
            if (current < 0)
                return starved ? Outcome::starved : Outcome::failed;
            if (!sameFolder(current, root->device, root->inode)) {
                close(current);
                return Outcome::failed;
            }
            if (root->listing) {
                root->listing->attachLocked(current);
                holder = root->listing;
            }
        }
        for (auto step = way.rbegin(); step != way.rend(); ++step) {
            bool starved = false;
            int next = tree_->openFolderAtLocked(current, (*step)->name.c_str(), holder, starved);
            if (!holder)
                close(current);
            if (next < 0)
                return starved ? Outcome::starved : Outcome::failed;
            if (!sameFolder(next, (*step)->device, (*step)->inode)) {
                close(next);
                return Outcome::failed;
            }
            current = next;
            holder = nullptr;
            if ((*step)->listing) {
                (*step)->listing->attachLocked(current);
                holder = (*step)->listing;
            }
        }
        if (!holder)
            close(current);
        return fd_.load(std::memory_order_relaxed) >= 0 ? Outcome::done : Outcome::failed;
    }

    std::shared_ptr<ListingTree> tree_;
    LinkReference link_;
    int depth_;
    std::string pattern_;
    // The walk lists with "*.*": no name needs matching then.
    bool admitsEverything_;
    // Written under the mutex; read without it by the thread that reads the listing.
    std::atomic<int> fd_{-1};
    // The thread that reads the listing (threadToken), kUnread, or kGivingUp.
    std::atomic<std::uintptr_t> reader_{kUnread};
    // Place among the holders of a descriptor, under the shard's mutex; the serial orders the
    // listings of one shard and depth by age.
    ListingTree::Shard& shard_;
    std::uint64_t serial_ = 0;
    LinuxListing* previousHolder_ = nullptr;
    LinuxListing* nextHolder_ = nullptr;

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

template <typename Visit>
void ListingTree::forEachHolder(Visit&& visit) {
    for (Shard& shard : shards) {
        for (LinuxListing* holder = shard.firstHolder; holder; holder = holder->nextHolder_)
            visit(*holder);
    }
}

bool ListingTree::releaseOneLocked(const LinuxListing* keep) {
    const std::uintptr_t self = threadToken();
    while (true) {
        LinuxListing* nearest = nullptr;
        forEachHolder([&](LinuxListing& holder) {
            const std::uintptr_t reader = holder.reader_.load(std::memory_order_acquire);
            if (&holder == keep || (reader != LinuxListing::kUnread && reader != self))
                return;
            if (!nearest || std::tie(holder.depth_, holder.serial_) <
                                std::tie(nearest->depth_, nearest->serial_)) {
                nearest = &holder;
            }
        });
        if (!nearest)
            return false;
        // A thread may have begun to read it meanwhile; then the search starts again.
        std::uintptr_t reader;
        if (!nearest->beginGivingUp(self, reader))
            continue;
        nearest->detachLocked();
        nearest->endGivingUp(reader);
        return true;
    }
}

bool ListingTree::waitForDescriptor(std::unique_lock<Everything>& lock, const LinuxListing* keep) {
    const std::uintptr_t self = threadToken();
    const auto isWaiting = [this](std::uintptr_t reader) {
        return std::find(waiting.begin(), waiting.end(), reader) != waiting.end();
    };
    bool someoneWillLetGo = false;
    forEachHolder([&](const LinuxListing& holder) {
        const std::uintptr_t reader = holder.reader_.load(std::memory_order_acquire);
        if (&holder != keep && reader != self && !isWaiting(reader))
            someoneWillLetGo = true;
    });
    if (!someoneWillLetGo)
        return false;
    waiting.push_back(self);
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lock.lock();
    waiting.erase(std::find(waiting.begin(), waiting.end(), self));
    return true;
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
    auto link = std::make_unique<FolderLink>();
    link->name = folder;
    link->device = status.st_dev;
    link->inode = status.st_ino;
    return std::make_unique<LinuxListing>(std::move(tree), std::move(link), fd, 0, pattern);
}

}  // namespace vorlent
