#pragma once
// The save-options dialog: which sections of the report to write. It is created hidden when
// the program starts and lives until the program ends; "Save information" in the main window
// shows it.

#include <QDialog>

namespace vorlent {

class Tsaveform : public QDialog {
    Q_OBJECT

public:
    explicit Tsaveform(QWidget* parent = nullptr);
};

}  // namespace vorlent
