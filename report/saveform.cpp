#include "report/saveform.h"

namespace vorlent {

Tsaveform::Tsaveform(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("saveform"));
    setWindowTitle(QStringLiteral("Vorlent"));
    setFixedSize(197, 86);
    move(256, 198);
}

}  // namespace vorlent
