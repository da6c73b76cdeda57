#pragma once
// Builders for the designed pages and forms: each control named as the layout names it and
// placed at its designed pixel position, so that every page is put together the same way.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QGroupBox;
class QLabel;
class QWidget;

namespace vorlent::toolkit {

// The size of a value label unless its page designs another.
inline constexpr QSize kValueLabelSize{80, 13};

// Gives the widget the name the layout knows it by, and returns it.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A caption label: sizes itself to its text, its top left corner where it was designed.
QLabel* makeCaptionLabel(QWidget* parent, const char* name, const QString& text, QPoint topLeft);

// A value label: fixed size, right-aligned, "0" until a scan writes it.
QLabel* makeValueLabel(QWidget* parent, const char* name, QPoint topLeft,
                       QSize size = kValueLabelSize);

QGroupBox* makeGroupBox(QWidget* parent, const char* name, const QString& caption, QRect place);

// Lays the page out as a list or tree filling the page above a panel without bevel along the
// page's bottom, that many pixels high; returns the panel.
QWidget* addBottomPanel(QWidget* page, QWidget* upper, const char* name, int height);

void setTextColour(QWidget* widget, const QColor& colour);

}  // namespace vorlent::toolkit
