#include "tests/support/memory_file_system.h"

#include <cerrno>
#include <mutex>
#include <utility>

namespace vorlent {

// One file or folder. Failure settings belong to the node, so adding a file again under the same
// name keeps them, while removing it drops them.
struct MemoryFileSystem::Node {
    std::string name;
    bool isFolder = false;
    std::int64_t size = 0;
    MemoryFileOptions options;
    // Each node has its own allocation, so pointers from find() stay valid while this vector
    // grows; erasing the entry ends them.
    std::vector<std::unique_ptr<Node>> children;  // in the order they were added
    bool unreadable = false;
    bool notEnterable = false;
    std::optional<std::uint64_t> device;  // set where another volume is mounted
    // Kept apart from the two optionals because a volume may have neither: its paths then report
    // nothing instead of falling back to a volume higher up.
    bool hasVolume = false;               // volume figures set on this folder
    std::optional<FreeSpaceFigures> figures;
    std::optional<VolumeInformation> information;
    int deleteError = 0;

    Node* child(std::string_view childName) const {
        for (const auto& c : children) {
            if (c->name == childName)
                return c.get();
        }
        return nullptr;
    }
};

namespace {

using Node = MemoryFileSystem::Node;

// Drops empty names, so repeated and trailing slashes don't count: "/c//s/" gives c and s, while
// "/" and "" give no names, meaning the root. "." and ".." are kept as ordinary names.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::string joinPath(const std::vector<std::string>& names) {
    if (names.empty())
        return "/";
    std::string path;
    for (const auto& name : names)
        path += "/" + name;
    return path;
}

bool startsWithDot(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

std::uint32_t folderAttributes(std::string_view name) {
    return kDirectory | (startsWithDot(name) ? kHidden : 0u);
}

}  // namespace

// Held by the file system and by every open listing, so a listing outlives nothing it uses.
struct MemoryTree {
    std::mutex mutex;
    Node root;
    std::uint64_t nextInode = 1000;
    int openListings = 0;
    std::string currentDirectory = "/";

    MemoryTree() {
        root.isFolder = true;
        root.device = 1;
    }

    // The node at that path, or nullptr. Every node on the way is recorded in chain, the
    // root first, as far as the path leads.
    Node* find(const std::string& path, std::vector<Node*>* chain = nullptr) {
        // On failure the chain still holds the nodes reached, which volumeOf() and deleteFile()
        // use. For "/c/x/y" with x missing it holds the root and c.
        Node* node = &root;
        if (chain)
            chain->push_back(node);
        for (const auto& name : splitPath(path)) {
            if (!node->isFolder)
                return nullptr;
            node = node->child(name);
            if (!node)
                return nullptr;
            if (chain)
                chain->push_back(node);
        }
        return node;
    }

    // The last device set along the chain wins: with 1 on the root and 7 on "/c/m", a chain to
    // "/c/m/s" gives 7 and one to "/c" gives 1.
    std::uint64_t deviceOf(const std::vector<Node*>& chain) const {
        std::uint64_t device = 1;
        for (const Node* node : chain) {
            if (node->device)
                device = *node->device;
        }
        return device;
    }

    // The folder at that path, made with every missing folder above it.
    Node& makeFolder(const std::vector<std::string>& names) {
        Node* node = &root;
        for (const auto& name : names) {
            Node* next = node->child(name);
            if (!next) {
                auto fresh = std::make_unique<Node>();
                fresh->name = name;
                fresh->isFolder = true;
                next = fresh.get();
                node->children.push_back(std::move(fresh));
            }
            node = next;
        }
        return *node;
    }

    // The volume settings that cover the path: the deepest folder on its way that has some.
    const Node* volumeOf(const std::string& path) {
        // A null from find() doesn't matter here: a missing path still belongs to the volume of
        // the folders that do exist above it.
        std::vector<Node*> chain;
        find(path, &chain);
        const Node* volume = nullptr;
        for (const Node* node : chain) {
            if (node->hasVolume)
                volume = node;
        }
        return volume;
    }
};

// State is private to MemoryFileSystem, so the listing class below can't name it; it holds the
// same object through this base instead.
struct MemoryFileSystem::State : MemoryTree {};

namespace {

// A snapshot of one folder's entries, taken when the listing opens, as one read of the
// folder would give them.
struct ListedEntry {
    std::string name;
    DirEntry entry;
};

class MemoryListing final : public DirectoryListing {
public:
    MemoryListing(std::shared_ptr<MemoryTree> state, std::vector<std::string> path,
                  std::uint64_t device, const Node& folder, std::string_view pattern)
        : state_(std::move(state)), path_(std::move(path)), device_(device), pattern_(pattern) {
        entries_.push_back({".", {}});
        entries_.push_back({"..", {}});
        for (auto& dot : entries_)
            dot.entry.attributes = folderAttributes(dot.name);
        for (const auto& child : folder.children) {
            ListedEntry listed{child->name, {}};
            if (child->isFolder) {
                listed.entry.attributes = folderAttributes(child->name);
            } else {
                listed.entry.size = child->size;
                listed.entry.allocated = child->options.allocated >= 0
                                             ? child->options.allocated
                                             : (child->size + 511) / 512 * 512;
                listed.entry.attributes = child->options.attributes;
                listed.entry.modified = child->options.modified;
                listed.entry.device = child->options.device != 0 ? child->options.device : device;
                listed.entry.inode = child->options.inode;
                listed.entry.linkCount = child->options.linkCount;
            }
            entries_.push_back(std::move(listed));
        }
        ++state_->openListings;
    }

    ~MemoryListing() override {
        std::lock_guard lock(state_->mutex);
        --state_->openListings;
    }

    bool next(DirEntry& entry) override {
        while (position_ < entries_.size()) {
            const ListedEntry& listed = entries_[position_++];
            if (!matchesPattern(listed.name, pattern_))
                continue;
            entry = listed.entry;
            entry.name = listed.name;
            return true;
        }
        return false;
    }

    bool refusedMountPoint() const override { return refusedMountPoint_; }

    std::unique_ptr<DirectoryListing> openSubfolder(std::string_view name,
                                                    std::string_view pattern) override {
        std::lock_guard lock(state_->mutex);
        refusedMountPoint_ = false;
        std::vector<Node*> chain;
        Node* folder = state_->find(joinPath(path_), &chain);
        if (!folder || !folder->isFolder)
            return nullptr;
        Node* sub = folder->child(name);
        if (!sub || !sub->isFolder || sub->unreadable)
            return nullptr;
        chain.push_back(sub);
        std::uint64_t device = state_->deviceOf(chain);
        if (device != device_) {
            refusedMountPoint_ = true;
            return nullptr;
        }
        std::vector<std::string> subPath = path_;
        subPath.emplace_back(name);
        return std::make_unique<MemoryListing>(state_, std::move(subPath), device, *sub, pattern);
    }

private:
    std::shared_ptr<MemoryTree> state_;
    std::vector<std::string> path_;
    std::uint64_t device_;
    std::string pattern_;
    std::vector<ListedEntry> entries_;
    std::size_t position_ = 0;
    bool refusedMountPoint_ = false;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem() : state_(std::make_shared<State>()) {}

MemoryFileSystem::~MemoryFileSystem() = default;

MemoryFileSystem& MemoryFileSystem::addFolder(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    state_->makeFolder(splitPath(path));
    return *this;
}

// Adding a file again reuses its node and keeps its place in the listing order, but replaces size
// and options. An entry that was a folder becomes a file and loses its children.
MemoryFileSystem& MemoryFileSystem::addFile(const std::string& path, std::int64_t size,
                                            MemoryFileOptions options) {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> names = splitPath(path);
    if (names.empty())
        return *this;
    std::string name = names.back();
    names.pop_back();
    Node& parent = state_->makeFolder(names);
    Node* file = parent.child(name);
    if (!file) {
        auto fresh = std::make_unique<Node>();
        fresh->name = name;
        file = fresh.get();
        parent.children.push_back(std::move(fresh));
    }
    file->isFolder = false;
    file->children.clear();
    file->size = size;
    options.attributes &= ~static_cast<std::uint32_t>(kDirectory);
    if (startsWithDot(name))
        options.attributes |= kHidden;
    // Inodes count up from 1000, so the first two files added with 0 get 1000 and 1001; adding one
    // of them again gives it another number.
    if (options.inode == 0)
        options.inode = state_->nextInode++;
    file->options = options;
    return *this;
}

MemoryFileSystem& MemoryFileSystem::remove(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    std::vector<Node*> chain;
    if (!state_->find(path, &chain) || chain.size() < 2)
        return *this;
    auto& siblings = chain[chain.size() - 2]->children;
    std::erase_if(siblings, [&](const auto& child) { return child.get() == chain.back(); });
    return *this;
}

// A missing path is ignored without a sign, so the entry must be added before this and the other
// setters are called. Entries already copied into open listings aren't affected.
MemoryFileSystem& MemoryFileSystem::setUnreadable(const std::string& path, bool unreadable) {
    std::lock_guard lock(state_->mutex);
    if (Node* node = state_->find(path))
        node->unreadable = unreadable;
    return *this;
}

MemoryFileSystem& MemoryFileSystem::setDevice(const std::string& path, std::uint64_t device) {
    std::lock_guard lock(state_->mutex);
    if (Node* node = state_->find(path))
        node->device = device;
    return *this;
}

MemoryFileSystem& MemoryFileSystem::setVolume(const std::string& path,
                                              std::optional<FreeSpaceFigures> figures,
                                              std::optional<VolumeInformation> information) {
    std::lock_guard lock(state_->mutex);
    if (Node* node = state_->find(path)) {
        node->hasVolume = true;
        node->figures = figures;
        node->information = std::move(information);
    }
    return *this;
}

MemoryFileSystem& MemoryFileSystem::setNotEnterable(const std::string& path, bool notEnterable) {
    std::lock_guard lock(state_->mutex);
    if (Node* node = state_->find(path))
        node->notEnterable = notEnterable;
    return *this;
}

MemoryFileSystem& MemoryFileSystem::setDeleteError(const std::string& path, int error) {
    std::lock_guard lock(state_->mutex);
    if (Node* node = state_->find(path))
        node->deleteError = error;
    return *this;
}

int MemoryFileSystem::openListings() const {
    std::lock_guard lock(state_->mutex);
    return state_->openListings;
}

std::unique_ptr<DirectoryListing> MemoryFileSystem::openListing(const std::string& folder,
                                                                std::string_view pattern) {
    std::lock_guard lock(state_->mutex);
    std::vector<Node*> chain;
    Node* node = state_->find(folder, &chain);
    if (!node || !node->isFolder || node->unreadable)
        return nullptr;
    return std::make_unique<MemoryListing>(state_, splitPath(folder), state_->deviceOf(chain),
                                           *node, pattern);
}

// Returns nothing both when no folder on the way has volume settings and when the deepest such
// folder was given no figures.
std::optional<FreeSpaceFigures> MemoryFileSystem::freeSpace(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    const Node* volume = state_->volumeOf(path);
    if (!volume)
        return std::nullopt;
    return volume->figures;
}

std::optional<VolumeInformation> MemoryFileSystem::volumeInformation(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    const Node* volume = state_->volumeOf(path);
    if (!volume)
        return std::nullopt;
    return volume->information;
}

std::string MemoryFileSystem::currentDirectory() {
    std::lock_guard lock(state_->mutex);
    return state_->currentDirectory;
}

bool MemoryFileSystem::canEnterDirectory(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    const Node* node = state_->find(path);
    return node && node->isFolder && !node->notEnterable;
}

bool MemoryFileSystem::setCurrentDirectory(const std::string& path) {
    if (!canEnterDirectory(path))
        return false;
    std::lock_guard lock(state_->mutex);
    state_->currentDirectory = joinPath(splitPath(path));
    return true;
}

// Attributes are unsigned 32-bit values, so in the 64-bit result -1 can't be mistaken for any of
// them.
std::int64_t MemoryFileSystem::fileAttributes(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    const Node* node = state_->find(path);
    if (!node)
        return -1;
    if (node->isFolder)
        return folderAttributes(node->name);
    return node->options.attributes;
}

// A folder keeps its attributes, yet the call returns true; only a missing path fails.
bool MemoryFileSystem::setFileAttributes(const std::string& path, std::uint32_t attributes) {
    std::lock_guard lock(state_->mutex);
    Node* node = state_->find(path);
    if (!node)
        return false;
    // Only the read-only bit is a setting; hidden, system and archive follow from the name
    // and the kind of file.
    if (!node->isFolder) {
        node->options.attributes =
            (node->options.attributes & ~static_cast<std::uint32_t>(kReadOnly)) |
            (attributes & kReadOnly);
    }
    return true;
}

int MemoryFileSystem::deleteFile(const std::string& path) {
    std::lock_guard lock(state_->mutex);
    std::vector<Node*> chain;
    Node* node = state_->find(path, &chain);
    if (!node) {
        // A file where a folder was expected on the way gives ENOTDIR, as unlink does.
        std::size_t depth = splitPath(path).size();
        // A complete chain has depth + 1 nodes, counting the root. For "/c/f/x" with f a file, it
        // stops at 3 of 4 with a file at the end: ENOTDIR. With f missing it ends at the folder c:
        // ENOENT.
        bool fileOnTheWay = chain.size() < depth + 1 && !chain.empty() && !chain.back()->isFolder;
        return fileOnTheWay ? ENOTDIR : ENOENT;
    }
    if (node->isFolder)
        return EISDIR;
    if (node->deleteError != 0)
        return node->deleteError;
    // Only files get here, and a file has a parent, so the chain has at least two nodes.
    auto& siblings = chain[chain.size() - 2]->children;
    std::erase_if(siblings, [&](const auto& child) { return child.get() == node; });
    return 0;
}

}  // namespace vorlent
