/*
 * Paints a filled rectangle with an outline; the colour setters store the value and schedule a
 * repaint.
 */
#include "platform/controls/Shape.h"

#include <QPainter>

TShape::TShape(QWidget *parent) : QWidget(parent)
{
    resize(65, 65);
}

void TShape::SetPenColor(const QColor &color)
{
    m_penColor = color;
    update();
}

void TShape::SetBrushColor(const QColor &color)
{
    m_brushColor = color;
    update();
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_brushColor);
    painter.setPen(m_penColor);
    // drawRect reaches one pixel beyond its width and height, so a 65 pixel control passes 64.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
