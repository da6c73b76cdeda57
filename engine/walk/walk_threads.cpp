#include "engine/walk/walk_threads.h"

#include <sched.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vorlent {

namespace {

// The first character of a small text file, or 0 when it cannot be read.
char firstCharacterOf(const std::string& path) {
    std::ifstream file(path);
    char c = 0;
    if (!(file >> c))
        return 0;
    return c;
}

}  // namespace

unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

bool onRotatingDisk(const std::string& path) {
    struct stat status;
    if (path.empty() || stat(path.c_str(), &status) != 0)
        return false;
    const std::string device = "/sys/dev/block/" + std::to_string(major(status.st_dev)) + ":" +
                               std::to_string(minor(status.st_dev));
    std::error_code error;
    // virtio-blk never clears the kernel's rotating default, whatever the host stores on.
    const std::string resolved =
        std::filesystem::canonical(std::filesystem::path(device), error).string();
    if (error || resolved.find("/virtio") != std::string::npos)
        return false;
    // A partition has no queue of its own: its disk, one folder up, has.
    char rotational = firstCharacterOf(resolved + "/queue/rotational");
    if (rotational == 0)
        rotational = firstCharacterOf(resolved + "/../queue/rotational");
    return rotational == '1';
}

unsigned defaultWalkThreads(const std::string& mountPoint) {
    if (onRotatingDisk(mountPoint))
        return 1;
    return std::min(usableCores(), kMostWalkThreads);
}

}  // namespace vorlent
