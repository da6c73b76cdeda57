/*
 * Creates child widgets under their layout names and puts them at fixed places, or stacks two
 * widgets in a layout that follows the page's size. The parent passed in owns what is created, so
 * callers may keep the plain pointers as long as the parent lives.
 */
#include "toolkit/page_builder.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace vorlent::toolkit {

QLabel* makeCaptionLabel(QWidget* parent, const char* name, const QString& text, QPoint topLeft) {
    auto* label = named(new QLabel(text, parent), name);
    label->move(topLeft);
    // Resizing keeps the top left corner, so the label grows to the right and downwards from its
    // designed place.
    label->adjustSize();
    return label;
}

QLabel* makeValueLabel(QWidget* parent, const char* name, QPoint topLeft, QSize size) {
    auto* label = named(new QLabel(QStringLiteral("0"), parent), name);
    label->setGeometry(QRect(topLeft, size));
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return label;
}

QGroupBox* makeGroupBox(QWidget* parent, const char* name, const QString& caption, QRect place) {
    auto* box = named(new QGroupBox(caption, parent), name);
    box->setGeometry(place);
    return box;
}

// The page must not have a layout yet, since a widget takes just one. The stretch of 1 gives the
// upper widget the height left over by the fixed panel.
QWidget* addBottomPanel(QWidget* page, QWidget* upper, const char* name, int height) {
    auto* panel = named(new QWidget(page), name);
    panel->setFixedHeight(height);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(upper, 1);
    layout->addWidget(panel);
    return panel;
}

void setTextColour(QWidget* widget, const QColor& colour) {
    // Starts from the widget's present palette so that its other colours stay as they are.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

}  // namespace vorlent::toolkit
