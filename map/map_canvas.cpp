#include "map/map_canvas.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vorlent::map {

MapCanvas::MapCanvas(const ValueFormat& format, QWidget* parent)
    : QWidget(parent), format_(format) {
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent must cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 120);
}

MapCanvas::~MapCanvas() = default;

void MapCanvas::showFolder(const FolderNode* centre) {
    centre_ = centre;
    // A click that centred the map on its folder leaves that folder for a double-click.
    if (!centre)
        clicked_ = nullptr;
    // The index belongs to the old scene; kept, it could match an unrelated piece of the new one
    // on release.
    pressed_ = -1;
    rebuild();
}

void MapCanvas::setView(MapView view) {
    if (view == view_)
        return;
    view_ = view;
    rebuild();
}

void MapCanvas::setMeasure(MapMeasure measure) {
    if (measure == measure_)
        return;
    measure_ = measure;
    rebuild();
}

void MapCanvas::setEmptyText(const QString& text) {
    emptyText_ = text;
    if (!centre_)
        update();
}

QImage MapCanvas::picture(QSize size) const {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(image.rect(), palette().color(QPalette::Base));
    if (centre_) {
        MapScene(*centre_, view_, QSizeF(size), MapLook::of(palette(), font()), measure_)
            .paint(painter, format_);
    } else {
        paintEmpty(painter, size);
    }
    return image;
}

void MapCanvas::rebuild() {
    const int before = hovered_;
    hovered_ = -1;
    scene_.reset();
    picture_ = QImage();
    if (centre_ && width() > 0 && height() > 0) {
        scene_ = std::make_unique<MapScene>(*centre_, view_, QSizeF(size()),
                                            MapLook::of(palette(), font()), measure_);
        // Drawn at the screen's pixel ratio, so that the map is as sharp as the rest of the
        // window on a scaled screen; the painter still works in the window's own units.
        const qreal ratio = devicePixelRatioF();
        picture_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        picture_.setDevicePixelRatio(ratio);
        QPainter painter(&picture_);
        painter.fillRect(rect(), palette().color(QPalette::Base));
        scene_->paint(painter, format_);
    }
    // The pointer may rest over the new map (a click centred it there): its piece is hovered
    // at once, without waiting for the pointer to move.
    const int under = scene_ && pointer_ ? scene_->itemAt(*pointer_) : -1;
    if (under != -1) {
        hover(under);
    } else if (before != -1) {
        emit pieceHovered(nullptr);
    }
    update();
}

void MapCanvas::paintEmpty(QPainter& painter, QSize size) const {
    painter.setPen(palette().color(QPalette::Text));
    painter.setFont(font());
    painter.drawText(QRect(QPoint(0, 0), size).adjusted(8, 8, -8, -8),
                     Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
}

void MapCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!scene_) {
        painter.fillRect(rect(), palette().color(QPalette::Base));
        // A folder can be set without a scene when the widget has no area; the empty text would be
        // wrong then.
        if (!centre_)
            paintEmpty(painter, size());
        return;
    }
    painter.drawImage(0, 0, picture_);
    if (hovered_ >= 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // Drawn on the widget and not into the kept picture, so the outline goes with the next
        // repaint.
        painter.drawPath(scene_->shapeOf(static_cast<std::size_t>(hovered_)));
    }
}

void MapCanvas::resizeEvent(QResizeEvent*) {
    if (centre_)
        rebuild();
}

void MapCanvas::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        if (centre_)
            rebuild();
    }
    QWidget::changeEvent(event);
}

const MapItem* MapCanvas::itemOf(int index) const {
    // The pointer is good until the next rebuild.
    return scene_ && index >= 0 ? &scene_->item(static_cast<std::size_t>(index)) : nullptr;
}

void MapCanvas::hover(int index) {
    if (index == hovered_)
        return;
    hovered_ = index;
    update();
    emit pieceHovered(itemOf(index));
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
    pointer_ = event->position();
    hover(scene_ ? scene_->itemAt(event->position()) : -1);
}

void MapCanvas::leaveEvent(QEvent*) {
    pointer_.reset();
    hover(-1);
}

void MapCanvas::contextMenuEvent(QContextMenuEvent* event) {
    const MapItem* item = itemOf(scene_ ? scene_->itemAt(QPointF(event->pos())) : -1);
    if (item && item->kind == ItemKind::Folder)
        emit folderMenuRequested(item->folder, event->globalPos());
}

void MapCanvas::mousePressEvent(QMouseEvent* event) {
    pointer_ = event->position();
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = scene_ ? scene_->itemAt(event->position()) : -1;
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    pointer_ = event->position();
    if (event->button() != Qt::LeftButton)
        return;
    if (inDoubleClick_) {
        inDoubleClick_ = false;
        return;
    }
    const int index = scene_ ? scene_->itemAt(event->position()) : -1;
    const MapItem* item = index == pressed_ ? itemOf(index) : nullptr;
    pressed_ = -1;
    clicked_ = nullptr;
    // A folder's own files stand for that folder: a click on them centres on it too.
    const bool ofAFolder =
        item && (item->kind == ItemKind::Folder || item->kind == ItemKind::Files);
    if (ofAFolder && item->folder != centre_) {
        clicked_ = item->folder;
        emit folderClicked(item->folder);
    }
}

void MapCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    inDoubleClick_ = true;
    // The first click may have recentred the map, so the piece now under the pointer can be a
    // different one. The remembered folder wins; the piece counts when the first click went to no
    // folder, as on the centre.
    const FolderNode* folder = clicked_;
    clicked_ = nullptr;
    if (!folder) {
        const MapItem* item = itemOf(scene_ ? scene_->itemAt(event->position()) : -1);
        folder = item ? item->folder : nullptr;
    }
    if (folder)
        emit folderDoubleClicked(folder);
}

}  // namespace vorlent::map
