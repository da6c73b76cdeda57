#pragma once
// Where the program's windows open: the start dialog in the middle of the screen's free area,
// the main window at a fifth of the start dialog's place, so that it keeps clear of the
// screen's edges whatever the screen's size.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <algorithm>

namespace vorlent {

// The top left corner of a window of that size centred on the available area, never to the
// left of it or above it.
inline QPoint centredPlacement(const QRect& available, const QSize& size) {
    return {available.left() + std::max(0, (available.width() - size.width()) / 2),
            available.top() + std::max(0, (available.height() - size.height()) / 2)};
}

// The main window's top left corner: the start dialog's left and top, each divided by 5.
inline QPoint mainWindowPlacement(const QPoint& openerTopLeft) {
    return {openerTopLeft.x() / 5, openerTopLeft.y() / 5};
}

}  // namespace vorlent
