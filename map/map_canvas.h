#pragma once
// The folder map's drawing area: the scene of one folder, painted once into a picture that is
// kept until the folder, the view, the measure, the size or the palette changes, so that moving the
// pointer over it only outlines the piece under the pointer. It tells the window of the piece the
// pointer is over, of a click on a folder and of a double-click.

#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "map/map_scene.h"

namespace vorlent::map {

class MapCanvas : public QWidget {
    Q_OBJECT

public:
    MapCanvas(const ValueFormat& format, QWidget* parent = nullptr);
    ~MapCanvas() override;

    // Shows the map of that folder; nullptr empties it, showing the empty text instead.
    void showFolder(const FolderNode* centre);
    void setView(MapView view);
    void setMeasure(MapMeasure measure);
    void setEmptyText(const QString& text);

    const FolderNode* centre() const { return centre_; }
    MapView view() const { return view_; }
    MapMeasure measure() const { return measure_; }
    QString emptyText() const { return emptyText_; }
    // The scene shown; nullptr while empty.
    const MapScene* scene() const { return scene_.get(); }
    // The piece under the pointer; nullptr when there is none.
    const MapItem* hoveredItem() const { return itemOf(hovered_); }
    // The map of the shown folder drawn anew at that size, the empty text where none is shown.
    QImage picture(QSize size) const;

signals:
    // The piece under the pointer changed; nullptr when there is none.
    void pieceHovered(const vorlent::map::MapItem* item);
    // A click (press and release on the same piece) on a folder other than the centre.
    void folderClicked(const vorlent::FolderNode* folder);
    // A double-click: the folder that its first click went to, or else the folder of the
    // piece under it.
    void folderDoubleClicked(const vorlent::FolderNode* folder);
    // A right-click on a folder's piece (the centre's included), at that place on the screen.
    void folderMenuRequested(const vorlent::FolderNode* folder, QPoint place);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Lays the map out for the current size and paints it into the kept picture.
    void rebuild();
    void hover(int index);
    void paintEmpty(QPainter& painter, QSize size) const;
    const MapItem* itemOf(int index) const;

    const ValueFormat& format_;
    const FolderNode* centre_ = nullptr;
    MapView view_ = MapView::Rings;
    MapMeasure measure_ = MapMeasure::Sizes;
    QString emptyText_;
    std::unique_ptr<MapScene> scene_;
    QImage picture_;
    int hovered_ = -1;
    // Where the pointer was last seen over the canvas; none once it has left.
    std::optional<QPointF> pointer_;
    int pressed_ = -1;
    // The folder the last click went to, for the double-click that follows it.
    const FolderNode* clicked_ = nullptr;
    // The release that ends a double-click is no click of its own.
    bool inDoubleClick_ = false;
};

}  // namespace vorlent::map
