/*
 * Paints bevels from one-pixel lines in the palette's Light and Dark colours. BevelPanel nests two
 * frames: drawBevel returns the rectangle left inside the outer one, and the inner one is drawn
 * there. BevelLine needs no frame and paints two adjacent lines along one edge of the widget.
 */
#include "ui/bevel.h"

#include <QPainter>

namespace vorlent {

namespace {

int widthOf(BevelKind kind, int bevelWidth) {
    return kind == BevelKind::None ? 0 : bevelWidth;
}

// Draws one bevel of that width just inside the rectangle and returns what lies within it.
QRect drawBevel(QPainter& painter, QRect rect, BevelKind kind, int width, const QPalette& palette) {
    if (kind == BevelKind::None)
        return rect;
    const QColor light = palette.color(QPalette::Light);
    const QColor shadow = palette.color(QPalette::Dark);
    const QColor topLeft = kind == BevelKind::Raised ? light : shadow;
    const QColor bottomRight = kind == BevelKind::Raised ? shadow : light;
    // Each pass draws a ring one pixel thick and then shrinks the rectangle by a pixel on every
    // side, so a width of 2 leaves 6 by 6 of a 10 by 10 rectangle.
    for (int i = 0; i < width; ++i) {
        painter.setPen(topLeft);
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        // Drawn second, so the bottom-left and top-right corner pixels, which both pairs of lines
        // share, end up in this colour.
        painter.setPen(bottomRight);
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
        rect.adjust(1, 1, -1, -1);
    }
    return rect;
}

}  // namespace

BevelPanel::BevelPanel(QWidget* parent, BevelKind outer, BevelKind inner, int bevelWidth)
    : QWidget(parent), outer_(outer), inner_(inner), bevelWidth_(bevelWidth) {}

int BevelPanel::borderWidth() const {
    // Must agree with what drawBevel uses up: at width 1, Raised with None takes 1 pixel a side,
    // two visible bevels take 2.
    return widthOf(outer_, bevelWidth_) + widthOf(inner_, bevelWidth_);
}

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect inside = drawBevel(painter, rect(), outer_, bevelWidth_, palette());
    drawBevel(painter, inside, inner_, bevelWidth_, palette());
}

BevelLine::BevelLine(QWidget* parent, BevelEdge edge) : QWidget(parent), edge_(edge) {}

void BevelLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    // An etched line: shadow first, then the light line beside it.
    if (edge_ == BevelEdge::Bottom) {
        // bottom() is the last row inside the widget, so at a height of 20 the two lines fill rows
        // 18 and 19.
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(r.left(), r.bottom() - 1, r.right(), r.bottom() - 1);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    } else {
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(r.left() + 1, r.top(), r.left() + 1, r.bottom());
    }
}

}  // namespace vorlent
