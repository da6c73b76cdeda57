#pragma once
// Disabling a control that holds the keyboard focus makes Qt hand the focus to the next control
// in tab order, which may be a button that the next Space or Enter presses. Here the focus
// waits on the window itself instead, where no key does anything by accident, and goes back to
// the control when it is enabled again, unless the user has put the focus elsewhere meanwhile.

class QWidget;

namespace vorlent::toolkit {

// Enables or disables the control. Disabling it while it or a control inside it has the focus
// moves the focus to its window; enabling it again puts the focus back where it was, if the
// focus is still on the window.
void setEnabledKeepingFocus(QWidget& control, bool enabled);

}  // namespace vorlent::toolkit
