#pragma once
// The duplicate files dialog: every file on the scanned drive that bears one name, and the
// deletion of the copies the user selects. It is created hidden when the program starts and
// lives until the program ends; the Duplicates page opens it.

#include <QDialog>

namespace vorlent {

class TDupFileInfo : public QDialog {
    Q_OBJECT

public:
    explicit TDupFileInfo(QWidget* parent = nullptr);
};

}  // namespace vorlent
