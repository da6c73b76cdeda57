/*
 * Lists the drives of a table in a combo box and reports a selection by letter instead of by row.
 * Each entry carries its lower-case letter as item data, which entryOf searches and letter reads
 * back. A change by the user or by setLetter arrives through currentIndexChanged, and
 * onIndexChanged compares it with shownLetter_ before it emits driveChanged. Painting and tooltip
 * both rely on shownText, so they agree on whether the text is cut.
 */
#include "toolkit/drive_box.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <filesystem>
#include <system_error>

#include "engine/text.h"
#include "toolkit/pictures.h"
#include "toolkit/text.h"

namespace vorlent::toolkit {

std::string currentDirectory() {
    std::error_code failure;
    const std::filesystem::path here = std::filesystem::current_path(failure);
    // The constructor takes an empty path as "unknown" and starts on c.
    return failure ? std::string() : here.native();
}

DriveBox::DriveBox(const DriveTable& drives, QWidget* parent)
    : DriveBox(drives, currentDirectory(), parent) {}

DriveBox::DriveBox(const DriveTable& drives, const std::string& currentDirectory, QWidget* parent)
    : QComboBox(parent) {
    setEditable(false);
    fill(drives);
    char start = 'c';
    if (!currentDirectory.empty()) {
        start = drives.driveOf(currentDirectory).value_or('c');
    }
    int entry = entryOf(start);
    // entryOf gives -1 for a missing letter. An empty box keeps -1, and letter then answers 'c'.
    if (entry < 0 && count() > 0) {
        entry = 0;
    }
    setCurrentIndex(entry);
    // The letter is recorded and the signals are connected only after the first selection, so
    // construction emits no driveChanged; the tooltip therefore needs its own call below.
    shownLetter_ = letter();
    connect(this, &QComboBox::currentIndexChanged, this, &DriveBox::onIndexChanged);
    connect(this, &QComboBox::currentIndexChanged, this, &DriveBox::updateToolTip);
    updateToolTip();
}

int DriveBox::textRoom() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The style draws the text beside the icon, one pixel in from either side.
    const int icon = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
    // A field 100 pixels wide with a 16-pixel icon leaves 100 - 20 - 2 = 78 for the text.
    return field.width() - icon - 2;
}

QString DriveBox::shownText() const {
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, textRoom());
}

void DriveBox::updateToolTip() {
    setToolTip(shownText() == currentText() ? QString() : currentText());
}

void DriveBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The label is drawn from the option, so the cut text replaces the full one here while the
    // entry itself stays whole.
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void DriveBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    // A new width can change whether the text fits.
    updateToolTip();
}

QString DriveBox::entryText(const Drive& drive) {
    QString text = QString(QChar(lowerAscii(drive.letter))) + QStringLiteral(":  ") +
                   displayText(drive.mountPoint);
    if (!drive.label.empty()) {
        text += QStringLiteral("  ") + displayText(drive.label);
    }
    return text;
}

void DriveBox::fill(const DriveTable& drives) {
    for (const auto& [letter, drive] : drives.drives()) {
        // The letter is stored as an int, and entryOf must search with the same type to match it.
        addItem(driveIcon(drive.kind), entryText(drive), QVariant(int(lowerAscii(letter))));
    }
}

int DriveBox::entryOf(char letter) const {
    return findData(QVariant(int(lowerAscii(letter))));
}

char DriveBox::letter() const {
    const QVariant data = currentData();
    return data.isValid() ? static_cast<char>(data.toInt()) : 'c';
}

bool DriveBox::setLetter(char letter) {
    const int entry = entryOf(letter);
    if (entry < 0) {
        return false;
    }
    setCurrentIndex(entry);
    return true;
}

void DriveBox::onIndexChanged(int) {
    const char now = letter();
    if (now == shownLetter_) {
        return;
    }
    // Stored before the signal, so that a handler calling setLetter is compared with the new
    // letter.
    shownLetter_ = now;
    emit driveChanged(now);
}

}  // namespace vorlent::toolkit
