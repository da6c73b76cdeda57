#pragma once
// Message boxes for tests: each box is recorded instead of shown, and questions take their
// answers from a queue (the default button when the queue is empty).

#include <QString>
#include <deque>
#include <vector>

#include "toolkit/message_boxes.h"

namespace vorlent::toolkit {

class RecordingMessageBoxes : public MessageBoxes {
public:
    enum class Kind { Question, Error, Plain };

    struct Box {
        Kind kind;
        QString caption;
        QString text;  // as the box would show it (the error box's "." included)
        Answer defaultButton = Answer::No;  // questions only
        QWidget* parent = nullptr;          // questions only
    };

    Answer askYesNo(QWidget* parent, const QString& caption, const QString& text,
                    Answer defaultButton) override;
    void showErrorBox(const QString& message) override;
    void showPlainMessage(const QString& text) override;

    // Answers for the coming questions, in order.
    void queueAnswer(Answer answer) { answers_.push_back(answer); }

    const std::vector<Box>& boxes() const { return boxes_; }
    void forget() { boxes_.clear(); }

private:
    std::vector<Box> boxes_;
    std::deque<Answer> answers_;
};

}  // namespace vorlent::toolkit
