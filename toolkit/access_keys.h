#pragma once
// A button's access key (Alt and the underlined letter) presses the button the way Qt's
// keyboard click does: the button shows itself pressed for a tenth of a second and acts only
// then, so that a key pressed meanwhile (Enter on the dialog's default button) meets the
// controls as they were before. A check box ticked by its access key ticks at once instead.

class QAbstractButton;

namespace vorlent::toolkit {

// From now on the button's access key clicks it at once (focus on it, as Qt does).
void clickAtOnceOnAccessKey(QAbstractButton& button);

}  // namespace vorlent::toolkit
