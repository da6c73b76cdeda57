#include "session/scan/unknown_figures_view.h"

namespace vorlent {

void UnknownFiguresView::setCaption(Caption label, const std::string& text) {
    switch (label) {
        case Caption::sizelabel:
        case Caption::availablelabel:
        case Caption::availablelabel2:
        case Caption::folderslacklabel:
        case Caption::FileSlackLabel:
            if (!driveFiguresKnown(model_.drive)) {
                view_.setCaption(label, kNotKnownText);
                return;
            }
            break;
        default:
            break;
    }
    view_.setCaption(label, text);
}

}  // namespace vorlent
