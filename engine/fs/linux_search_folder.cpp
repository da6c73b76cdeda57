#include "engine/fs/linux_search_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "engine/fs/entry_status.h"
#include "engine/fs/folder_identity.h"
#include "engine/fs/linux_folder.h"

namespace vorlent {

namespace {

// Most folders fit one read; the buffer lives only while its folder is being read.
constexpr std::size_t kBufferSize = 32 * 1024;

class LinuxSearchFolder final : public SearchFolder {
public:
    LinuxSearchFolder(int fd, TreeMount mount, SearchFolderIdentity identity)
        : fd_(fd), mount_(mount), identity_(identity) {}
    ~LinuxSearchFolder() override { close(fd_); }

    LinuxSearchFolder(const LinuxSearchFolder&) = delete;
    LinuxSearchFolder& operator=(const LinuxSearchFolder&) = delete;

    bool next(SearchEntry& entry) override {
        while (true) {
            if (position_ >= filled_ && !refill())
                return false;
            const DirentRecord record = recordAt(buffer_.get() + position_);
            position_ += record.length;
            const char* name = record.name;
            entry.name = name;
            if (record.type != DT_UNKNOWN) {
                entry.isFolder = record.type == DT_DIR;
                return true;
            }
            // A file system that does not tell the type in its listing.
            struct stat status;
            if (fstatat(fd_, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT)
                    continue;
                entry.isFolder = false;
                return true;
            }
            entry.isFolder = S_ISDIR(status.st_mode);
            return true;
        }
    }

    std::optional<SearchFileDetails> details(std::string_view name) override {
        const EntryName terminated(name);
        if (!terminated.valid())
            return std::nullopt;
        // The identity a deletion checks later is read by the same rule here.
        EntryStatus status;
        if (const int error = readEntryStatus(fd_, terminated.c_str(), status); error != 0) {
            if (error == ENOENT)
                return std::nullopt;
            return SearchFileDetails{};
        }
        if (S_ISDIR(status.mode))
            return std::nullopt;
        SearchFileDetails details;
        details.size = apparentSize(status.mode, status.size);
        details.modified = status.modified;
        details.device = status.device;
        details.inode = status.inode;
        details.mount = status.mount;
        details.life = status.life;
        return details;
    }

    SubfolderOpening openSubfolder(std::string_view name) override {
        const EntryName terminated(name);
        if (!terminated.valid())
            return {};
        // One volume per search, as the walk has it: a folder that another mount shows (another
        // file system, or a bind mount of the drive's own) is not read.
        const FolderStep step = openFolderBelow(fd_, terminated.c_str(), mount_);
        if (step.fd < 0)
            return {nullptr, step.error == EMFILE || step.error == ENFILE};
        return {
            std::make_unique<LinuxSearchFolder>(
                step.fd, mount_, SearchFolderIdentity{step.identity.device, step.identity.inode}),
            false};
    }

    SearchFolderIdentity identity() const override { return identity_; }

private:
    bool refill() {
        if (atEnd_)
            return false;
        if (!buffer_)
            buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
        // Zero means the end and a negative result a failure; both end the reading for good, and
        // atEnd_ keeps later calls from asking the system again.
        const long length = getdents64(fd_, buffer_.get(), kBufferSize);
        position_ = 0;
        if (length <= 0) {
            atEnd_ = true;
            filled_ = 0;
            buffer_.reset();
            return false;
        }
        filled_ = static_cast<std::size_t>(length);
        return true;
    }

    // details() and openSubfolder() use only these fixed members, so neither moves the place where
    // next() reads.
    const int fd_;
    const TreeMount mount_;
    const SearchFolderIdentity identity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t filled_ = 0;
    std::size_t position_ = 0;
    bool atEnd_ = false;
};

}  // namespace

std::unique_ptr<SearchFolder> openLinuxSearchRoot(const std::string& folder) {
    if (folder.empty() || folder.find('\0') != std::string::npos)
        return nullptr;
    const FolderStep root = openFolderAt(folder.c_str());
    if (root.fd < 0)
        return nullptr;
    return std::make_unique<LinuxSearchFolder>(
        root.fd, TreeMount(root.identity),
        SearchFolderIdentity{root.identity.device, root.identity.inode});
}

}  // namespace vorlent
