#pragma once
// The product's own pictures, compiled into the program from resources/.

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <array>

#include "engine/fs/drive_table.h"

namespace vorlent::toolkit {

// Makes the compiled-in pictures and help document reachable under ":/"; each function below
// does it for itself, and calling it again does nothing.
void useResources();

// A picture by its resource name: "MAINICON" (the program icon, 32 x 32), "GLASSA" to
// "GLASSD" (the scan animation, 32 x 32), "FOLDERCLOSED", "FOLDEROPEN", "FOLDERNOTREADY"
// (16 x 16). A null pixmap for any other name.
QPixmap pictureByName(const QString& name);

// The program icon, in 16, 32 and 48 pixels.
QIcon programIcon();

// Frame 1 to 4 of the scan animation: the resources "GLASS" followed by the letter whose
// character code is 64 plus n (GLASSA to GLASSD). A null pixmap outside 1 to 4.
QPixmap animationPicture(int n);

// The folder tree's pictures, in image-list order: 0 closed folder, 1 open folder,
// 2 folder crossed out (drive not ready).
std::array<QIcon, 3> treePictures();

// The 16 x 16 picture of a kind of drive.
QIcon driveIcon(DriveKind kind);

}  // namespace vorlent::toolkit
