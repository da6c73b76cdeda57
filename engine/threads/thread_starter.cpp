#include "engine/threads/thread_starter.h"

#include <utility>

namespace vorlent {

namespace {

class SystemThreadStarter final : public ThreadStarter {
public:
    StartedThread start(std::function<void()> body) override {
        try {
            return {std::jthread(std::move(body)), {}};
        } catch (const std::system_error& error) {
            return {std::jthread(), error.code()};
        }
    }
};

}  // namespace

ThreadStarter& systemThreads() {
    static SystemThreadStarter starter;
    return starter;
}

}  // namespace vorlent
