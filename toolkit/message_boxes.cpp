/*
 * Builds modal message boxes and, in QtMessageBoxes, runs them until the user answers. The make
 * functions share one helper for icon, texts and modality, then add their own buttons and hand the
 * finished box to the caller, who owns it. The service methods run such a box in a nested event
 * loop and let it go once the answer is read.
 */
#include "toolkit/message_boxes.h"

#include <QPushButton>

namespace vorlent::toolkit {

namespace {

std::unique_ptr<QMessageBox> makeBox(QWidget* parent, QMessageBox::Icon icon,
                                     const QString& caption, const QString& text) {
    // Starts without buttons; each caller adds its own and picks the default among them.
    auto box = std::make_unique<QMessageBox>(icon, caption, text, QMessageBox::NoButton, parent);
    // Modal to every window of the program, whichever window asked.
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

}  // namespace

std::unique_ptr<QMessageBox> makeQuestionBox(QWidget* parent, const QString& caption,
                                             const QString& text, Answer defaultButton) {
    auto box = makeBox(parent, QMessageBox::Question, caption, text);
    QPushButton* yes = box->addButton(QMessageBox::Yes);
    QPushButton* no = box->addButton(QMessageBox::No);
    box->setDefaultButton(defaultButton == Answer::Yes ? yes : no);
    // Escape (and a close request) answers No, never the default by accident.
    box->setEscapeButton(no);
    return box;
}

std::unique_ptr<QMessageBox> makeErrorBox(const QString& message) {
    // The full stop is added here, so callers pass the message without one: "Disk full" is shown
    // as "Disk full.".
    auto box = makeBox(nullptr, QMessageBox::Critical, QString::fromUtf8(kApplicationTitle),
                       message + QStringLiteral("."));
    box->setDefaultButton(box->addButton(QMessageBox::Ok));
    return box;
}

std::unique_ptr<QMessageBox> makePlainMessageBox(const QString& text) {
    auto box = makeBox(nullptr, QMessageBox::NoIcon, QString::fromUtf8(kApplicationTitle), text);
    box->setDefaultButton(box->addButton(QMessageBox::Ok));
    return box;
}

Answer QtMessageBoxes::askYesNo(QWidget* parent, const QString& caption, const QString& text,
                                Answer defaultButton) {
    auto box = makeQuestionBox(parent, caption, text, defaultButton);
    box->exec();
    // The box must still exist here, as the clicked button belongs to it. Whatever is not the Yes
    // button counts as No, including Escape.
    return box->clickedButton() == box->button(QMessageBox::Yes) ? Answer::Yes : Answer::No;
}

void QtMessageBoxes::showErrorBox(const QString& message) {
    // The temporary box lives until the end of the statement, which is after exec returns.
    makeErrorBox(message)->exec();
}

void QtMessageBoxes::showPlainMessage(const QString& text) {
    makePlainMessageBox(text)->exec();
}

}  // namespace vorlent::toolkit
