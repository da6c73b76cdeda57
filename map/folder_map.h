#pragma once
// The folder map window: a folder of the last scan and everything below it, as rings around
// the folder or as a treemap, from the scan's tree alone (nothing is read from the disk).
// Hovering shows a piece's path and size; a click on a folder centres the map on it, "Back"
// and Backspace go up again, never above the drive's root; a double-click asks the main
// window to select that folder in its tree; "Save picture..." writes the map as a PNG file;
// "Size on disk" measures the pieces by the blocks their files take instead of their sizes;
// "File types" asks for the file types of the folder in the centre.
//
// The map holds nodes of the tree only while the tree model shows that tree: the model's
// reset, with which every update of the tree begins, empties the map before the engine may
// release a node. After the scan the map of a folder can be opened again.

#include <QString>
#include <QWidget>

#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "map/map_canvas.h"
#include "toolkit/message_boxes.h"

class QCheckBox;
class QFileDialog;
class QLabel;
class QPushButton;

namespace vorlent {

namespace toolkit {
class FolderTreeModel;
}

class TFolderMap : public QWidget {
    Q_OBJECT

public:
    // Watches the tree model for the resets that begin and end its updates; the model must
    // outlive the window.
    TFolderMap(toolkit::FolderTreeModel& tree, const ValueFormat& format,
               toolkit::MessageBoxes& messageBoxes, QWidget* parent = nullptr);
    ~TFolderMap() override;

    // Shows the window with the map of that folder of the tree the model shows; nullptr, or
    // a tree in its update, shows the empty map.
    void showFolder(const FolderNode* folder);
    // Centres the map on that folder of the shown tree.
    void centreOn(const FolderNode* folder);
    // The folder the map is centred on; nullptr while empty.
    const FolderNode* centre() const { return Canvas->centre(); }

    void BackbuttonClick();
    void RingsbuttonClick();
    void TreemapbuttonClick();
    // Switches the pieces between the files' sizes and their size on disk.
    void DiskboxClick();
    void TypesbuttonClick();
    void SavebuttonClick();
    // Writes the map, at the window's size, as a PNG file; false when it cannot be written.
    bool savePicture(const QString& file);

    QPushButton* Backbutton;
    QPushButton* Ringsbutton;
    QPushButton* Treemapbutton;
    QPushButton* Savebutton;
    QCheckBox* Diskbox;        // "Size on disk": the pieces measure the blocks the files take
    QPushButton* Typesbutton;  // the file types of the centre
    QLabel* Captionlabel;      // the centre's path
    QLabel* Totallabel;        // the centre's total
    map::MapCanvas* Canvas;
    QLabel* Hoverlabel;  // the path and size of the piece under the pointer
    QFileDialog* SaveDialog1;

signals:
    // The user asks to select that folder in the main window's tree.
    void folderChosen(const vorlent::FolderNode* folder);
    // The user asks for the file types of that folder.
    void typesChosen(const vorlent::FolderNode* folder);
    // A right-click on a folder's piece: the main window offers its entries for the folder.
    void folderMenuRequested(const vorlent::FolderNode* folder, QPoint place);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Drops every node: the tree is about to be reset.
    void treeResetting();
    void showHovered(const map::MapItem* item);
    void showCentre();
    // The root of a drive that was not ready when it was scanned.
    static bool isDriveNotReady(const FolderNode* folder);
    QString describe(const map::MapItem& item) const;

    toolkit::FolderTreeModel& tree_;
    const ValueFormat& format_;
    toolkit::MessageBoxes& messageBoxes_;
};

}  // namespace vorlent
