#include "engine/export/output_thread.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vorlent {

OutputThread::OutputThread(int fd, ThreadStarter& starter)
    : fd_(fd), thread_(starter.start([this] { run(); })) {}

OutputThread::~OutputThread() {
    int error = 0;
    finish(error);
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_)
        thread_.thread.join();
}

int OutputThread::writeNow(std::string_view piece) const {
    while (!piece.empty()) {
        const ssize_t written = ::write(fd_, piece.data(), piece.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        piece.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

bool OutputThread::write(std::string_view piece) {
    if (!thread_) {
        std::lock_guard lock(mutex_);
        if (error_ == 0)
            error_ = writeNow(piece);
        return error_ == 0;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.size() < kMostWaiting || error_ != 0; });
    if (error_ != 0)
        return false;
    std::string buffer;
    if (!spare_.empty()) {
        buffer = std::move(spare_.front());
        spare_.pop_front();
    }
    buffer.assign(piece);
    waiting_.push_back(std::move(buffer));
    changed_.notify_all();
    return true;
}

bool OutputThread::finish(int& error) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return (waiting_.empty() && !writing_) || error_ != 0; });
    error = error_;
    return error_ == 0;
}

void OutputThread::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
        if (waiting_.empty())
            return;
        std::string piece = std::move(waiting_.front());
        waiting_.pop_front();
        writing_ = true;
        lock.unlock();
        const int failed = writeNow(piece);
        lock.lock();
        writing_ = false;
        if (failed != 0) {
            error_ = failed;
            waiting_.clear();
        } else if (spare_.size() < kMostWaiting) {
            spare_.push_back(std::move(piece));
        }
        changed_.notify_all();
    }
}

}  // namespace vorlent
