#pragma once
// A folder of its own for a test, on which it may mount memory volumes, overlays and small
// ext4 volumes on a loop device (as the superuser); at the end everything is unmounted and
// removed.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace vorlent::testmounts {

class ScratchMounts {
public:
    // Below that folder (a memory volume such as /dev/shm lets any user make huge sparse files).
    explicit ScratchMounts(const std::string& below = "/tmp") {
        std::string pattern = below + "/vorlent-scratch-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        top_ = made ? made : "";
    }
    ~ScratchMounts() {
        for (auto mount = mounts_.rbegin(); mount != mounts_.rend(); ++mount)
            umount2(mount->c_str(), MNT_DETACH);
        std::error_code error;
        if (!top_.empty())
            std::filesystem::remove_all(top_, error);
    }
    ScratchMounts(const ScratchMounts&) = delete;
    ScratchMounts& operator=(const ScratchMounts&) = delete;

    bool made() const { return !top_.empty(); }
    std::string path(const std::string& relative) const { return top_ + "/" + relative; }

    void folder(const std::string& relative) const {
        std::filesystem::create_directories(path(relative));
    }
    // A sparse file of that size; false when the volume cannot hold a file that large.
    bool file(const std::string& relative, std::uintmax_t size) const {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        std::ofstream(path(relative), std::ios::binary).close();
        return truncate(path(relative).c_str(), static_cast<off_t>(size)) == 0;
    }
    void hardLink(const std::string& existing, const std::string& relative) const {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        std::filesystem::create_hard_link(path(existing), path(relative));
    }

    // A memory volume on that folder; false when this process may not mount one.
    bool mountMemoryVolume(const std::string& relative) {
        folder(relative);
        return mountAt(relative, "tmpfs", "tmpfs", "size=16m");
    }
    // A volume of the fourth extended file system with blocks of that many bytes, made in an
    // image file and mounted on that folder through a loop device; false when this process
    // may not make or mount one.
    bool mountBlockVolume(const std::string& relative, int blockSize) {
        const std::string image = path(relative + ".image");
        folder(relative);
        const std::string make = "mke2fs -q -F -t ext4 -b " + std::to_string(blockSize) + " '" +
                                 image + "' 8M >/dev/null 2>&1";
        const std::string mountIt =
            "mount -o loop '" + image + "' '" + path(relative) + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0 || std::system(mountIt.c_str()) != 0)
            return false;
        mounts_.push_back(path(relative));
        return true;
    }
    // A read-only overlay of the lower folders (the first one on top) on that folder; false
    // when this process may not mount one or the system has no overlays.
    bool mountOverlay(const std::string& relative, const std::vector<std::string>& lowers) {
        std::string options = "lowerdir=";
        for (std::size_t at = 0; at < lowers.size(); ++at)
            options += (at == 0 ? "" : ":") + path(lowers[at]);
        folder(relative);
        return mountAt(relative, "overlay", "overlay", options);
    }

    // A fresh 32 MB ext4 volume with inodes of that size (128 bytes leave no room for the
    // birth time nor for the fractions of a second), on a loop device, on that folder; false
    // when this process may not mount one or the system has no mkfs.ext4. The loop device
    // goes with the unmount.
    bool mountExt4(const std::string& relative, int inodeSize = 256) {
        const std::string image = path(relative + ".ext4");
        if (!file(relative + ".ext4", 32u << 20))
            return false;
        const std::string quiet = " >/dev/null 2>&1";
        const std::string make =
            "mkfs.ext4 -q -F -I " + std::to_string(inodeSize) + " '" + image + "'" + quiet;
        if (std::system(make.c_str()) != 0)
            return false;
        folder(relative);
        const std::string attach = "mount -o loop '" + image + "' '" + path(relative) + "'" + quiet;
        if (std::system(attach.c_str()) != 0)
            return false;
        mounts_.push_back(path(relative));
        return true;
    }

private:
    bool mountAt(const std::string& relative, const char* source, const char* type,
                 const std::string& options) {
        if (mount(source, path(relative).c_str(), type, 0, options.c_str()) != 0)
            return false;
        mounts_.push_back(path(relative));
        return true;
    }

    std::string top_;
    std::vector<std::string> mounts_;
};

}  // namespace vorlent::testmounts
