// Message boxes: the settings of the question, error and plain boxes, real boxes answered
// through the keyboard, and the recording boxes that window tests use.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "tests/support/toolkit/recording_message_boxes.h"
#include "toolkit/message_boxes.h"

namespace vorlent::toolkit {
namespace {

// Checks message boxes in three ways: boxes from the make functions are inspected without being
// run, QtMessageBoxes opens real modal boxes that a simulated key answers, and
// RecordingMessageBoxes is asked what it recorded. standardButtonsOf lists a box's buttons as
// standard values, so both the set and its order can be compared. For the real boxes the order of
// calls matters: pressInNextBox has to come before the call that opens the box, because that call
// returns only after the box is answered.
QList<QMessageBox::StandardButton> standardButtonsOf(const QMessageBox& box) {
    QList<QMessageBox::StandardButton> all;
    for (QAbstractButton* button : box.buttons()) {
        all.append(box.standardButton(button));
    }
    return all;
}

TEST(MessageBoxes, TheErrorBoxIsTheApplicationsStopBox) {
    const auto box = makeErrorBox(QStringLiteral("Cannot create file /tmp/report.txt"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Hadrin's Vorlent"));
    // The text passed in has no full stop at its end; the error box adds it.
    EXPECT_EQ(box->text(), QStringLiteral("Cannot create file /tmp/report.txt."));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(standardButtonsOf(*box), QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
}

TEST(MessageBoxes, QuestionsHaveYesNoAndTheDefaultAsked) {
    QWidget owner;
    // Both presets are tried, so a box with a fixed default button would fail one of the two
    // rounds.
    for (const Answer preset : {Answer::Yes, Answer::No}) {
        const auto box = makeQuestionBox(&owner, QStringLiteral("Confirm Delete"),
                                         QStringLiteral("Do you wish to continue?"), preset);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Confirm Delete"));
        EXPECT_EQ(box->text(), QStringLiteral("Do you wish to continue?"));
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        // The list comparison depends on order: Yes has to come before No.
        EXPECT_EQ(standardButtonsOf(*box),
                  (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No}));
        EXPECT_EQ(box->defaultButton(),
                  box->button(preset == Answer::Yes ? QMessageBox::Yes : QMessageBox::No));
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(box->parentWidget(), &owner);
    }
}

TEST(MessageBoxes, PlainMessagesCarryTheApplicationsTitle) {
    const auto box = makePlainMessageBox(QStringLiteral("There was a problem."));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Hadrin's Vorlent"));
    EXPECT_EQ(box->text(), QStringLiteral("There was a problem."));
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(standardButtonsOf(*box), QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
}

// Presses a key in the modal box once it is shown.
void pressInNextBox(Qt::Key key, QString* seenTitle = nullptr) {
    // A zero timer fires once an event loop runs. The test runs none itself, so the key waits
    // until the modal box has started its own loop and is the active modal widget.
    QTimer::singleShot(0, [key, seenTitle] {
        QWidget* box = QApplication::activeModalWidget();
        // Leaves the lambda without sending a key when no modal box is open, since there is no
        // widget to receive it.
        ASSERT_NE(box, nullptr);
        // The title is read before the key is sent, because the key closes the box.
        if (seenTitle != nullptr) {
            *seenTitle = box->windowTitle();
        }
        QTest::keyClick(box, key);
    });
}

TEST(MessageBoxes, RealBoxesAnswerWithTheDefaultOnEnterAndNoOnEscape) {
    QtMessageBoxes boxes;
    QWidget owner;
    owner.show();
    struct Case {
        Answer preset;
        Qt::Key key;
        Answer expected;
    };
    // Return takes the preset answer, while Escape means No. The Escape case presets Yes, so its
    // No cannot have come from the default button.
    const Case cases[] = {
        {Answer::No, Qt::Key_Return, Answer::No},
        {Answer::Yes, Qt::Key_Return, Answer::Yes},
        {Answer::Yes, Qt::Key_Escape, Answer::No},
    };
    for (const Case& each : cases) {
        pressInNextBox(each.key);
        EXPECT_EQ(boxes.askYesNo(&owner, QStringLiteral("Drive Information Changed"),
                                 QStringLiteral("re-scan drive now?"), each.preset),
                  each.expected);
    }

    QString title;
    pressInNextBox(Qt::Key_Return, &title);
    boxes.showErrorBox(QStringLiteral("Stream write error"));
    EXPECT_EQ(title, QStringLiteral("Hadrin's Vorlent"));
    // Escape must also close a box that has nothing but an Ok button; otherwise the next call
    // would not return.
    pressInNextBox(Qt::Key_Escape, &title);
    boxes.showPlainMessage(QStringLiteral("There was a problem deleting the selected file."));
    EXPECT_EQ(title, QStringLiteral("Hadrin's Vorlent"));
}

TEST(MessageBoxes, RecordingBoxesRecordAndAnswerFromTheirQueue) {
    RecordingMessageBoxes boxes;
    QWidget owner;
    // One answer is queued for two questions. The first takes Yes although its default is No; the
    // second finds the queue empty and falls back to its default, No.
    boxes.queueAnswer(Answer::Yes);
    EXPECT_EQ(boxes.askYesNo(&owner, "Confirm Delete", "first?", Answer::No), Answer::Yes);
    EXPECT_EQ(boxes.askYesNo(nullptr, "Confirm Delete", "second?", Answer::No), Answer::No);
    boxes.showErrorBox(QStringLiteral("Disk full"));
    boxes.showPlainMessage(QStringLiteral("Gone."));

    using Kind = RecordingMessageBoxes::Kind;
    const auto& shown = boxes.boxes();
    // Two questions, one error and one plain message give entries 0 to 3 in the order of the
    // calls; the checks below index them.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].kind, Kind::Question);
    EXPECT_EQ(shown[0].parent, &owner);
    EXPECT_EQ(shown[0].text, QStringLiteral("first?"));
    EXPECT_EQ(shown[1].defaultButton, Answer::No);
    EXPECT_EQ(shown[2].kind, Kind::Error);
    EXPECT_EQ(shown[2].caption, QStringLiteral("Hadrin's Vorlent"));
    // The recorded text has the added full stop, as in the real error box, so window tests see the
    // wording a user would.
    EXPECT_EQ(shown[2].text, QStringLiteral("Disk full."));
    EXPECT_EQ(shown[3].kind, Kind::Plain);
    EXPECT_EQ(shown[3].caption, QStringLiteral("Hadrin's Vorlent"));
    boxes.forget();
    EXPECT_TRUE(boxes.boxes().empty());
}

}  // namespace
}  // namespace vorlent::toolkit
