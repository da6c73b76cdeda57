// Handing control changes to the GUI thread: per-thread order, postAndWait returning after
// its change ran, direct runs on the GUI thread itself, the waiting changes run on request,
// and changes dropped with the receiver.

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "toolkit/gui_thread.h"

namespace vorlent::toolkit {
namespace {

// Runs the GUI thread's event loop until the condition holds.
template <typename Condition>
void processEventsUntil(Condition done) {
    while (!done()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

TEST(GuiThread, KeepsEachThreadsOrderAndWaitsWhereAsked) {
    GuiThread gui(QApplication::instance());
    constexpr int kThreads = 4;
    constexpr int kChanges = 2000;
    // Touched on the GUI thread only, as controls are.
    std::vector<std::pair<int, int>> applied;
    std::vector<std::thread::id> ranOn;
    std::atomic<int> waitsBroken{0};
    std::atomic<int> finished{0};

    std::vector<std::thread> workers;
    for (int worker = 0; worker < kThreads; ++worker) {
        workers.emplace_back([&, worker] {
            for (int change = 0; change < kChanges; ++change) {
                auto record = [&, worker, change] {
                    applied.emplace_back(worker, change);
                    ranOn.push_back(std::this_thread::get_id());
                };
                if (change % 50 == 49) {
                    std::atomic<bool> ran{false};
                    gui.postAndWait([&] {
                        record();
                        ran = true;
                    });
                    if (!ran) {
                        ++waitsBroken;
                    }
                } else {
                    gui.post(record);
                }
            }
            ++finished;
        });
    }
    processEventsUntil([&] { return finished == kThreads; });
    for (std::thread& worker : workers) {
        worker.join();
    }
    QApplication::processEvents();

    ASSERT_EQ(applied.size(), std::size_t{kThreads * kChanges});
    EXPECT_EQ(waitsBroken, 0);
    std::vector<int> next(kThreads, 0);
    for (const auto& [worker, change] : applied) {
        ASSERT_EQ(change, next[static_cast<std::size_t>(worker)]) << "thread " << worker;
        ++next[static_cast<std::size_t>(worker)];
    }
    for (const std::thread::id& thread : ranOn) {
        ASSERT_EQ(thread, std::this_thread::get_id());
    }
}

TEST(GuiThread, RunsAtOnceWhenCalledOnTheGuiThread) {
    GuiThread gui;
    EXPECT_TRUE(gui.isGuiThread());
    std::vector<int> order;
    gui.post([&] { order.push_back(1); });
    order.push_back(2);
    gui.postAndWait([&] {
        // Nested hand-over from inside a change must not wait for itself either.
        gui.postAndWait([&] { order.push_back(3); });
    });
    order.push_back(4);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(GuiThread, KnowsTheGuiThreadFromABackgroundThread) {
    GuiThread gui(QApplication::instance());
    bool onGuiThread = true;
    std::thread([&] { onGuiThread = gui.isGuiThread(); }).join();
    EXPECT_FALSE(onGuiThread);
}

TEST(GuiThread, RunsTheWaitingChangesWhenAskedAndNothingElse) {
    GuiThread gui(QApplication::instance());
    QObject other;
    bool otherRan = false;
    QMetaObject::invokeMethod(
        &other, [&] { otherRan = true; }, Qt::QueuedConnection);
    std::vector<int> order;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        gui.post([&] { order.push_back(1); });
        gui.postAndWait([&] { order.push_back(2); });
        finished = true;
    });
    // The GUI thread runs no event loop: the worker goes on only through runWaiting.
    while (!finished) {
        gui.runWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(otherRan);
    QApplication::processEvents();
    EXPECT_TRUE(otherRan);
}

TEST(GuiThread, DropsChangesStillQueuedWhenItGoes) {
    bool ran = false;
    {
        GuiThread gui;
        std::thread([&] { gui.post([&] { ran = true; }); }).join();
    }
    QApplication::processEvents();
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace vorlent::toolkit
