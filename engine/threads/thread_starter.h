#pragma once
// How the engine starts its threads. A thread that cannot be started (the system's limit on
// processes reached, memory short) is no failure of the program: a walk goes on with the
// threads it has, down to the one that called it, with the same result; a scan run tells the
// user. Tests hand in a starter that fails when they choose.

#include <functional>
#include <system_error>
#include <thread>

namespace vorlent {

// A thread that was started, or why none was.
struct StartedThread {
    std::jthread thread;  // not joinable when none was started
    std::error_code error;

    explicit operator bool() const { return thread.joinable(); }
};

class ThreadStarter {
public:
    virtual ~ThreadStarter() = default;
    // Runs the body on a new thread; never throws for a thread that cannot be started.
    virtual StartedThread start(std::function<void()> body) = 0;
};

// Starts the system's threads. It holds nothing, so one serves every caller.
ThreadStarter& systemThreads();

}  // namespace vorlent
