#pragma once
// Checks run in a child process, where limits can be lowered for good (descriptors, threads)
// without touching the tests that follow, and the descriptors a process holds.

#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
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

// Runs the body in a child process, as the ordinary user nobody where this process is root
// (as itself otherwise), and hands back the text the body gave, through a pipe. Nothing when
// the child could not become nobody or its text did not come whole.
inline std::optional<std::string> textFromChildAsNobody(const std::function<std::string()>& body) {
    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(77);
        const std::string text = body();
        const ssize_t written = ::write(channel[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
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
