// The mouse on a Gantt column's header and band: which zone the pointer is in, the press that
// starts auto-scroll or a pan, the drag, the band click that steps the zoom, and the context menu
// over a cell. Owned by the column, which filters the tree list's widgets through it.
#pragma once

#include <QPoint>
#include <QTimer>

class QEvent;
class QObject;
class TQelGanttColumn;

class TGanttHeaderMouse
{
public:
    explicit TGanttHeaderMouse(TQelGanttColumn &column);

    void HeaderHover(int x, int y);
    void HeaderPress(int x, int y, Qt::KeyboardModifiers shift, Qt::MouseButton button);
    void DragMove(int x, int y);
    void MouseMoveOutside(int x, int y);
    void MouseUpOutside();
    void EndMouse();
    void AutoScrollStart(int direction);
    void AutoScrollStop();
    bool IsAutoScrolling() const;
    void AutoScrollTick();
    void ScrollOneStep(int direction);
    // The column's event filter on the tree list's widgets.
    bool Filter(QObject *watched, QEvent *event);

    QTimer *Timer() { return &m_timer; }
    int Speed() const { return m_speed; }
    int Direction() const { return m_direction; }

    // Shared by every Gantt column: one pointer drives one header at a time.
    static QPoint Press;
    static int LastDragX;
    static int Zone;
    static int DragMode;
    static bool Dragging;

private:
    TQelGanttColumn &m_column;
    QTimer m_timer;
    int m_direction = 0;
    int m_speed = 1;
    int m_tickCount = 0;
    bool m_headerPressed = false;
};
