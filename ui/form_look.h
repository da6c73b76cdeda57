#pragma once
// The faces and colours the windows are drawn in. The classic sans-serif and serif faces of the
// desktop the windows were designed on are met by look-alikes; sizes are in pixels so that a
// control's text fits its designed size whatever the screen's dots per inch.

#include <QFont>
#include <QStringList>

namespace vorlent {

inline constexpr int kFormFontPixels = 10;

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

// The windows' own font, for 8 points of the classic sans-serif face (11 pixels high). That
// face is narrower than its look-alikes at the same size: Liberation Sans at 11 pixels runs
// 5 to 8% wider, so that "Elapsed time:" reaches its value. At 10 pixels every caption fits the
// width it was designed with, and the face keeps its shape, only a little smaller; where
// Liberation Sans is missing, DejaVu Sans Condensed at 10 pixels fits as well.
inline QFont formFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kFormFontPixels);
    return font;
}

inline const QColor kMaroon{128, 0, 0};
inline const QColor kNavy{0, 0, 128};
inline const QColor kSilver{192, 192, 192};

}  // namespace vorlent
