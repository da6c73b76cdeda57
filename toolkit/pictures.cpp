/*
 * Loads the compiled-in PNG pictures and hands them out as pixmaps and icons. Each path to a
 * picture ends in loadPicture, which registers the resources before it builds the resource path,
 * so callers need no set-up of their own. Names from outside are checked against a fixed list
 * first, while the functions in here load their pictures directly.
 */
#include "toolkit/pictures.h"

#include <QFile>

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

namespace {

QPixmap loadPicture(const QString& fileName) {
    useResources();
    return QPixmap(QStringLiteral(":/pictures/") + fileName + QStringLiteral(".png"));
}

// The comparison is case-sensitive. Names missing here, such as "MAINICON16", can still be loaded
// inside this unit but not through pictureByName.
bool isKnownPicture(const QString& name) {
    static const QStringList known{QStringLiteral("MAINICON"),     QStringLiteral("GLASSA"),
                                   QStringLiteral("GLASSB"),       QStringLiteral("GLASSC"),
                                   QStringLiteral("GLASSD"),       QStringLiteral("FOLDERCLOSED"),
                                   QStringLiteral("FOLDEROPEN"),   QStringLiteral("FOLDERNOTREADY"),
                                   QStringLiteral("DRIVEFIXED"),   QStringLiteral("DRIVEREMOVABLE"),
                                   QStringLiteral("DRIVENETWORK"), QStringLiteral("DRIVEOPTICAL"),
                                   QStringLiteral("DRIVEMEMORY")};
    return known.contains(name);
}

}  // namespace

QPixmap pictureByName(const QString& name) {
    return isKnownPicture(name) ? loadPicture(name) : QPixmap();
}

QIcon programIcon() {
    // Holding several sizes lets QIcon choose the closest one instead of scaling a single picture.
    QIcon icon;
    icon.addPixmap(loadPicture(QStringLiteral("MAINICON16")));
    icon.addPixmap(loadPicture(QStringLiteral("MAINICON")));
    icon.addPixmap(loadPicture(QStringLiteral("MAINICON48")));
    return icon;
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
    return {QIcon(loadPicture(QStringLiteral("FOLDERCLOSED"))),
            QIcon(loadPicture(QStringLiteral("FOLDEROPEN"))),
            QIcon(loadPicture(QStringLiteral("FOLDERNOTREADY")))};
}

QIcon driveIcon(DriveKind kind) {
    switch (kind) {
        case DriveKind::Removable:
            return QIcon(loadPicture(QStringLiteral("DRIVEREMOVABLE")));
        case DriveKind::Network:
            return QIcon(loadPicture(QStringLiteral("DRIVENETWORK")));
        case DriveKind::Optical:
            return QIcon(loadPicture(QStringLiteral("DRIVEOPTICAL")));
        case DriveKind::Memory:
            return QIcon(loadPicture(QStringLiteral("DRIVEMEMORY")));
        case DriveKind::Fixed:
            break;
    }
    // Fixed drives arrive here through the break, and so would a value that no case names, so an
    // icon is always looked up.
    return QIcon(loadPicture(QStringLiteral("DRIVEFIXED")));
}

}  // namespace vorlent::toolkit
