#include "toolkit/access_keys.h"

#include <QAbstractButton>
#include <QShortcutEvent>

namespace vorlent::toolkit {

namespace {

// Takes the button's access key before the button's own animated click; a child of the button.
class AtOnceClick final : public QObject {
public:
    explicit AtOnceClick(QAbstractButton& button) : QObject(&button), button_(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &button_ || event->type() != QEvent::Shortcut)
            return false;
        // Two controls with one access key take turns at the focus, as Qt has them do.
        if (static_cast<QShortcutEvent*>(event)->isAmbiguous() || !button_.isEnabled())
            return false;
        button_.setFocus(Qt::ShortcutFocusReason);
        button_.click();
        return true;
    }

private:
    QAbstractButton& button_;
};

}  // namespace

void clickAtOnceOnAccessKey(QAbstractButton& button) {
    button.installEventFilter(new AtOnceClick(button));
}

}  // namespace vorlent::toolkit
