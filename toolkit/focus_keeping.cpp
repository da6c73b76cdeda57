/*
 * Parks the keyboard focus on the window while a control is disabled and hands it back on
 * enabling. The widget that had the focus is remembered in a ParkedFocus child of the control, so
 * the two calls need no other shared state.
 */
#include "toolkit/focus_keeping.h"

#include <QPointer>
#include <QWidget>

namespace vorlent::toolkit {

namespace {

// Where the focus was when its control was disabled; a child of that control, so it goes with
// the control.
class ParkedFocus final : public QObject {
public:
    ParkedFocus(QWidget& control, QWidget& owner) : QObject(&control), owner_(&owner) {}
    QWidget* owner() const { return owner_; }

private:
    QPointer<QWidget> owner_;  // null once that control has gone
};

ParkedFocus* parkedFocusOf(QWidget& control) {
    for (QObject* child : control.children()) {
        if (auto* parked = dynamic_cast<ParkedFocus*>(child))
            return parked;
    }
    return nullptr;
}

}  // namespace

void setEnabledKeepingFocus(QWidget& control, bool enabled) {
    QWidget* window = control.window();
    if (!enabled) {
        QWidget* focused = window->focusWidget();
        const bool holdsFocus =
            focused != nullptr && (focused == &control || control.isAncestorOf(focused));
        // A control already disabled keeps its earlier record, and a control that is itself the
        // window has nowhere else to park the focus.
        if (control.isEnabled() && holdsFocus && window != &control) {
            delete parkedFocusOf(control);
            new ParkedFocus(control, *focused);
            // This must come before setEnabled(false), which would otherwise make Qt pass the
            // focus on along the tab order.
            window->setFocus(Qt::OtherFocusReason);
        }
        control.setEnabled(false);
        return;
    }
    control.setEnabled(true);
    ParkedFocus* parked = parkedFocusOf(control);
    if (parked == nullptr)
        return;
    QWidget* owner = parked->owner();
    // The record is used up even if the focus stays elsewhere, so a later enabling cannot act on
    // an old one.
    delete parked;
    const QWidget* focused = window->focusWidget();
    // The remembered widget may have been destroyed, or may still be disabled in its own right.
    if (owner != nullptr && (focused == nullptr || focused == window) && owner->isEnabled())
        owner->setFocus(Qt::OtherFocusReason);
}

}  // namespace vorlent::toolkit
