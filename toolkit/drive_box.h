#pragma once
// The drive selection box: one entry per lettered volume ("c:  /" and the volume label where
// known), an icon by kind of drive, the selected drive as a lower-case letter. An entry too
// long for the closed box is shown cut short with "...", its whole text as the box's tooltip;
// the drop-down list is as wide as its longest entry needs (Qt's own rule).

#include <QComboBox>
#include <string>

#include "engine/fs/drive_table.h"

namespace vorlent::toolkit {

class DriveBox : public QComboBox {
    Q_OBJECT

public:
    // Starts on the drive of the process's current directory.
    explicit DriveBox(const DriveTable& drives, QWidget* parent = nullptr);
    // Starts on the drive of that directory; on c when no lettered volume holds it (or, when
    // the table has no c either, on its first letter).
    DriveBox(const DriveTable& drives, const std::string& currentDirectory,
             QWidget* parent = nullptr);

    // The selected drive, lower case; 'c' when the box is empty.
    char letter() const;
    // Selects the drive of that letter (either case). Emits driveChanged when the selection
    // really changes. False, and no change, when the box has no such drive.
    bool setLetter(char letter);

    // The selected entry as the closed box shows it: whole, or cut short with "...".
    QString shownText() const;

    // The text of a drive's entry: "c:  /", then two blanks and the label when there is one.
    static QString entryText(const Drive& drive);

signals:
    // The selected drive changed, by the user or by setLetter; never for choosing the drive
    // already selected.
    void driveChanged(char letter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The room the closed box has for the entry's text.
    int textRoom() const;
    void updateToolTip();
    void fill(const DriveTable& drives);
    int entryOf(char letter) const;
    void onIndexChanged(int index);

    char shownLetter_ = 'c';
};

// The process's current directory as a native path; empty when it cannot be read.
std::string currentDirectory();

}  // namespace vorlent::toolkit
