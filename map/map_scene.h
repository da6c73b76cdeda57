#pragma once
// One picture of the folder map: the layout of a folder as rings or as a treemap for an area
// of a given size, with the colours of its pieces. It paints itself, finds the piece under a
// point and outlines a piece. Like its layout, it holds nodes of the tree it was made from and
// must be dropped before that tree's update lets the engine release them.

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "session/map/map_item.h"
#include "session/map/ring_layout.h"
#include "session/map/treemap_layout.h"

class QPainter;
class QPalette;

namespace vorlent::map {

enum class MapView { Rings, Treemap };

// The look the map takes from the window.
struct MapLook {
    QColor background;
    QColor text;
    QColor highlight;
    QFont font;
    bool dark = false;

    static MapLook of(const QPalette& palette, const QFont& font);
};

class MapScene {
public:
    MapScene(const FolderNode& centre, MapView view, QSizeF size, const MapLook& look,
             MapMeasure measure = MapMeasure::Sizes);

    MapView view() const { return view_; }
    QSizeF size() const { return size_; }
    std::size_t itemCount() const;
    const MapItem& item(std::size_t index) const;
    // Bytes held by the layout: what the map costs besides its cached picture.
    std::size_t layoutBytes() const;

    // The piece under a point; -1 for none.
    int itemAt(QPointF point) const;
    // The outline of a piece.
    QPainterPath shapeOf(std::size_t index) const;
    // A point that lies on the folder's own piece, not on a piece within it; none when the
    // folder is not drawn.
    std::optional<QPointF> pointOn(const FolderNode& folder, ItemKind kind) const;

    void paint(QPainter& painter, const ValueFormat& format) const;

private:
    void paintRings(QPainter& painter, const ValueFormat& format) const;
    void paintTreemap(QPainter& painter, const ValueFormat& format) const;
    QPointF centrePoint() const { return {size_.width() / 2, size_.height() / 2}; }

    MapView view_;
    QSizeF size_;
    MapLook look_;
    RingLayout rings_;
    TreemapLayout treemap_;
    std::vector<QColor> colours_;
};

// The label of a piece: the folder's name, "files" or "N smaller".
QString pieceLabel(const MapItem& item);

}  // namespace vorlent::map
