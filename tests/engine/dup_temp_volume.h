#pragma once
// A temporary volume of its own for the tests that search and delete real files: a tmpfs
// mounted on a fresh temporary folder where the process may mount one (as root), else the
// temporary folder itself. Everything is made by names relative to the volume's descriptor,
// so a tree deeper than the system's path limit can be made and removed.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace vorlent::testsupport {

using Names = std::vector<std::string>;

class TempVolume {
public:
    TempVolume() {
        char pattern[] = "/tmp/vorlent-dup-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            path_ = made;
        if (!path_.empty())
            mounted_ = mount("vorlent-dup", path_.c_str(), "tmpfs", 0, "size=64m,mode=0755") == 0;
        fd_ = path_.empty() ? -1 : open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ~TempVolume() {
        for (auto inner = innerMounts_.rbegin(); inner != innerMounts_.rend(); ++inner)
            umount2(inner->c_str(), MNT_DETACH);
        if (fd_ >= 0) {
            removeBelow(fd_);
            close(fd_);
        }
        if (mounted_)
            umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty())
            rmdir(path_.c_str());
    }
    TempVolume(const TempVolume&) = delete;
    TempVolume& operator=(const TempVolume&) = delete;

    bool ready() const { return fd_ >= 0; }
    // The volume's root, its native path.
    const std::string& path() const { return path_; }
    bool ownVolume() const { return mounted_; }

    // A descriptor of the folder of those names below the root, each made when missing; the
    // caller closes it.
    int folder(const Names& names) const {
        int at = dup(fd_);
        for (const std::string& name : names) {
            mkdirat(at, name.c_str(), 0755);
            const int next =
                openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            close(at);
            EXPECT_GE(next, 0) << "cannot make " << name;
            if (next < 0)
                return -1;
            at = next;
        }
        return at;
    }
    // A file of that many bytes at the path of names (its folders made); its inode.
    ino_t file(const Names& names, std::size_t bytes = 1, mode_t mode = 0644) const {
        const int at = folder(Names(names.begin(), names.end() - 1));
        const int fd =
            openat(at, names.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
        EXPECT_GE(fd, 0) << "cannot make " << names.back();
        if (bytes > 0 && fd >= 0) {
            EXPECT_EQ(ftruncate(fd, static_cast<off_t>(bytes)), 0);
        }
        struct stat status {};
        if (fd >= 0) {
            fchmod(fd, mode);
            fstat(fd, &status);
            close(fd);
        }
        close(at);
        return status.st_ino;
    }
    void symlink(const std::string& target, const Names& names) const {
        const int at = folder(Names(names.begin(), names.end() - 1));
        EXPECT_EQ(symlinkat(target.c_str(), at, names.back().c_str()), 0);
        close(at);
    }
    void hardLink(const Names& from, const Names& to) const {
        const int fromFolder = folder(Names(from.begin(), from.end() - 1));
        const int toFolder = folder(Names(to.begin(), to.end() - 1));
        EXPECT_EQ(linkat(fromFolder, from.back().c_str(), toFolder, to.back().c_str(), 0), 0);
        close(fromFolder);
        close(toFolder);
    }
    void rename(const Names& from, const Names& to) const {
        const int fromFolder = folder(Names(from.begin(), from.end() - 1));
        const int toFolder = folder(Names(to.begin(), to.end() - 1));
        EXPECT_EQ(renameat(fromFolder, from.back().c_str(), toFolder, to.back().c_str()), 0);
        close(fromFolder);
        close(toFolder);
    }
    // Whether something of that name lies there (a link itself counts, whatever it points at).
    bool exists(const Names& names) const {
        const int at = openFolderOnly(Names(names.begin(), names.end() - 1));
        if (at < 0)
            return false;
        struct stat status;
        const bool found = fstatat(at, names.back().c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
        close(at);
        return found;
    }
    // Mounts a small tmpfs of its own on that folder (as root only); false when it cannot.
    bool mountInside(const Names& names) {
        const int at = folder(names);
        if (at < 0)
            return false;
        close(at);
        std::string target = path_;
        for (const std::string& name : names)
            target += "/" + name;
        if (mount("vorlent-dup-inner", target.c_str(), "tmpfs", 0, "size=1m") != 0)
            return false;
        innerMounts_.push_back(target);
        return true;
    }

    // Shows the folder or file of the first names also at the second, made as a folder when
    // missing (a bind mount of the volume's own file system, as root only); false when it
    // cannot.
    bool bindInside(const Names& from, const Names& to) {
        if (!exists(to)) {
            const int at = folder(to);
            if (at < 0)
                return false;
            close(at);
        }
        const std::string target = pathOf(to);
        if (mount(pathOf(from).c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        innerMounts_.push_back(target);
        return true;
    }
    // The native path of those names below the root.
    std::string pathOf(const Names& names) const {
        std::string joined = path_;
        for (const std::string& name : names)
            joined += "/" + name;
        return joined;
    }

private:
    int openFolderOnly(const Names& names) const {
        int at = dup(fd_);
        for (const std::string& name : names) {
            const int next =
                openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            close(at);
            if (next < 0)
                return -1;
            at = next;
        }
        return at;
    }

    static void removeBelow(int folder) {
        const int listing = dup(folder);
        DIR* entries = fdopendir(listing);
        if (entries == nullptr) {
            close(listing);
            return;
        }
        while (dirent* entry = readdir(entries)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            struct stat status;
            if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(status.st_mode)) {
                fchmodat(folder, name.c_str(), 0755, 0);
                const int sub =
                    openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub >= 0) {
                    removeBelow(sub);
                    close(sub);
                }
                unlinkat(folder, name.c_str(), AT_REMOVEDIR);
            } else {
                unlinkat(folder, name.c_str(), 0);
            }
        }
        closedir(entries);
    }

    std::string path_;
    bool mounted_ = false;
    int fd_ = -1;
    std::vector<std::string> innerMounts_;
};

// Names of a path deeper than the system's path limit: folders of 200 bytes each.
inline Names pastThePathLimit() {
    Names names;
    std::size_t length = 0;
    for (int level = 0; length <= 4096 + 400; ++level) {
        names.push_back(std::string(200, static_cast<char>('a' + level % 26)));
        length += 201;
    }
    return names;
}

}  // namespace vorlent::testsupport
