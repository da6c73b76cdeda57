#include "duplicates/dup_file_info.h"

namespace vorlent {

TDupFileInfo::TDupFileInfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("DupFileInfo"));
    setWindowTitle(QStringLiteral("Duplicate Files"));
    setFixedSize(497, 240);
}

}  // namespace vorlent
