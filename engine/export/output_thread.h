#pragma once
// Writes the pieces of an export to a descriptor on a thread of its own, so that the export's
// walk goes on formatting the next piece while the last one is being written. At most a few
// pieces wait; a write that fails ends the writing, and every later piece is refused.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/threads/thread_starter.h"

namespace vorlent {

class OutputThread {
public:
    // Writes to fd, which stays the caller's; without a thread, each piece is written at once.
    OutputThread(int fd, ThreadStarter& starter);
    // Writes what waits, then ends the thread.
    ~OutputThread();
    OutputThread(const OutputThread&) = delete;
    OutputThread& operator=(const OutputThread&) = delete;

    // Hands a piece over; false once a write failed.
    bool write(std::string_view piece);
    // Waits until every piece handed over is written; false when a write failed, with the
    // error number in error.
    bool finish(int& error);

private:
    void run();
    // 0, or the error number of the write that failed.
    int writeNow(std::string_view piece) const;

    static constexpr std::size_t kMostWaiting = 4;

    const int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> waiting_;
    std::deque<std::string> spare_;  // buffers written, kept for the next pieces
    bool writing_ = false;
    bool ending_ = false;
    int error_ = 0;
    StartedThread thread_;  // last: it starts once everything it uses is there
};

}  // namespace vorlent
