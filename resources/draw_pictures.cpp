// Writes the program icon for the desktop's icon theme into icons/hicolor/ below the folder
// given on the command line (resources/), which the install puts in the menu. Run it by hand
// after changing the icon; the files it writes are kept in the repository. The program draws
// its own pictures itself (toolkit/picture_drawings.h), at the pixel ratio of the screen.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#ifdef VORLENT_DRAW_SVG
#include <QSvgGenerator>
#endif
#include <functional>
#include <iostream>

#include "toolkit/picture_drawings.h"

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
    const Drawing programIcon = vorlent::toolkit::pictureDrawing("MAINICON")->draw;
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
    written &= writeThemeIcons(folder);
    return written ? 0 : 1;
}
