#pragma once
// Hands control changes from any thread to the GUI thread. Background work never touches a
// control itself: it wraps each change in a function and posts it here. Changes posted by one
// thread run in the order that thread posted them, whether posted with post or postAndWait.

#include <QObject>
#include <functional>
#include <memory>

namespace vorlent::toolkit {

class GuiThread {
public:
    // Changes run on the thread of the context object (the GUI thread, where the windows
    // live). Without a context, on the thread that constructs this object.
    explicit GuiThread(QObject* context = nullptr);
    ~GuiThread();
    GuiThread(const GuiThread&) = delete;
    GuiThread& operator=(const GuiThread&) = delete;

    // Runs the change on the GUI thread and returns at once; on the GUI thread itself the
    // change runs before post returns.
    void post(std::function<void()> change) const;
    // Runs the change on the GUI thread and returns only after it ran. Called on the GUI
    // thread it runs the change directly, so it cannot wait for itself.
    void postAndWait(std::function<void()> change) const;

    // GUI thread only: runs at once the changes handed over and not yet run, in their order;
    // a thread waiting in postAndWait goes on once its change ran. Nothing else the event loop
    // holds (input, timers, other objects' events) is delivered.
    void runWaiting() const;

    bool isGuiThread() const;

private:
    // Receives the queued changes; lives on the GUI thread and dies with this object, so a
    // change still queued then is dropped rather than run on a dead receiver.
    std::unique_ptr<QObject> receiver_;
};

}  // namespace vorlent::toolkit
