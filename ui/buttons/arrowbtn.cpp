/*
 * Paints a triangular arrow button and repeats its click while it is held. A left press inside the
 * hit region sets m_pressed, repaints and starts a timer whose ticks raise OnClick. The release
 * clears the flag, stops the timer and raises one more click if the pointer is still within the
 * widget's rectangle.
 */
#include "ui/buttons/arrowbtn.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>

TArrowButton::TArrowButton(QWidget *parent) : QWidget(parent)
{
    resize(33, 33);
    setFocusPolicy(Qt::NoFocus);
}

TArrowButton::~TArrowButton() = default;

void TArrowButton::SetDirection(TButtonDirection direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    update();
}

void TArrowButton::SetButtonColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QPolygon TArrowButton::FullCorners() const
{
    const int w = width(), h = height();
    switch (m_direction) {
    case arwUP:
        return QPolygon({QPoint(w / 2, 0), QPoint(w, h), QPoint(0, h)});
    case arwRIGHT:
        return QPolygon({QPoint(0, 0), QPoint(w, h / 2), QPoint(0, h)});
    case arwLEFT:
        return QPolygon({QPoint(w, 0), QPoint(w, h), QPoint(0, h / 2)});
    case arwDOWN:
        return QPolygon({QPoint(w, 0), QPoint(w / 2, h), QPoint(0, 0)});
    }
    return {};
}

QPolygon TArrowButton::InsetCorners() const
{
    QPolygon p = FullCorners();
    // Rows are picked by the direction's value and columns follow the corner order of FullCorners,
    // so all three must stay in step. At 33 by 33, up gives (16,0), (33,33), (0,33), which become
    // (16,3), (29,31), (3,31).
    static const int inset[4][3][2] = {
        {{0, 3}, {-4, -2}, {3, -2}}, // up
        {{2, 3}, {-3, 0}, {2, -3}},  // right
        {{-2, 3}, {-2, -2}, {3, 0}}, // left
        {{-3, 2}, {0, -3}, {2, 2}},  // down
    };
    for (int i = 0; i < 3; ++i)
        p[i] += QPoint(inset[m_direction][i][0], inset[m_direction][i][1]);
    return p;
}

void TArrowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The outline is the fill darkened by 64 per channel, stopping at 0: (0,128,0) gives (0,64,0).
    const QColor edge(std::max(0, m_color.red() - 64), std::max(0, m_color.green() - 64),
                      std::max(0, m_color.blue() - 64));
    painter.setPen(edge);
    painter.setBrush(m_color);
    painter.drawPolygon(InsetCorners());
    DrawPressed(painter);
}

void TArrowButton::DrawPressed(QPainter &painter)
{
    if (!m_pressed)
        return;
    painter.setPen(QColor(0x00, 0xFF, 0x00));
    painter.setBrush(QColor(0x00, 0xFF, 0x00));
    painter.drawPolygon(InsetCorners());
}

void TArrowButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    if (!HitRegion().contains(event->position().toPoint())) {
        // Qt passes an ignored press on to the parent widget, so the area around the arrow does
        // not swallow it.
        event->ignore();
        return;
    }
    m_pressed = true;
    repaint();
    if (!m_timer) {
        m_timer = CreateTimer();
        m_timer->OnTimer = [this] { timerTick(); };
    }
    // The first wait is 400 and later ones 100, so a short press gives just the click of its
    // release.
    m_timer->Start(400);
}

void TArrowButton::timerTick()
{
    m_timer->Start(100);
    // The widget keeps the mouse from the press to the release.
    if (m_pressed) {
        // A click that fails stops the repeat.
        auto stop = qScopeGuard([this] { m_timer->Stop(); });
        click();
        stop.dismiss();
    }
}

void TArrowButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A release counts only after a press that hit the arrow, because nothing else sets m_pressed.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // Cleared before the repaint, or DrawPressed would still fill the arrow in the pressed colour.
    m_pressed = false;
    m_color = QColor(0x00, 0x80, 0x00);
    repaint();
    if (m_timer)
        m_timer->Stop();
    if (rect().contains(event->position().toPoint()))
        click();
}

void TArrowButton::click()
{
    if (OnClick)
        OnClick(this);
}
