#pragma once
// Runs a piece of a test in a child process whose user may have only a few processes and
// threads at once, so that starting threads fails there as it does for a user who reached the
// system's limit. The superuser's limits do not bind it, so the child becomes the user nobody
// first; an ordinary user keeps its own user, which then may start no thread at all (its other
// processes count against the limit too).

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace vorlent::threadlimit {

// The uid and gid of the user nobody on Linux systems.
inline constexpr uid_t kNobody = 65534;

// What the body returned in the child, with the limit of processes and threads of the child's
// user set to that many; none when such a child cannot be arranged here. The body must not use
// the test framework's checks, which the parent would never see.
inline std::optional<std::string> runUnderThreadLimit(rlim_t limit,
                                                      const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(pipeEnds[0]);
        const rlimit few{geteuid() == 0 ? limit : 1, geteuid() == 0 ? limit : 1};
        bool arranged = setrlimit(RLIMIT_NPROC, &few) == 0;
        if (arranged && geteuid() == 0) {
            arranged = setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 &&
                       geteuid() == kNobody;
        }
        // Whatever happens, the child goes no further than the body: the test framework's
        // copy in it must not carry on with the parent's tests.
        std::string result;
        try {
            result = arranged ? body() : std::string();
        } catch (const std::exception& error) {
            result = std::string("an exception left the body: ") + error.what();
        } catch (...) {
            result = "an exception left the body";
        }
        const char status = arranged ? 'R' : 'N';
        bool written = write(pipeEnds[1], &status, 1) == 1;
        for (std::size_t at = 0; written && at < result.size();) {
            const ssize_t count = write(pipeEnds[1], result.data() + at, result.size() - at);
            written = count > 0;
            at += written ? static_cast<std::size_t>(count) : 0;
        }
        close(pipeEnds[1]);
        // No exit handlers: the parent's objects copied into the child are not the child's.
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    ssize_t count;
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(count));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty()) {
        return "the child process ended abnormally (status " + std::to_string(status) + ")" +
               output;
    }
    if (output.front() == 'N')
        return std::nullopt;
    return output.substr(1);
}

}  // namespace vorlent::threadlimit
