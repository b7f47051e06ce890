/*
 * Draws each glyph into a transparent 16 by 16 pixmap and wraps it in an icon. The icon is a
 * snapshot: a later change of the widget's palette or style needs a new call.
 */
#include "platform/controls/EditButtonGlyphs.h"

#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace
{

constexpr int GlyphSide = 16;

QPixmap blankGlyph()
{
    QPixmap pixmap(GlyphSide, GlyphSide);
    // A new QPixmap has undefined content, so it must be filled before drawing.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QIcon EllipsisButtonIcon(const QWidget *widget)
{
    QPixmap pixmap = blankGlyph();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(widget->palette().color(QPalette::WindowText));
    // The dots start at x = 2, 6.5 and 11, each 3 wide, and fill rows 10 to 13.
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QRectF(2.0 + i * 4.5, GlyphSide - 6.0, 3.0, 3.0));
    return QIcon(pixmap);
}

QIcon DropDownButtonIcon(const QWidget *widget)
{
    QPixmap pixmap = blankGlyph();
    QPainter painter(&pixmap);
    QStyleOption option;
    // initFrom fills in the rectangle and state, so the changes below must follow it. Forcing
    // State_Enabled keeps the arrow from being drawn greyed for a disabled widget.
    option.initFrom(widget);
    option.rect = pixmap.rect().adjusted(2, 2, -2, -2);
    option.state |= QStyle::State_Enabled;
    widget->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, widget);
    return QIcon(pixmap);
}
