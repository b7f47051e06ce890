/*
 * Paints a caption over the window colour and turns a left press and release into a virtual Click,
 * which raises OnClick if a handler is set. paintEvent only supplies the painter, so a descendant
 * changes the look by overriding Paint.
 */
#include "platform/controls/CustomPanel.h"

#include <QMouseEvent>
#include <QPainter>

TCustomPanel::TCustomPanel(QWidget *parent) : QWidget(parent) {}

void TCustomPanel::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TCustomPanel::Click()
{
    if (OnClick)
        OnClick(this);
}

void TCustomPanel::Paint(QPainter &painter)
{
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
}

void TCustomPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Paint(painter);
}

void TCustomPanel::mousePressEvent(QMouseEvent *event)
{
    // Remembered for the release. Qt's default double-click handler also calls this method, so a
    // double click yields two clicks.
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QWidget::mousePressEvent(event);
}

void TCustomPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // Decided before m_pressed is cleared below. Releasing outside the panel gives no click.
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    QWidget::mouseReleaseEvent(event);
    if (click)
        Click();
}

void TCustomPanel::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    // Qt leaves mouse tracking off by default, in which case moves arrive only while a button is
    // held.
    if (OnMouseMove) {
        const QPoint p = event->position().toPoint();
        OnMouseMove(this, event->modifiers(), p.x(), p.y());
    }
}
