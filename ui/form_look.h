#pragma once
// The faces and colours the windows are drawn in. The classic sans-serif and serif faces of the
// desktop the windows were designed on are met by metric look-alikes; sizes are in pixels so that a
// control's text fits its designed size whatever the screen's dots per inch.

#include <QFont>
#include <QStringList>

namespace vorlent {

inline QFont sansFont(int pixelSize, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

inline QFont serifFont(int pixelSize, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The windows' own font: 8 points of the classic sans-serif face, 11 pixels high.
inline QFont formFont() {
    return sansFont(11);
}

inline const QColor kMaroon{128, 0, 0};
inline const QColor kNavy{0, 0, 128};
inline const QColor kSilver{192, 192, 192};

}  // namespace vorlent
