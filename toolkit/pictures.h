#pragma once
// The product's own pictures, drawn by the program (toolkit/picture_drawings.h) at the pixel
// ratio of the screen, so that they stay sharp where the desktop scales the windows.

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <array>

#include "engine/fs/drive_table.h"

namespace vorlent::toolkit {

// Makes the compiled-in help document reachable under ":/"; the help viewer does it for
// itself, and calling it again does nothing.
void useResources();

// The highest pixel ratio of the screens (1 without any).
qreal screenPixelRatio();

// A picture by its name: "MAINICON" (the program icon, 32 x 32), "GLASSA" to "GLASSD" (the
// scan animation, 32 x 32), "FOLDERCLOSED", "FOLDEROPEN", "FOLDERNOTREADY" and the drive
// kinds (16 x 16); sizes in device-independent pixels, drawn at that pixel ratio (the
// screens' highest when none is given). A null pixmap for any other name.
QPixmap pictureByName(const QString& name);
QPixmap pictureByName(const QString& name, qreal ratio);

// The program icon, in 16, 32 and 48 pixels.
QIcon programIcon();

// Frame 1 to 4 of the scan animation: the pictures "GLASS" followed by the letter whose
// character code is 64 plus n (GLASSA to GLASSD). A null pixmap outside 1 to 4.
QPixmap animationPicture(int n);

// The folder tree's pictures, in image-list order: 0 closed folder, 1 open folder,
// 2 folder crossed out (drive not ready).
std::array<QIcon, 3> treePictures();

// The 16 x 16 picture of a kind of drive.
QIcon driveIcon(DriveKind kind);

}  // namespace vorlent::toolkit
