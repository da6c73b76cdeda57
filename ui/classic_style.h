#pragma once
// The look the windows were designed in, over Qt's Fusion style: group boxes whose frame runs
// through the middle of the caption, and page controls whose pages keep four pixels clear of
// the control's sides and bottom, so that every page has its designed size, with tabs as
// narrow as the classic ones, so that the main window's four page tabs fit side by side, and as
// high as the classic ones whatever the face, so that the pages keep their designed height.

#include <QProxyStyle>

namespace vorlent {

class ClassicStyle : public QProxyStyle {
public:
    ClassicStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
};

}  // namespace vorlent
