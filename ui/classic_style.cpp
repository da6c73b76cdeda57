/*
 * Adjusts group boxes, tab sizes and page areas, and passes other requests on to the Fusion base.
 * For group boxes, captionRect and frameRect supply the geometry to both subControlRect and
 * drawComplexControl, so the layout that is reported and the frame that is painted agree. Tab
 * heights and page areas start from the base style's result and replace only part of it.
 */
#include "ui/classic_style.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QStyleOptionTab>
#include <QTabBar>
#include <algorithm>

namespace vorlent {

namespace {

// The caption starts this far from the group box's left edge.
constexpr int kCaptionLeft = 8;
// Clear space on each side of the caption's text; it also widens the gap in the frame. Text 40
// pixels wide gets a rectangle 44 wide.
constexpr int kCaptionPadding = 2;
// The page's distance from the page control's sides and bottom.
constexpr int kPageInset = 4;
// Room beside a tab's caption, as narrow as the classic tabs.
constexpr int kTabCaptionSpace = 10;
// A tab's height: the page control's height less its page and the page's bottom inset.
constexpr int kTabHeight = 24;

QRect captionRect(const QStyleOptionGroupBox& box) {
    // The empty rectangle makes drawComplexControl leave the frame unbroken and draw no text.
    if (box.text.isEmpty())
        return {};
    const int width = box.fontMetrics.horizontalAdvance(box.text) + 2 * kCaptionPadding;
    return {box.rect.left() + kCaptionLeft, box.rect.top(), width, box.fontMetrics.height()};
}

// The frame lies half a caption line below the box's top, caption or not.
QRect frameRect(const QStyleOptionGroupBox& box) {
    QRect frame = box.rect;
    // setTop keeps the bottom edge, so the frame gets shorter instead of moving down. A font
    // height of 16 puts its top 7 pixels below the box's.
    frame.setTop(box.rect.top() + box.fontMetrics.height() / 2 - 1);
    return frame;
}

}  // namespace

// The proxy style takes ownership of the Fusion style created here.
ClassicStyle::ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int ClassicStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const {
    if (metric == PM_TabBarTabHSpace)
        return kTabCaptionSpace;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize ClassicStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                     const QSize& size, const QWidget* widget) const {
    QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    const bool alongTheTop =
        tab && (tab->shape == QTabBar::RoundedNorth || tab->shape == QTabBar::RoundedSouth);
    // A minimum, not a fixed height: 20 becomes 24, while 30 stays 30 so that a large font is not
    // cut off. Tabs of other shapes keep the base size.
    if (type == CT_TabBarTab && alongTheTop)
        base.setHeight(std::max(base.height(), kTabHeight));
    return base;
}

int ClassicStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    if (hint == SH_GroupBox_TextLabelVerticalAlignment)
        return Qt::AlignVCenter;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect ClassicStyle::subElementRect(SubElement element, const QStyleOption* option,
                                   const QWidget* widget) const {
    const QRect base = QProxyStyle::subElementRect(element, option, widget);
    if (element != SE_TabWidgetTabContents)
        return base;
    // Three sides are measured from the pane, while the top stays as the base style set it. A pane
    // from x 0 to 199 gives contents from 4 to 195.
    const QRect pane = QProxyStyle::subElementRect(SE_TabWidgetTabPane, option, widget);
    QRect contents = base;
    contents.setLeft(pane.left() + kPageInset);
    contents.setRight(pane.right() - kPageInset);
    contents.setBottom(pane.bottom() - kPageInset);
    return contents;
}

QRect ClassicStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                   SubControl subControl, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box) {
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
    switch (subControl) {
        case SC_GroupBoxLabel:
            return captionRect(*box);
        case SC_GroupBoxFrame:
            return frameRect(*box);
        case SC_GroupBoxContents:
            // Measured from the frame, not from the box. At a font height of 16 the frame starts 7
            // pixels down and 9 are added here, so the contents start at 16, just under the
            // caption. The 2 pixels on the other sides clear the two etched lines.
            return frameRect(*box).adjusted(2, box->fontMetrics.height() / 2 + 1, -2, -2);
        default:
            return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
}

void ClassicStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    // A group box that shows a checkbox is painted wholly by the base style, because the code
    // below draws no indicator.
    if (control != CC_GroupBox || !box || (box->subControls & SC_GroupBoxCheckBox)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    painter->save();
    const QRect caption = captionRect(*box);
    // An etched frame: a shadow line with a light line beside it, broken where the caption
    // stands.
    QRegion around(box->rect);
    if (!caption.isEmpty())
        around -= QRegion(caption);
    painter->setClipRegion(around);
    const QRect frame = frameRect(*box);
    painter->setPen(box->palette.color(QPalette::Dark));
    // With a one-pixel pen, drawRect reaches one pixel past the rectangle's right and bottom.
    // Taking off 2 therefore puts the shadow one pixel inside the frame's far edges, and the light
    // rectangle, taking off 1, ends exactly on them.
    painter->drawRect(frame.adjusted(0, 0, -2, -2));
    painter->setPen(box->palette.color(QPalette::Light));
    painter->drawRect(frame.adjusted(1, 1, -1, -1));
    // Has to come before the text, since the clip region leaves out the very rectangle the caption
    // is drawn in.
    painter->setClipping(false);
    if (!caption.isEmpty()) {
        painter->setPen(box->palette.color(QPalette::WindowText));
        painter->drawText(caption, Qt::AlignCenter | Qt::TextShowMnemonic, box->text);
    }
    painter->restore();
}

}  // namespace vorlent
