#pragma once
// Checks run in a child process, where limits can be lowered for good (descriptors, threads)
// without touching the tests that follow, and the descriptors a process holds.

#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace vorlent::testsupport {

// The check's exit status, run in a child process; 128 + the signal when a signal ended it.
inline int inChild(const std::function<int()>& check) {
    const pid_t child = fork();
    if (child == 0)
        _exit(check());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The same with the child's descriptor limit lowered to that many first; 77 when it cannot be.
inline int inChildWithDescriptorLimit(rlim_t limit, const std::function<int()>& check) {
    return inChild([&] {
        const rlimit few{limit, limit};
        return setrlimit(RLIMIT_NOFILE, &few) == 0 ? check() : 77;
    });
}

// The descriptors the process has open, by number (the one that lists them not included).
inline std::vector<int> openDescriptors() {
    std::vector<int> numbers;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return numbers;
    const int own = dirfd(folder);
    while (dirent* entry = readdir(folder)) {
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own)
            numbers.push_back(std::atoi(entry->d_name));
    }
    closedir(folder);
    return numbers;
}

inline int openDescriptorCount() {
    return static_cast<int>(openDescriptors().size());
}

}  // namespace vorlent::testsupport
