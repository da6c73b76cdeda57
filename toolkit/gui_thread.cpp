#include "toolkit/gui_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>
#include <utility>

namespace vorlent::toolkit {

GuiThread::GuiThread(QObject* context) : receiver_(std::make_unique<QObject>()) {
    if (context != nullptr && context->thread() != receiver_->thread()) {
        receiver_->moveToThread(context->thread());
    }
}

GuiThread::~GuiThread() = default;

bool GuiThread::isGuiThread() const {
    return QThread::currentThread() == receiver_->thread();
}

// Queued calls to one receiver are delivered in the order they were posted, both the plain
// and the blocking ones, which keeps each posting thread's order.
void GuiThread::post(std::function<void()> change) const {
    if (isGuiThread()) {
        change();
        return;
    }
    QMetaObject::invokeMethod(receiver_.get(), std::move(change), Qt::QueuedConnection);
}

void GuiThread::postAndWait(std::function<void()> change) const {
    if (isGuiThread()) {
        change();
        return;
    }
    QMetaObject::invokeMethod(receiver_.get(), std::move(change), Qt::BlockingQueuedConnection);
}

void GuiThread::runWaiting() const {
    // The changes are queued calls to the receiver; only its own queued calls are delivered.
    QCoreApplication::sendPostedEvents(receiver_.get(), QEvent::MetaCall);
}

}  // namespace vorlent::toolkit
