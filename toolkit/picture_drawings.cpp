#include "toolkit/picture_drawings.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <cmath>

namespace vorlent::toolkit {

namespace {

const QColor kOutline(112, 82, 10);
const QColor kFolderBack(236, 184, 46);
const QColor kFolderFront(252, 216, 92);
const QColor kFolderLight(255, 238, 160);

// The back of a folder with its tab, in a 16 x 16 design.
void folderBack(QPainter& p) {
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6.0, 3.5);
    back.lineTo(7.5, 5.0);
    back.lineTo(14.5, 5.0);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.setPen(QPen(kOutline, 1.0));
    p.setBrush(kFolderBack);
    p.drawPath(back);
}

void closedFolder(QPainter& p) {
    folderBack(p);
    QLinearGradient shade(0, 6, 0, 13.5);
    shade.setColorAt(0, kFolderLight);
    shade.setColorAt(1, kFolderFront);
    p.setBrush(shade);
    p.drawRect(QRectF(1.5, 6.5, 13.0, 7.0));
}

void openFolder(QPainter& p) {
    folderBack(p);
    // A sheet standing in the folder.
    p.setPen(QPen(QColor(150, 150, 150), 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 4.5, 9.0, 6.0));
    // The front flap, tipped open towards the viewer.
    QPolygonF flap;
    flap << QPointF(3.8, 7.5) << QPointF(15.5, 7.5) << QPointF(13.2, 13.5) << QPointF(1.5, 13.5);
    QLinearGradient shade(0, 7.5, 0, 13.5);
    shade.setColorAt(0, kFolderLight);
    shade.setColorAt(1, kFolderFront);
    p.setPen(QPen(kOutline, 1.0));
    p.setBrush(shade);
    p.drawPolygon(flap);
}

void notReadyFolder(QPainter& p) {
    openFolder(p);
    p.setPen(QPen(QColor(128, 0, 0), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 4.0), QPointF(12.5, 13.0));
    p.drawLine(QPointF(12.5, 4.0), QPointF(3.5, 13.0));
    p.setPen(QPen(QColor(235, 25, 25), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 4.0), QPointF(12.5, 13.0));
    p.drawLine(QPointF(12.5, 4.0), QPointF(3.5, 13.0));
}

// A magnifying glass whose lens is centred on (x, y), in a 32 x 32 design.
void magnifyingGlass(QPainter& p, double x, double y, double radius) {
    const double reach = radius * 0.7071;
    // The handle, pointing down to the right.
    p.setPen(QPen(QColor(60, 36, 18), radius * 0.62, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x + reach * 1.25, y + reach * 1.25),
               QPointF(x + reach * 2.45, y + reach * 2.45));
    p.setPen(QPen(QColor(150, 96, 48), radius * 0.36, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x + reach * 1.35, y + reach * 1.35),
               QPointF(x + reach * 2.35, y + reach * 2.35));
    // The lens: tinted glass with a light catch at its upper left.
    QRadialGradient glass(QPointF(x - radius * 0.35, y - radius * 0.35), radius * 1.4);
    glass.setColorAt(0, QColor(245, 252, 255, 230));
    glass.setColorAt(1, QColor(120, 180, 225, 200));
    p.setPen(QPen(QColor(70, 70, 80), radius * 0.28));
    p.setBrush(glass);
    p.drawEllipse(QPointF(x, y), radius, radius);
    p.setPen(QPen(QColor(255, 255, 255, 220), radius * 0.16, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(x - radius * 0.62, y - radius * 0.62, radius * 1.24, radius * 1.24), 100 * 16,
              70 * 16);
}

// Frame 1 to 4 of the animation: the glass circles a little, a quarter turn per frame, over
// a sheet of paper.
void animationFrame(QPainter& p, int frame) {
    p.setPen(QPen(QColor(120, 120, 120), 1.0));
    p.setBrush(QColor(252, 252, 252));
    p.drawRect(QRectF(4.5, 3.5, 19.0, 24.0));
    p.setPen(QPen(QColor(170, 170, 190), 1.0));
    for (int line = 0; line < 6; ++line) {
        const double y = 7.5 + line * 3.5;
        p.drawLine(QPointF(7.0, y), QPointF(line % 2 == 0 ? 21.0 : 18.0, y));
    }
    const double angle = -M_PI / 2 + (frame - 1) * M_PI / 2;
    magnifyingGlass(p, 13.0 + 3.0 * std::cos(angle), 13.0 + 3.0 * std::sin(angle), 6.5);
}

// A hard disk seen from the front, in a 16 x 16 design, filling the given box.
void diskBox(QPainter& p, const QRectF& box) {
    QLinearGradient metal(box.topLeft(), box.bottomLeft());
    metal.setColorAt(0, QColor(222, 224, 228));
    metal.setColorAt(1, QColor(150, 154, 162));
    p.setPen(QPen(QColor(70, 72, 80), 1.0));
    p.setBrush(metal);
    p.drawRoundedRect(box, 1.5, 1.5);
    p.setPen(QPen(QColor(100, 104, 112), 1.0));
    const double slotY = box.top() + box.height() * 0.62;
    p.drawLine(QPointF(box.left() + 2.0, slotY), QPointF(box.right() - 5.0, slotY));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 200, 60));
    p.drawEllipse(QPointF(box.right() - 2.6, slotY), 1.1, 1.1);
}

void fixedDrive(QPainter& p) {
    diskBox(p, QRectF(1.5, 5.5, 13.0, 6.0));
}

void removableDrive(QPainter& p) {
    // A memory stick: body and plug.
    p.setPen(QPen(QColor(120, 124, 130), 1.0));
    p.setBrush(QColor(210, 212, 216));
    p.drawRect(QRectF(10.5, 6.0, 4.0, 4.0));
    p.setPen(QPen(QColor(20, 50, 110), 1.0));
    QLinearGradient body(0, 4.5, 0, 11.5);
    body.setColorAt(0, QColor(90, 140, 230));
    body.setColorAt(1, QColor(30, 70, 170));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.5, 4.5, 9.0, 7.0), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawRect(QRectF(3.0, 6.0, 5.0, 1.0));
}

void networkDrive(QPainter& p) {
    diskBox(p, QRectF(1.5, 1.5, 13.0, 6.0));
    p.setPen(QPen(QColor(40, 60, 120), 1.2));
    p.drawLine(QPointF(8.0, 7.5), QPointF(8.0, 11.5));
    p.drawLine(QPointF(2.5, 11.5), QPointF(13.5, 11.5));
    p.setPen(QPen(QColor(20, 40, 90), 0.8));
    p.setBrush(QColor(90, 170, 90));
    for (const double x : {3.0, 8.0, 13.0}) {
        p.drawRect(QRectF(x - 1.5, 11.5, 3.0, 3.0));
    }
}

void opticalDrive(QPainter& p) {
    QRadialGradient sheen(QPointF(5.5, 5.0), 9.0);
    sheen.setColorAt(0, QColor(250, 250, 255));
    sheen.setColorAt(0.45, QColor(200, 220, 245));
    sheen.setColorAt(0.7, QColor(235, 205, 245));
    sheen.setColorAt(1, QColor(170, 175, 190));
    p.setPen(QPen(QColor(100, 104, 120), 1.0));
    p.setBrush(sheen);
    p.drawEllipse(QPointF(8.0, 8.0), 6.5, 6.5);
    p.setBrush(QColor(235, 235, 240));
    p.drawEllipse(QPointF(8.0, 8.0), 2.2, 2.2);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(8.0, 8.0), 0.9, 0.9);
}

void memoryDrive(QPainter& p) {
    // A memory module: board, chips and contacts.
    p.setPen(QPen(QColor(10, 70, 30), 1.0));
    p.setBrush(QColor(40, 140, 70));
    p.drawRect(QRectF(0.5, 4.5, 15.0, 7.0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 36));
    for (const double x : {2.0, 6.0, 10.0}) {
        p.drawRect(QRectF(x, 5.5, 3.0, 3.5));
    }
    p.setBrush(QColor(220, 180, 40));
    for (double x = 1.5; x < 15.0; x += 2.0) {
        p.drawRect(QRectF(x, 10.0, 1.0, 1.5));
    }
}

// The program icon, in a 32 x 32 design: a hard disk and a magnifying glass over it.
void programPicture(QPainter& p) {
    p.save();
    p.scale(2.0, 2.0);
    diskBox(p, QRectF(0.75, 7.0, 14.5, 7.5));
    p.restore();
    magnifyingGlass(p, 18.0, 10.5, 7.0);
}

}  // namespace

std::optional<PictureDrawing> pictureDrawing(const QString& name) {
    if (name == QLatin1String("FOLDERCLOSED"))
        return PictureDrawing{16, 16, closedFolder};
    if (name == QLatin1String("FOLDEROPEN"))
        return PictureDrawing{16, 16, openFolder};
    if (name == QLatin1String("FOLDERNOTREADY"))
        return PictureDrawing{16, 16, notReadyFolder};
    for (int frame = 1; frame <= 4; ++frame) {
        if (name == QStringLiteral("GLASS") + QChar(64 + frame))
            return PictureDrawing{32, 32, [frame](QPainter& p) { animationFrame(p, frame); }};
    }
    if (name == QLatin1String("MAINICON"))
        return PictureDrawing{32, 32, programPicture};
    if (name == QLatin1String("DRIVEFIXED"))
        return PictureDrawing{16, 16, fixedDrive};
    if (name == QLatin1String("DRIVEREMOVABLE"))
        return PictureDrawing{16, 16, removableDrive};
    if (name == QLatin1String("DRIVENETWORK"))
        return PictureDrawing{16, 16, networkDrive};
    if (name == QLatin1String("DRIVEOPTICAL"))
        return PictureDrawing{16, 16, opticalDrive};
    if (name == QLatin1String("DRIVEMEMORY"))
        return PictureDrawing{16, 16, memoryDrive};
    return std::nullopt;
}

QImage drawnImage(const PictureDrawing& drawing, int size, qreal ratio) {
    const int pixels = static_cast<int>(std::lround(size * ratio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(pixels / drawing.design, pixels / drawing.design);
        drawing.draw(painter);
    }
    image.setDevicePixelRatio(static_cast<qreal>(pixels) / size);
    return image;
}

}  // namespace vorlent::toolkit
