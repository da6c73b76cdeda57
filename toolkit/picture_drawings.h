#pragma once
// The product's pictures as drawings. Each is drawn in a square design of its own units, so
// that one drawing serves every size and every screen's pixel ratio: a window on a screen of
// ratio 2 gets its 16 x 16 folder drawn on 32 x 32 pixels, not a small bitmap scaled up.

#include <QImage>
#include <QPainter>
#include <QString>
#include <functional>
#include <optional>

namespace vorlent::toolkit {

struct PictureDrawing {
    int size = 16;       // the picture's size in device-independent pixels
    double design = 16;  // the width and height of the design the drawing works in
    std::function<void(QPainter&)> draw;
};

// The drawing of a picture by name: "MAINICON" (the program icon, 32), "GLASSA" to "GLASSD"
// (the scan animation, 32), "FOLDERCLOSED", "FOLDEROPEN", "FOLDERNOTREADY" and the drive
// kinds "DRIVEFIXED", "DRIVEREMOVABLE", "DRIVENETWORK", "DRIVEOPTICAL", "DRIVEMEMORY" (16).
// Nothing for any other name.
std::optional<PictureDrawing> pictureDrawing(const QString& name);

// The drawing on a transparent image of `size` device-independent pixels at that pixel ratio
// (size x ratio pixels square, the ratio set on the image).
QImage drawnImage(const PictureDrawing& drawing, int size, qreal ratio);

}  // namespace vorlent::toolkit
