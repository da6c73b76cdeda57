/*
 * Builds the start dialog and turns the user's answer into a call of one of the two functions it
 * was given. The constructor stores those functions, lays the controls out at fixed pixel places
 * and then centres the finished box. Begin passes the dialog's corner and the chosen drive letter
 * to openMainWindow_, and begun_ lets that happen once. Cancel, Escape and a close request meet in
 * Button2Click, which calls exit_.
 */
#include "ui/opener.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "toolkit/drive_box.h"
#include "toolkit/pictures.h"
#include "ui/bevel.h"
#include "ui/form_look.h"
#include "ui/window_placement.h"

namespace vorlent {

namespace {

constexpr int kClientWidth = 191;
constexpr int kClientHeight = 159;
// "MS Sans Serif" at 14 points.
constexpr int kTitlePixels = 19;

// The parent owns the label. The font is set before adjustSize, which measures the text in that
// font; no layout would correct the size later.
QLabel* titleLabel(QWidget* parent, const char* name, const QColor& colour, QPoint place) {
    auto* label = new QLabel(QStringLiteral("Vorlent"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(sansFont(kTitlePixels, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(place);
    label->adjustSize();
    return label;
}

}  // namespace

TOpener::TOpener(const DriveTable& drives, const std::string& currentDirectory,
                 OpenMainWindow openMainWindow, ExitRequest exit)
    : QDialog(nullptr, Qt::Window | Qt::FramelessWindowHint),
      openMainWindow_(std::move(openMainWindow)),
      exit_(std::move(exit)) {
    setObjectName(QStringLiteral("Opener"));
    // The task bar shows the program's title for the start dialog.
    setWindowTitle(QGuiApplication::applicationDisplayName());
    buildLayout(drives, currentDirectory);
    // Centring needs the final size, so it follows buildLayout, which fixes it at 191 by 159.
    move(centredPlacement(screen()->availableGeometry(), size()));
}

void TOpener::buildLayout(const DriveTable& drives, const std::string& currentDirectory) {
    setFixedSize(kClientWidth, kClientHeight);
    setFont(formFont());

    Panel1 = new BevelPanel(this, BevelKind::Raised, BevelKind::Lowered, 2);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, kClientWidth, kClientHeight);

    Panel2 = new BevelPanel(Panel1, BevelKind::Lowered, BevelKind::Lowered);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // Inset by 4 pixels on the left, top and right: 191 - 2 * 4 = 183.
    Panel2->setGeometry(4, 4, 183, 41);
    QPalette silver = Panel2->palette();
    silver.setColor(QPalette::Window, kSilver);
    Panel2->setPalette(silver);
    Panel2->setAutoFillBackground(true);

    Image1 = new QLabel(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(toolkit::programIcon().pixmap(32, 32));
    Image1->move(2, 4);
    Image1->adjustSize();

    // A two-tone title: the maroon text lies one pixel up and to the left of the red one,
    // so every stroke shows a red edge below and to its right.
    Label1 = titleLabel(Panel2, "Label1", Qt::red, {34, 8});
    Label3 = titleLabel(Panel2, "Label3", kMaroon, {33, 7});
    Label3->raise();

    Label2 = new QLabel(QStringLiteral("Scan drive:"), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(24, 57);
    Label2->adjustSize();

    drivestart = new toolkit::DriveBox(drives, currentDirectory, Panel1);
    drivestart->setObjectName(QStringLiteral("drivestart"));
    drivestart->setGeometry(24, 74, 145, drivestart->sizeHint().height());

    Button1 = new QPushButton(QStringLiteral("Begin"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(14, 117, 75, 25);
    // An Enter that the focused control leaves unused presses this button, unless Cancel has the
    // focus.
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(99, 117, 75, 25);

    connect(Button1, &QPushButton::clicked, this, &TOpener::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TOpener::Button2Click);

    setTabOrder(drivestart, Button1);
    setTabOrder(Button1, Button2);
    drivestart->setFocus();
}

void TOpener::Button1Click() {
    // A second press (a repeated Enter) would open a second main window.
    if (begun_)
        return;
    begun_ = true;
    const char letter = drivestart->letter();
    // Hiding sends no close event, so exit_ is not called on this path, and pos() still gives the
    // corner where the box stood.
    hide();
    openMainWindow_(pos(), letter);
}

void TOpener::Button2Click() {
    exit_(0);
}

// QDialog calls this on Escape. The base version, which would hide the dialog, is not called.
void TOpener::reject() {
    Button2Click();
}

void TOpener::closeEvent(QCloseEvent* event) {
    // QDialog's own closeEvent would call reject() and so request the exit a second time; the
    // event is accepted here instead.
    Button2Click();
    event->accept();
}

}  // namespace vorlent
