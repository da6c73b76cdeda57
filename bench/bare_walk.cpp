// The floor under the scan benchmark: a walk of a directory on several threads that only
// lists each folder and reads each file's status, as the scan's walk does, with no model, no
// names kept and no order, so that scan_bench's time can be set beside what the system calls
// alone cost. Folders on another mount are not entered.
//
//   bare_walk DIRECTORY [--threads N|auto]
//
// Prints files, folders, bytes (apparent sizes, every link counted), seconds and threads as
// "key: value" lines. auto takes the number of threads the scan's walk starts with.

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/bench_output.h"
#include "engine/walk/walk_threads.h"

namespace {

// Open folders waiting to be listed, newest first; the walk is over when none waits and none
// is being listed.
class FolderQueue {
public:
    void push(int folder) {
        {
            std::lock_guard lock(mutex_);
            folders_.push_back(folder);
            ++unfinished_;
        }
        ready_.notify_one();
    }
    // -1 once the walk is over.
    int pop() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !folders_.empty() || unfinished_ == 0; });
        if (folders_.empty())
            return -1;
        const int folder = folders_.back();
        folders_.pop_back();
        return folder;
    }
    std::size_t waiting() {
        std::lock_guard lock(mutex_);
        return folders_.size();
    }
    void done() {
        std::lock_guard lock(mutex_);
        if (--unfinished_ == 0)
            ready_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<int> folders_;
    long unfinished_ = 0;
};

struct Counts {
    long files = 0;
    long folders = 0;
    long long bytes = 0;
};

class BareWalk {
public:
    explicit BareWalk(dev_t device) : device_(device) {}

    void run(int top, unsigned threads) {
        queue_.push(top);
        std::vector<std::thread> workers;
        for (unsigned thread = 0; thread < threads; ++thread)
            workers.emplace_back([this] { work(); });
        for (std::thread& worker : workers)
            worker.join();
    }

    Counts counts() const { return {files_.load(), folders_.load(), bytes_.load()}; }

private:
    void work() {
        std::vector<char> buffer(kBufferSize);
        Counts counts;
        for (int folder; (folder = queue_.pop()) >= 0;) {
            list(folder, buffer, counts);
            queue_.done();
        }
        files_ += counts.files;
        folders_ += counts.folders;
        bytes_ += counts.bytes;
    }

    // Lists the folder and closes it. While many folders wait, a subfolder is listed at once,
    // below this one and with a buffer of its own, so that the descriptors held stay bounded.
    void list(int folder, std::vector<char>& buffer, Counts& counts) {
        while (true) {
            const long length = getdents64(folder, buffer.data(), buffer.size());
            if (length <= 0)
                break;
            for (long at = 0; at < length;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                    continue;
                if (entry->d_type == DT_DIR) {
                    enter(folder, name, counts);
                    continue;
                }
                struct stat status;
                if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                ++counts.files;
                if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode))
                    counts.bytes += status.st_size;
            }
        }
        close(folder);
    }

    void enter(int folder, const char* name, Counts& counts) {
        const int below = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (below < 0)
            return;
        struct stat status;
        if (fstat(below, &status) != 0 || status.st_dev != device_) {
            close(below);
            return;
        }
        ++counts.folders;
        if (queue_.waiting() < kMostWaiting) {
            queue_.push(below);
            return;
        }
        std::vector<char> own(kBufferSize);
        list(below, own, counts);
    }

    static constexpr std::size_t kBufferSize = 64 * 1024;
    static constexpr std::size_t kMostWaiting = 4096;

    dev_t device_;
    FolderQueue queue_;
    std::atomic<long> files_{0};
    std::atomic<long> folders_{0};
    std::atomic<long long> bytes_{0};
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: bare_walk DIRECTORY [--threads N|auto]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::string directoryText;
    unsigned threads = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--threads" && i + 1 < argc) {
            if (!vorlent::bench::parseThreads(argv[++i], threads))
                usage();
        } else if (directoryText.empty() && !argument.starts_with("--")) {
            directoryText = argument;
        } else {
            usage();
        }
    }
    if (directoryText.empty())
        usage();
    const std::filesystem::path directory =
        vorlent::bench::measuredDirectory(directoryText, "bare_walk");
    if (threads == 0)
        threads = vorlent::defaultWalkThreads(directory.string());

    // The queue holds a descriptor for every folder waiting, as many as the limit allows.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    const int top = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status;
    if (top < 0 || fstat(top, &status) != 0) {
        std::fprintf(stderr, "bare_walk: %s cannot be listed\n", directory.c_str());
        return 1;
    }
    BareWalk walk(status.st_dev);
    const auto start = std::chrono::steady_clock::now();
    walk.run(top, threads);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Counts counts = walk.counts();
    vorlent::bench::printFigure("files", counts.files);
    vorlent::bench::printFigure("folders", counts.folders);
    vorlent::bench::printFigure("bytes", counts.bytes);
    std::printf("seconds: %.3f\n", seconds);
    vorlent::bench::printFigure("threads", threads);
    return 0;
}
