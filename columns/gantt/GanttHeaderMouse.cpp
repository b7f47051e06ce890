// The mouse on a Gantt column's header: the zones that scroll, the drag that pans, the band click
// that steps the zoom, auto-scroll, and the context menu over a cell.
#include "columns/gantt/GanttHeaderMouse.h"

#include "columns/gantt/GanttColumn.h"
#include "columns/gantt/QelScheduleHost.h"
#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistbase/TdxTreeListView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <cmath>

// Turns mouse events on the tree list's widgets into scrolling of the time scale, zoom steps and
// the cell menu. Filter is the entry: it hit-tests the pointer, then HeaderHover sets Zone and
// HeaderPress acts on that zone, so the hover must run before the press. Pan steps and auto-scroll
// ticks both end in ScrollOneStep, where direction 1 moves to earlier dates and 2 to later ones.
// The drag state is static and shared between columns, while timer, direction and speed belong to
// one instance. EndMouse puts the shared state back to rest.
QPoint TGanttHeaderMouse::Press{-1, -1};
int TGanttHeaderMouse::LastDragX = 0;
int TGanttHeaderMouse::Zone = -1;
int TGanttHeaderMouse::DragMode = 0;
bool TGanttHeaderMouse::Dragging = false;

TGanttHeaderMouse::TGanttHeaderMouse(TQelGanttColumn &column) : m_column(column)
{
    m_timer.setInterval(75);
}

void TGanttHeaderMouse::AutoScrollStart(int direction)
{
    // Starting again drops the speed back to 1 and restarts the interval, so callers that run on
    // every mouse move must first check whether the scroll is already going their way.
    m_speed = 1;
    m_tickCount = 0;
    m_direction = direction;
    m_timer.start();
}

void TGanttHeaderMouse::AutoScrollStop()
{
    m_timer.stop();
    m_direction = 0;
}

bool TGanttHeaderMouse::IsAutoScrolling() const
{
    return m_timer.isActive();
}

void TGanttHeaderMouse::AutoScrollTick()
{
    TQelGanttColumn &c = m_column;
    ScrollOneStep(m_direction);
    ++m_tickCount;
    // The first eleven ticks scroll at speed 1; after that the speed grows by one per tick until
    // it reaches AutoScrollMax.
    if (m_tickCount > 10 && m_speed < c.AutoScrollMax)
        ++m_speed;
}

void TGanttHeaderMouse::ScrollOneStep(int direction)
{
    TQelGanttColumn &c = m_column;
    if (direction == 0)
        return;
    // A pan moves by the distance dragged since Press, with no date limit: 12 pixels at 60 minutes
    // each shift the start by 720 minutes.
    if (DragMode == 1) {
        const double minutes = std::round(std::abs(LastDragX - Press.x()) * c.MinutesPerPixel);
        const TDateTime shift = c.MinutesToDate(qint64(minutes));
        c.SetHeaderStart(direction == 1 ? c.HeaderStart - shift : c.HeaderStart + shift);
    } else if (direction == 1) {
        TDateTime limit = c.GetEarliestDate() - c.ScrollStep;
        if (c.ShowDependencies())
            limit -= c.ScrollStep / 2;
        // At or past the limit nothing moves, and the repaint and save below are skipped too.
        // Short of it, std::max trims the last step so that it lands exactly on the limit.
        if (!(c.HeaderStart > limit))
            return;
        c.SetHeaderStart(std::max(limit, c.HeaderStart - c.ScrollStep * m_speed));
    } else {
        // Going later is measured at the header's end. With a ScrollStep of 10 and both extra
        // texts shown, the limit is 2 + 10 + 40 + 35 = 87 past the latest date.
        TDateTime limit = c.GetLatestDate() + 2 + c.ScrollStep;
        if (c.m_ShowPercentComplete)
            limit += 4 * c.ScrollStep;
        if (c.m_ShowFinishDates)
            limit += 3.5 * c.ScrollStep;
        if (!(c.HeaderEnd < limit))
            return;
        c.SetHeaderEnd(std::min(limit, c.HeaderEnd + c.ScrollStep * m_speed));
    }
    c.Repaint();
    c.SaveSettings();
}

// ---------------------------------------------------------------- mouse

void TGanttHeaderMouse::HeaderHover(int x, int y)
{
    TQelGanttColumn &c = m_column;
    // A drag under way skips the bounds test and leaves Zone alone, so it can go on outside the
    // header.
    if (Dragging) {
        DragMove(x, y);
        return;
    }
    const QRect r = c.GetHeaderRect();
    if (!r.contains(x, y))
        return;
    const int w = r.width();
    // The outer quarters scroll and the middle pans. For a width of 200, offsets 0 to 49 give zone
    // 0, 150 to 199 give zone 1, and the rest give 2.
    Zone = x - r.left() < w / 4 ? 0 : r.right() - x < w / 4 ? 1 : 2;
    if (Zone != 2)
        c.TreeList()->setCursor(Qt::PointingHandCursor);
    else
        DragMove(x, y);
}

void TGanttHeaderMouse::HeaderPress(int x, int y, Qt::KeyboardModifiers, Qt::MouseButton button)
{
    TQelGanttColumn &c = m_column;
    Press = QPoint(x, y);
    if (button != Qt::LeftButton)
        return;
    if (Zone == 0)
        AutoScrollStart(1);
    else if (Zone == 1)
        AutoScrollStart(2);
    else if (Zone == 2) {
        // The grab keeps move events coming once the pointer leaves the header; EndMouse releases
        // it.
        c.TreeList()->Header()->viewport()->grabMouse();
        Dragging = true;
    }
}

void TGanttHeaderMouse::DragMove(int x, int y)
{
    TQelGanttColumn &c = m_column;
    TCustomdxTreeList *tree = c.TreeList();
    if (tree->cursor().shape() != Qt::SizeAllCursor)
        tree->setCursor(Qt::SizeAllCursor);
    // HeaderHover also calls this with no drag under way, just to show the pan cursor.
    if (!Dragging)
        return;
    const QRect r = c.GetHeaderRect();
    // Pulling past the left edge scrolls to later dates, the same way as dragging left inside the
    // header; the right edge mirrors it.
    if (x < r.left()) {
        DragMode = 3;
        if (!IsAutoScrolling() || m_direction != 2)
            AutoScrollStart(2);
        tree->setCursor(Qt::SizeHorCursor);
    } else if (x > r.right()) {
        DragMode = 2;
        if (!IsAutoScrolling() || m_direction != 1)
            AutoScrollStart(1);
        tree->setCursor(Qt::SizeHorCursor);
    } else {
        DragMode = 1;
        AutoScrollStop();
        tree->setCursor(Qt::SizeAllCursor);
        // ScrollOneStep reads LastDragX, Press and DragMode, so all three must be set before it
        // runs. Moving Press afterwards starts the next distance from here: with a threshold of 10
        // and a press at 100, x = 92 does nothing and x = 88 pans by 12 pixels.
        LastDragX = x;
        if (Press.x() - x >= c.m_scrollPixels) {
            ScrollOneStep(2);
            Press = QPoint(x, y);
        }
        if (x - Press.x() >= c.m_scrollPixels) {
            ScrollOneStep(1);
            Press = QPoint(x, y);
        }
    }
}

void TGanttHeaderMouse::MouseMoveOutside(int x, int y)
{
    if (Dragging)
        DragMove(x, y);
    else
        EndMouse();
}

void TGanttHeaderMouse::MouseUpOutside()
{
    // EndMouse stops the timer as well but leaves m_direction as it was; this call clears it.
    AutoScrollStop();
    EndMouse();
}

void TGanttHeaderMouse::EndMouse()
{
    TQelGanttColumn &c = m_column;
    DragMode = 0;
    Zone = -1;
    Press = QPoint(-1, -1);
    m_timer.stop();
    Dragging = false;
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (c.TreeList())
        c.TreeList()->unsetCursor();
}

bool TGanttHeaderMouse::Filter(QObject *watched, QEvent *event)
{
    TQelGanttColumn &c = m_column;
    TCustomdxTreeList *tree = c.TreeList();
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!tree || !widget || c.Designing)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::ContextMenu) {
        if (!c.Visible())
            return false;
        auto *e = static_cast<QContextMenuEvent *>(event);
        const QPoint pos = tree->mapFromGlobal(e->globalPos());
        const TdxTreeListHitInfo hit = tree->GetHitInfo(pos);
        if (hit.node && hit.column == c.Index() && hit.hitType == htLabel) {
            if (IQelScheduleHost *host = ScheduleHostOf(tree))
                host->HideScheduleNodeHint();
            c.RefreshMenuChecks();
            c.m_menu->popup(e->globalPos());
            return true;
        }
        return false;
    }
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    auto *e = static_cast<QMouseEvent *>(event);
    // Move events carry no button of their own, so the left-button test applies to presses and
    // releases only.
    if (type != QEvent::MouseMove && e->button() != Qt::LeftButton)
        return false;
    // While a cell is edited or a header is dragged, events are left to the tree, unless a band
    // press or a pan is already in progress here.
    const bool idle = !tree->Editing() && !tree->HeaderDragging;
    if (!idle && !m_headerPressed && !Dragging)
        return false;
    // Ends a pan or auto-scroll wherever the button comes up. It clears Dragging before the hit
    // test below, so a release off the header falls through to the tree.
    if (type == QEvent::MouseButtonRelease && !m_headerPressed)
        EndMouse();
    const QPoint pos = widget->mapTo(tree, e->position().toPoint());
    const TdxTreeListHitInfo hit = tree->GetHitInfo(pos);
    const bool onHeader =
        (hit.hitType == htColumn || hit.hitType == htFilterButton) && hit.column == c.Index();
    const bool onBand = hit.hitType == htBand && hit.band == c.BandIndex();
    if (!onHeader && !onBand && !Dragging) {
        if (type == QEvent::MouseButtonRelease)
            m_headerPressed = false;
        return false;
    }
    if (type == QEvent::MouseMove) {
        if (onHeader) {
            HeaderHover(pos.x(), pos.y());
            return true;
        }
        if (onBand && !Dragging) {
            EndMouse();
            return false;
        }
        MouseMoveOutside(pos.x(), pos.y());
        return true;
    }
    if (type == QEvent::MouseButtonPress) {
        if (!tree->hasFocus())
            tree->setFocus();
        if (onBand) {
            m_headerPressed = true;
            return false;
        }
        if (hit.node && hit.node != tree->FocusedNode()) {
            tree->SetFocusedNode(hit.node);
            tree->SelectNode(hit.node, true);
            return true;
        }
        // The hover refreshes Zone for this exact point, since the press decides by it.
        HeaderHover(pos.x(), pos.y());
        HeaderPress(pos.x(), pos.y(), e->modifiers(), e->button());
        return true;
    }
    // Left button up.
    const bool pressed = m_headerPressed;
    m_headerPressed = false;
    EndMouse();
    // The zoom steps only if both press and release were on the band. A release here after a press
    // elsewhere falls to the next test and is swallowed.
    if (onBand && pressed) {
        c.CycleZoom();
        if (IQelScheduleHost *host = ScheduleHostOf(tree))
            host->NotifyColumnWidthChanged(c.Index(), 0);
        return false;
    }
    if (!onHeader) {
        MouseUpOutside();
        return true;
    }
    // EndMouse has reset the zone and cursor, so they are worked out again for a pointer that may
    // not move.
    HeaderHover(pos.x(), pos.y());
    return true;
}
