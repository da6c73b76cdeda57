#include "map/map_scene.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <cmath>
#include <numbers>

#include "map/map_colours.h"
#include "toolkit/text.h"

namespace vorlent::map {

namespace {

constexpr double kFullTurn = 2 * std::numbers::pi;
// An outline is drawn only round pieces wide enough to keep some fill inside it.
constexpr double kOutlinedSize = 3;
// Kept free at both ends of a label, so a label's room is its piece's width less twice this.
constexpr double kLabelMargin = 3;

// Qt's angles: degrees counter-clockwise from three o'clock.
double qtDegrees(double turns) {
    // Flips the direction and moves the zero: 0 turns gives 90 degrees, 0.25 gives 0 and 0.5 gives
    // -90.
    return 90 - turns * 360;
}

QRectF circle(QPointF centre, double radius) {
    return {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
}

// Sine serves x and negated cosine serves y because turns start at the top and y grows downwards:
// 0 turns lies straight above the centre, 0.25 straight to its right.
QPointF onCircle(QPointF centre, double radius, double turns) {
    const double angle = turns * kFullTurn;
    return {centre.x() + radius * std::sin(angle), centre.y() - radius * std::cos(angle)};
}

// Runs clockwise along the outer arc and back along the inner one. The second arcTo adds the
// straight edge between them by itself, and closing the path adds the other; with both arcs in the
// same direction the edges would cross.
QPainterPath sectorPath(QPointF centre, double inner, double outer, double start, double sweep) {
    QPainterPath path;
    path.arcMoveTo(circle(centre, outer), qtDegrees(start));
    path.arcTo(circle(centre, outer), qtDegrees(start), -sweep * 360);
    path.arcTo(circle(centre, inner), qtDegrees(start + sweep), sweep * 360);
    path.closeSubpath();
    return path;
}

QRectF rectOf(const MapRect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

}  // namespace

QString pieceLabel(const MapItem& item) {
    switch (item.kind) {
        case ItemKind::Folder:
            return toolkit::displayText(item.folder->record.FolderName);
        case ItemKind::Files:
            return QStringLiteral("files");
        case ItemKind::Smaller:
            return QStringLiteral("%1 smaller").arg(item.gathered);
    }
    // Reached only by a value outside the three kinds.
    return {};
}

MapLook MapLook::of(const QPalette& palette, const QFont& font) {
    MapLook look;
    look.background = palette.color(QPalette::Base);
    look.text = palette.color(QPalette::Text);
    look.highlight = palette.color(QPalette::Highlight);
    look.font = font;
    look.dark = isDark(look.background);
    return look;
}

MapScene::MapScene(const FolderNode& centre, MapView view, QSizeF size, const MapLook& look,
                   MapMeasure measure)
    : view_(view), size_(size), look_(look) {
    if (view_ == MapView::Rings) {
        RingOptions options = RingOptions::fitting(size.width(), size.height());
        options.measure = measure;
        rings_ = layoutRings(centre, options);
    } else {
        TreemapOptions options;
        options.measure = measure;
        // A band for the caption of every folder rectangle with room for it.
        options.header = QFontMetricsF(look.font).height() + 2;
        treemap_ = layoutTreemap(centre, size.width(), size.height(), options);
    }
    colours_ = itemColours(
        itemCount(), [this](std::size_t index) -> const MapItem& { return item(index); },
        look_.dark);
}

std::size_t MapScene::itemCount() const {
    return view_ == MapView::Rings ? rings_.segments.size() : treemap_.rects.size();
}

// The index is not checked: it must be below itemCount().
const MapItem& MapScene::item(std::size_t index) const {
    return view_ == MapView::Rings ? rings_.segments[index].item : treemap_.rects[index].item;
}

std::size_t MapScene::layoutBytes() const {
    // Capacity rather than size, so that reserved but unused room is counted too.
    return rings_.segments.capacity() * sizeof(RingSegment) +
           rings_.ringBegin.capacity() * sizeof(std::uint32_t) +
           treemap_.rects.capacity() * sizeof(TreemapRect) + colours_.capacity() * sizeof(QColor);
}

int MapScene::itemAt(QPointF point) const {
    if (view_ == MapView::Rings) {
        // Segments are found by their offset from the centre, treemap pieces by the scene's own
        // coordinates.
        const QPointF relative = point - centrePoint();
        return rings_.segmentAt(relative.x(), relative.y());
    }
    return treemap_.rectAt(point.x(), point.y());
}

QPainterPath MapScene::shapeOf(std::size_t index) const {
    QPainterPath path;
    if (view_ == MapView::Treemap) {
        path.addRect(rectOf(treemap_.rects[index].rect));
        return path;
    }
    const RingSegment& segment = rings_.segments[index];
    const int ring = segment.item.depth;
    // The centre is a full disc, not a band between two radii.
    if (ring == 0) {
        path.addEllipse(circle(centrePoint(), rings_.options.centreRadius));
        return path;
    }
    return sectorPath(centrePoint(), rings_.options.innerRadius(ring),
                      rings_.options.outerRadius(ring), segment.start, segment.sweep);
}

std::optional<QPointF> MapScene::pointOn(const FolderNode& folder, ItemKind kind) const {
    // A linear search that compares the folder by address, so an equal name elsewhere in the tree
    // does not match; the kind must match as well.
    for (std::size_t index = 0; index < itemCount(); ++index) {
        const MapItem& at = item(index);
        if (at.folder != &folder || at.kind != kind)
            continue;
        if (view_ == MapView::Rings) {
            const RingSegment& segment = rings_.segments[index];
            if (at.depth == 0)
                return centrePoint();
            // Halfway through the ring and halfway along the sweep. With radii 40 and 60, a start
            // of 0.25 and a sweep of 0.5, the point is 50 straight below the centre.
            const double radius =
                (rings_.options.innerRadius(at.depth) + rings_.options.outerRadius(at.depth)) / 2;
            return onCircle(centrePoint(), radius, segment.start + segment.sweep / 2);
        }
        const MapRect& rect = treemap_.rects[index].rect;
        // Nothing is nested in a piece without children, so its middle is its own.
        if (at.childCount == 0)
            return QPointF(rect.x + rect.width / 2, rect.y + rect.height / 2);
        // The caption's band, or else the border.
        const MapRect inner = treemap_.innerOf(rect);
        // Children starting lower than the border alone explains leave a band: with the top at 10
        // and the children at 28, the point is at 19.
        if (inner.y - rect.y > treemap_.options.border + 1)
            return QPointF(rect.x + rect.width / 2, (rect.y + inner.y) / 2);
        return QPointF(rect.x + (inner.x - rect.x) / 2, rect.y + rect.height / 2);
    }
    return std::nullopt;
}

void MapScene::paint(QPainter& painter, const ValueFormat& format) const {
    painter.save();
    // Curves and slanted edges need smoothing; upright rectangles do without it.
    painter.setRenderHint(QPainter::Antialiasing, view_ == MapView::Rings);
    painter.setFont(look_.font);
    if (view_ == MapView::Rings) {
        paintRings(painter, format);
    } else {
        paintTreemap(painter, format);
    }
    painter.restore();
}

void MapScene::paintRings(QPainter& painter, const ValueFormat& format) const {
    const QPointF centre = centrePoint();
    const QFontMetricsF metrics(look_.font);
    const RingOptions& options = rings_.options;
    const QPen outline(look_.background, 1);
    // Segment 0 is the centre, which must exist and is painted after the loops.
    for (std::size_t index = 1; index < rings_.segments.size(); ++index) {
        const RingSegment& segment = rings_.segments[index];
        const int ring = segment.item.depth;
        // Measured on the inner edge, the segment's narrowest: a sweep of 0.01 at radius 40 gives
        // about 2.5, too little for an outline.
        const double arc = segment.sweep * kFullTurn * options.innerRadius(ring);
        painter.setPen(arc >= kOutlinedSize ? outline : QPen(Qt::NoPen));
        painter.setBrush(colours_[index]);
        if (segment.item.kind == ItemKind::Smaller)
            painter.setBrush(QBrush(colours_[index], Qt::Dense4Pattern));
        if (segment.sweep >= 1) {
            // A whole ring: an annulus, without a seam at twelve o'clock.
            QPainterPath annulus;
            // The path's default odd-even filling leaves the area inside both circles empty, which
            // makes the hole.
            annulus.addEllipse(circle(centre, options.outerRadius(ring)));
            annulus.addEllipse(circle(centre, options.innerRadius(ring)));
            painter.drawPath(annulus);
        } else {
            painter.drawPath(sectorPath(centre, options.innerRadius(ring),
                                        options.outerRadius(ring), segment.start, segment.sweep));
        }
    }
    // The labels along the middle of each segment whose arc holds them, kept upright.
    for (std::size_t index = 1; index < rings_.segments.size(); ++index) {
        // A second pass, so that no segment filled later covers a label.
        const RingSegment& segment = rings_.segments[index];
        const int ring = segment.item.depth;
        const double radius = (options.innerRadius(ring) + options.outerRadius(ring)) / 2;
        // The text is straight while the arc bends, so the inner diameter caps the room. With
        // radii 40 and 60, a quarter ring has an arc of about 78.5 and room for 72.5; a whole ring
        // is capped at 80 and gets 74.
        const double room =
            std::min(segment.sweep * kFullTurn * radius, 2 * options.innerRadius(ring)) -
            2 * kLabelMargin;
        if (room < metrics.averageCharWidth() * 3 || options.ringWidth < metrics.height())
            continue;
        const QString label = metrics.elidedText(pieceLabel(segment.item), Qt::ElideRight, room);
        if (label.isEmpty() || label == QStringLiteral("…"))
            continue;
        // Half of a whole ring's sweep would put its label at the bottom; it goes to the top
        // instead.
        const double middle = segment.sweep >= 1 ? 0 : segment.start + segment.sweep / 2;
        double degrees = middle * 360;
        // In the lower half the text would stand on its head: 135 degrees becomes -45.
        if (degrees > 90 && degrees < 270)
            degrees -= 180;
        painter.save();
        // Moving comes before turning, so that the label turns about its own middle and not about
        // the scene's corner.
        painter.translate(onCircle(centre, radius, middle));
        painter.rotate(degrees);
        painter.setPen(textColourOn(colours_[index]));
        const double width = metrics.horizontalAdvance(label);
        painter.drawText(QRectF(-width / 2 - 1, -metrics.height() / 2, width + 2, metrics.height()),
                         Qt::AlignCenter, label);
        painter.restore();
    }

    // The centre: the folder's name and its total.
    painter.setPen(outline);
    // Pen and brush are set afresh, as the loops leave those of the last segment, whose pen may be
    // none.
    painter.setBrush(colours_[0]);
    painter.drawEllipse(circle(centre, options.centreRadius));
    painter.setPen(textColourOn(colours_[0]));
    // Four fifths of the diameter. At radius 50 the text is 80 wide, and its corners stay within
    // the disc while a line is at most 30 high.
    const double width = options.centreRadius * 1.6;
    const MapItem& middle = rings_.segments[0].item;
    const QString name = metrics.elidedText(pieceLabel(middle), Qt::ElideMiddle, width);
    const QString total = QString::fromStdString(format.FormatSize(middle.bytes));
    const double line = metrics.height();
    painter.drawText(QRectF(centre.x() - width / 2, centre.y() - line, width, line),
                     Qt::AlignCenter, name);
    painter.drawText(QRectF(centre.x() - width / 2, centre.y(), width, line), Qt::AlignCenter,
                     total);
}

void MapScene::paintTreemap(QPainter& painter, const ValueFormat& format) const {
    const QFontMetricsF metrics(look_.font);
    for (std::size_t index = 0; index < treemap_.rects.size(); ++index) {
        // Parents come before their children in the list, so each child is painted over its
        // parent's fill.
        const TreemapRect& piece = treemap_.rects[index];
        const QRectF rect = rectOf(piece.rect);
        const bool outlined =
            piece.rect.width >= kOutlinedSize && piece.rect.height >= kOutlinedSize;
        // A darker edge of its own colour keeps nested rectangles apart on any background.
        painter.setPen(outlined ? QPen(colours_[index].darker(140), 1) : QPen(Qt::NoPen));
        painter.setBrush(piece.item.kind == ItemKind::Smaller
                             ? QBrush(colours_[index], Qt::Dense4Pattern)
                             : QBrush(colours_[index]));
        // A pen of width 1 reaches one pixel past the right and bottom edges, so the outlined
        // rectangle is drawn smaller by that much and stays within its piece.
        painter.drawRect(outlined ? rect.adjusted(0, 0, -1, -1) : rect);

        // A folder with children: its caption in the band above them; any other piece: its
        // label in its middle; each only where it fits.
        const MapRect inner = treemap_.innerOf(piece.rect);
        const bool banded = piece.item.childCount > 0 && inner.y - piece.rect.y > 1 + 1;
        const double room = piece.rect.width - 2 * kLabelMargin;
        if (room < metrics.averageCharWidth() * 3 || piece.rect.height < metrics.height() + 2)
            continue;
        // Without a band, the children painted next would cover the label.
        if (piece.item.childCount > 0 && !banded)
            continue;
        QString label = pieceLabel(piece.item);
        if (piece.item.depth == 0 || banded)
            label +=
                QStringLiteral(" - ") + QString::fromStdString(format.FormatSize(piece.item.bytes));
        // The size is already appended, so in a narrow piece it is cut before the name.
        label = metrics.elidedText(label, Qt::ElideRight, room);
        if (label.isEmpty() || label == QStringLiteral("…"))
            continue;
        painter.setPen(textColourOn(colours_[index]));
        if (banded) {
            painter.drawText(
                QRectF(rect.x() + kLabelMargin, rect.y() + 1, room, inner.y - rect.y()),
                Qt::AlignLeft | Qt::AlignVCenter, label);
        } else {
            // Only pieces without children get here, so the label stays uncovered.
            painter.drawText(rect, Qt::AlignCenter, label);
        }
    }
}

}  // namespace vorlent::map
