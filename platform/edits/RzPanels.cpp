/*
 * Draws a captioned panel, a docked panel the user resizes by dragging a bar, and a two-pane
 * splitter with a dotted handle. In the size panel the alignment decides which edge holds the bar,
 * and SizeBarRect, the margins, the cursor and the drag direction follow from it. A drag runs from
 * press through move to release, with the start point and start size kept in between. The splitter
 * makes its handles through createHandle, and these call back into PaintHotSpot to be drawn.
 */
#include "platform/edits/RzPanels.h"

#include <QMouseEvent>
#include <QPainter>

void TRzPanel::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void TRzPanel::Paint(QPainter &painter)
{
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(2, 0, -2, 0), int(m_alignment | Qt::AlignVCenter), Caption());
}

// ---------------------------------------------------------------- size panel

TRzSizePanel::TRzSizePanel(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    // Without tracking, moves arrive only while a button is down, and the cursor could not change
    // over the bar.
    setMouseTracking(true);
}

void TRzSizePanel::SetAlign(TAlign align)
{
    ::SetAlign(this, align);
    updateMargins();
    update();
}

void TRzSizePanel::SetSizeBarWidth(int width)
{
    // 0 means no bar: nothing is painted and no drag starts.
    m_barWidth = qMax(0, width);
    updateMargins();
    update();
}

bool TRzSizePanel::HorizontalBar() const
{
    return Align() == alTop || Align() == alBottom;
}

// The bar lies on the edge away from the docked side: a top panel 100 wide and 40 high with a bar
// width of 4 has its bar at y 36, 100 by 4.
QRect TRzSizePanel::SizeBarRect() const
{
    const int w = m_barWidth;
    switch (Align()) {
    case alTop:
        return QRect(0, height() - w, width(), w);
    case alBottom:
        return QRect(0, 0, width(), w);
    case alRight:
        return QRect(0, 0, w, height());
    default:
        return QRect(width() - w, 0, w, height());
    }
}

// Reserves the strip SizeBarRect returns, so the two switches must agree on the edge.
void TRzSizePanel::updateMargins()
{
    const int w = m_barWidth;
    switch (Align()) {
    case alTop:
        setContentsMargins(0, 0, 0, w);
        break;
    case alBottom:
        setContentsMargins(0, w, 0, 0);
        break;
    case alRight:
        setContentsMargins(w, 0, 0, 0);
        break;
    default:
        setContentsMargins(0, 0, w, 0);
        break;
    }
}

void TRzSizePanel::PaintSizeBar(QPainter &painter, const QRect &bar)
{
    painter.fillRect(bar, palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Light));
    if (HorizontalBar())
        painter.drawLine(bar.topLeft(), bar.topRight());
    else
        painter.drawLine(bar.topLeft(), bar.bottomLeft());
}

void TRzSizePanel::paintEvent(QPaintEvent *)
{
    if (m_barWidth <= 0)
        return;
    QPainter painter(this);
    PaintSizeBar(painter, SizeBarRect());
}

void TRzSizePanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_barWidth > 0 &&
        SizeBarRect().contains(event->position().toPoint())) {
        m_dragging = true;
        // Global coordinates, because a bottom or right panel moves under the pointer as it grows.
        m_dragStart = event->globalPosition().toPoint();
        m_sizeAtStart = size();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TRzSizePanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        const bool over = m_barWidth > 0 && SizeBarRect().contains(event->position().toPoint());
        setCursor(over ? (HorizontalBar() ? Qt::SizeVerCursor : Qt::SizeHorCursor) : Qt::ArrowCursor);
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The change is measured from the press, so clamping on the way does not add up. A bottom
    // panel grows upwards: 100 high, pointer up 20, d.y() is -20 and the height becomes 120. The
    // lower limit keeps the bar in reach.
    const QPoint d = event->globalPosition().toPoint() - m_dragStart;
    switch (Align()) {
    case alTop:
        setFixedHeight(qMax(m_barWidth, m_sizeAtStart.height() + d.y()));
        break;
    case alBottom:
        setFixedHeight(qMax(m_barWidth, m_sizeAtStart.height() - d.y()));
        break;
    case alRight:
        setFixedWidth(qMax(m_barWidth, m_sizeAtStart.width() - d.x()));
        break;
    default:
        setFixedWidth(qMax(m_barWidth, m_sizeAtStart.width() + d.x()));
        break;
    }
    if (parentWidget())
        AlignControls(parentWidget());
}

void TRzSizePanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- splitter

TRzSplitterHandle::TRzSplitterHandle(Qt::Orientation orientation, TRzSplitter *splitter)
    : QSplitterHandle(orientation, splitter)
{
}

void TRzSplitterHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The cast holds because the handle's constructor takes only a TRzSplitter.
    static_cast<TRzSplitter *>(splitter())->PaintHotSpot(painter, rect());
}

TRzSplitter::TRzSplitter(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
    m_panes[0] = new TRzSplitterPane(this);
    m_panes[1] = new TRzSplitterPane(this);
    addWidget(m_panes[0]);
    addWidget(m_panes[1]);
}

QSplitterHandle *TRzSplitter::createHandle()
{
    return new TRzSplitterHandle(orientation(), this);
}

int TRzSplitter::Position() const
{
    const QList<int> s = sizes();
    return s.isEmpty() ? 0 : s.first();
}

void TRzSplitter::SetPosition(int position)
{
    const QList<int> s = sizes();
    const int total = s.size() == 2 ? s[0] + s[1] : 0;
    if (total <= 0) {
        setSizes({position, position});
        return;
    }
    // With a total of 300, a position of 250 asks for 250 and 50, and 400 is cut to 300 and 0.
    position = qBound(0, position, total);
    setSizes({position, total - position});
}

void TRzSplitter::PaintHotSpot(QPainter &painter, const QRect &bar)
{
    painter.fillRect(bar, palette().color(QPalette::Button));
    // Dots are drawn only with both panes shown; isVisibleTo leaves the splitter's own visibility
    // out of the test.
    if (!m_panes[0]->isVisibleTo(this) || !m_panes[1]->isVisibleTo(this))
        return;
    painter.setPen(palette().color(QPalette::Dark));
    const QPoint c = bar.center();
    // Five dots 3 pixels apart, from -6 to 6 around the centre along the bar.
    for (int i = -2; i <= 2; ++i) {
        if (orientation() == Qt::Horizontal)
            painter.drawPoint(c.x(), c.y() + 3 * i);
        else
            painter.drawPoint(c.x() + 3 * i, c.y());
    }
}
