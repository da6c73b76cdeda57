// Draws the product's pictures and writes them as PNG files into the folder given on the
// command line (resources/). Run it by hand after changing a picture; the files it writes are
// kept in the repository and compiled into the program. It also writes the program icon for
// the desktop's icon theme into icons/hicolor/ there, which the install puts in the menu.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>
#ifdef VORLENT_DRAW_SVG
#include <QSvgGenerator>
#endif
#include <cmath>
#include <functional>
#include <iostream>

namespace {

using Drawing = std::function<void(QPainter&)>;

// Draws on a canvas of `size` pixels whose coordinates run from 0 to `design`, so that one
// drawing serves several sizes.
bool writePicture(const QString& folder, const QString& name, int size, double design,
                  const Drawing& draw) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / design, size / design);
    draw(painter);
    painter.end();
    const QString path = folder + "/" + name + ".png";
    if (!image.save(path, "PNG")) {
        std::cerr << "cannot write " << path.toStdString() << "\n";
        return false;
    }
    return true;
}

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
void programIcon(QPainter& p) {
    p.save();
    p.scale(2.0, 2.0);
    diskBox(p, QRectF(0.75, 7.0, 14.5, 7.5));
    p.restore();
    magnifyingGlass(p, 18.0, 10.5, 7.0);
}

// The same drawing as an SVG file whose view box is the design, for the theme's scalable size.
bool writeScalablePicture(const QString& path, double design, const Drawing& draw) {
#ifdef VORLENT_DRAW_SVG
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(static_cast<int>(design), static_cast<int>(design)));
    svg.setViewBox(QRectF(0, 0, design, design));
    svg.setTitle("Vorlent");
    QPainter painter;
    if (!painter.begin(&svg)) {
        std::cerr << "cannot write " << path.toStdString() << "\n";
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return painter.end();
#else
    (void)design;
    (void)draw;
    std::cerr << "not written (built without Qt SVG): " << path.toStdString() << "\n";
    return true;
#endif
}

// The program icon at the sizes that menus, panels and software centres ask the hicolor
// theme for, in the theme's own folder layout.
bool writeThemeIcons(const QString& folder) {
    bool written = true;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString sizeFolder = QString("icons/hicolor/%1x%1/apps").arg(size);
        QDir(folder).mkpath(sizeFolder);
        written &= writePicture(folder, sizeFolder + "/vorlent", size, 32, programIcon);
    }
    QDir(folder).mkpath("icons/hicolor/scalable/apps");
    written &=
        writeScalablePicture(folder + "/icons/hicolor/scalable/apps/vorlent.svg", 32, programIcon);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: draw_pictures OUTPUT_FOLDER\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool written = true;
    written &= writePicture(folder, "FOLDERCLOSED", 16, 16, closedFolder);
    written &= writePicture(folder, "FOLDEROPEN", 16, 16, openFolder);
    written &= writePicture(folder, "FOLDERNOTREADY", 16, 16, notReadyFolder);
    for (int frame = 1; frame <= 4; ++frame) {
        written &= writePicture(folder, QString("GLASS") + QChar(64 + frame), 32, 32,
                                [frame](QPainter& p) { animationFrame(p, frame); });
    }
    written &= writePicture(folder, "MAINICON", 32, 32, programIcon);
    written &= writePicture(folder, "MAINICON16", 16, 32, programIcon);
    written &= writePicture(folder, "MAINICON48", 48, 32, programIcon);
    written &= writePicture(folder, "DRIVEFIXED", 16, 16, fixedDrive);
    written &= writePicture(folder, "DRIVEREMOVABLE", 16, 16, removableDrive);
    written &= writePicture(folder, "DRIVENETWORK", 16, 16, networkDrive);
    written &= writePicture(folder, "DRIVEOPTICAL", 16, 16, opticalDrive);
    written &= writePicture(folder, "DRIVEMEMORY", 16, 16, memoryDrive);
    written &= writeThemeIcons(folder);
    return written ? 0 : 1;
}
