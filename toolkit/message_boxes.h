#pragma once
// Message boxes of the program: questions with an explicit default button, the application's
// error box and plain messages. Windows get a MessageBoxes service handed in, so that tests
// can answer and record the boxes without a user.

#include <QMessageBox>
#include <QString>
#include <memory>

class QWidget;

namespace vorlent::toolkit {

enum class Answer { Yes, No };

inline constexpr char kApplicationTitle[] = "Hadrin's Vorlent";

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // A Yes/No question with the question-mark icon, modal to all windows of the program.
    virtual Answer askYesNo(QWidget* parent, const QString& caption, const QString& text,
                            Answer defaultButton) = 0;
    // The application's error box: "Hadrin's Vorlent", stop icon, OK, the message and ".".
    virtual void showErrorBox(const QString& message) = 0;
    // A plain message with the application's title and an OK button.
    virtual void showPlainMessage(const QString& text) = 0;
};

// Shows real boxes and waits for the user.
class QtMessageBoxes : public MessageBoxes {
public:
    Answer askYesNo(QWidget* parent, const QString& caption, const QString& text,
                    Answer defaultButton) override;
    void showErrorBox(const QString& message) override;
    void showPlainMessage(const QString& text) override;
};

// The boxes themselves, built but not shown, so that their settings can be checked.
std::unique_ptr<QMessageBox> makeQuestionBox(QWidget* parent, const QString& caption,
                                             const QString& text, Answer defaultButton);
std::unique_ptr<QMessageBox> makeErrorBox(const QString& message);
std::unique_ptr<QMessageBox> makePlainMessageBox(const QString& text);

}  // namespace vorlent::toolkit
