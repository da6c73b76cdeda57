/*
 * Adds one entry per call and returns at once, so code under test runs on without waiting for a
 * user. Only questions take from the answer queue; error boxes and plain messages leave it as it
 * is.
 */
#include "tests/support/toolkit/recording_message_boxes.h"

namespace vorlent::toolkit {

Answer RecordingMessageBoxes::askYesNo(QWidget* parent, const QString& caption, const QString& text,
                                       Answer defaultButton) {
    boxes_.push_back({Kind::Question, caption, text, defaultButton, parent});
    // The question is already recorded here, so boxes() shows it even when the default answers it.
    if (answers_.empty()) {
        return defaultButton;
    }
    const Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void RecordingMessageBoxes::showErrorBox(const QString& message) {
    boxes_.push_back(
        {Kind::Error, QString::fromUtf8(kApplicationTitle), message + QStringLiteral(".")});
}

void RecordingMessageBoxes::showPlainMessage(const QString& text) {
    boxes_.push_back({Kind::Plain, QString::fromUtf8(kApplicationTitle), text});
}

}  // namespace vorlent::toolkit
