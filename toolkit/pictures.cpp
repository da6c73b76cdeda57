#include "toolkit/pictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QList>

#include "toolkit/picture_drawings.h"

// The resources live in a static library; registering them by hand keeps the linker from
// dropping them. Must stand outside any namespace.
static void registerResources() {
    Q_INIT_RESOURCE(resources);
}

namespace vorlent::toolkit {

void useResources() {
    // A local static is initialised once, even when several threads arrive together; the comma
    // expression runs the registration and yields true.
    static const bool registered = (registerResources(), true);
    (void)registered;
}

qreal screenPixelRatio() {
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

namespace {

// The ratios an icon carries: plain, double and the screens' own, so that each screen finds
// its own and a window moved between screens finds one close to it.
QList<qreal> iconRatios() {
    QList<qreal> ratios{1.0, 2.0};
    const qreal screen = screenPixelRatio();
    if (!ratios.contains(screen))
        ratios.push_back(screen);
    return ratios;
}

QPixmap drawnPicture(const PictureDrawing& drawing, int size, qreal ratio) {
    return QPixmap::fromImage(drawnImage(drawing, size, ratio));
}

// The picture of that name at its own size, drawn for each ratio.
QIcon drawnIcon(const QString& name, const QList<int>& sizes = {}) {
    QIcon icon;
    const std::optional<PictureDrawing> drawing = pictureDrawing(name);
    if (!drawing)
        return icon;
    for (const int size : sizes.isEmpty() ? QList<int>{drawing->size} : sizes) {
        for (const qreal ratio : iconRatios())
            icon.addPixmap(drawnPicture(*drawing, size, ratio));
    }
    return icon;
}

}  // namespace

QPixmap pictureByName(const QString& name) {
    return pictureByName(name, screenPixelRatio());
}

QPixmap pictureByName(const QString& name, qreal ratio) {
    const std::optional<PictureDrawing> drawing = pictureDrawing(name);
    return drawing ? drawnPicture(*drawing, drawing->size, ratio) : QPixmap();
}

QIcon programIcon() {
    return drawnIcon(QStringLiteral("MAINICON"), {16, 32, 48});
}

QPixmap animationPicture(int n) {
    if (n < 1 || n > 4) {
        return {};
    }
    // For n = 3 the code is 67, the letter C, which gives "GLASSC". The range check above keeps
    // other characters out of the name.
    return pictureByName(QStringLiteral("GLASS") + QChar(64 + n));
}

std::array<QIcon, 3> treePictures() {
    return {drawnIcon(QStringLiteral("FOLDERCLOSED")), drawnIcon(QStringLiteral("FOLDEROPEN")),
            drawnIcon(QStringLiteral("FOLDERNOTREADY"))};
}

QIcon driveIcon(DriveKind kind) {
    switch (kind) {
        case DriveKind::Removable:
            return drawnIcon(QStringLiteral("DRIVEREMOVABLE"));
        case DriveKind::Network:
            return drawnIcon(QStringLiteral("DRIVENETWORK"));
        case DriveKind::Optical:
            return drawnIcon(QStringLiteral("DRIVEOPTICAL"));
        case DriveKind::Memory:
            return drawnIcon(QStringLiteral("DRIVEMEMORY"));
        case DriveKind::Fixed:
            break;
    }
    return drawnIcon(QStringLiteral("DRIVEFIXED"));
}

}  // namespace vorlent::toolkit
