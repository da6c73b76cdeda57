#pragma once
// The start dialog: a small borderless box in the middle of the screen in which the user picks
// the drive to analyse. "Begin" hides it for good, opens the main window and starts the first
// scan; "Cancel" ends the program.

#include <QDialog>
#include <functional>

#include "ui/window_services.h"

class QLabel;
class QPushButton;

namespace vorlent {

namespace toolkit {
class DriveBox;
}

class BevelPanel;

class TOpener : public QDialog {
    Q_OBJECT

public:
    // Opens the main window, placed from the start dialog's top left corner, and starts its
    // first scan of that drive.
    using OpenMainWindow = std::function<void(QPoint openerTopLeft, char letter)>;

    TOpener(const DriveTable& drives, const std::string& currentDirectory,
            OpenMainWindow openMainWindow, ExitRequest exit);

    void Button1Click();
    void Button2Click();

    BevelPanel* Panel1;
    BevelPanel* Panel2;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label3;
    QLabel* Label2;
    toolkit::DriveBox* drivestart;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    // Escape and the window manager's close request act as "Cancel".
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout(const DriveTable& drives, const std::string& currentDirectory);

    OpenMainWindow openMainWindow_;
    ExitRequest exit_;
    bool begun_ = false;
};

}  // namespace vorlent
