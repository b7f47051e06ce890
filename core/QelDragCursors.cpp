/*
 * Supplies the drag-and-drop cursors as pictures painted in code. At program start
 * RegisterQelDragCursors hands TScreenCursors one factory per cursor id, and a factory calls
 * QelDragCursorImage when it is run. That function combines the small Draw helpers on a 32 x 32
 * canvas: item frame, target mark and plus box as the id requires, then the arrow. Names, range
 * check and registration loop all rely on the ids running without gaps from crAcceptNone to
 * crMove.
 */
#include "core/QelDragCursors.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace
{

// Indexed by id - crAcceptNone, so the order must follow the cursor ids; a new id needs its name
// at the same position.
constexpr const char *kNames[] = {
    "CRACCEPTNONE",      "CRACCEPTLEVEL", "CRACCEPTCHILD", "CRCOPYNONE",    "CRCOPYLEVEL",
    "CRCOPYCHILD",       "CRGOTO",        "CRSCROLLLEFT",  "CRSCROLLRIGHT", "CRSCROLLLEFTPLUS",
    "CRSCROLLRIGHTPLUS", "CRDEPENDENCY",  "CRMOVE",
};

bool IsDragCursor(TCursor id)
{
    return id >= crAcceptNone && id <= crMove;
}

void DrawArrow(QPainter &p)
{
    QPainterPath arrow;
    // The tip lies in the top left pixel, which is where QelDragCursorHotSpot points. The path is
    // closed and filled white, so the arrow stays readable on dark backgrounds.
    arrow.moveTo(0.5, 0.5);
    arrow.lineTo(0.5, 15.5);
    arrow.lineTo(4.5, 11.5);
    arrow.lineTo(7.5, 17.5);
    arrow.lineTo(9.5, 16.5);
    arrow.lineTo(6.5, 10.5);
    arrow.lineTo(11.5, 10.5);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
}

// The dragged item: a small dotted frame below the arrow.
void DrawItemFrame(QPainter &p)
{
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(10.5, 18.5, 12, 8));
}

void DrawPlus(QPainter &p)
{
    p.setPen(QPen(Qt::black, 1));
    // The white fill covers what lies beneath, so the box has to be drawn after the frame, line or
    // scroll arrow it overlaps.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(22.5, 22.5, 8, 8));
    p.drawLine(QPointF(24.5, 26.5), QPointF(28.5, 26.5));
    p.drawLine(QPointF(26.5, 24.5), QPointF(26.5, 28.5));
}

void DrawNo(QPainter &p)
{
    p.setPen(QPen(Qt::red, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(12, 12, 10, 10));
    p.drawLine(QPointF(14, 20), QPointF(20, 14));
}

// Beside the target: a line level with the item.
void DrawLevelMark(QPainter &p)
{
    p.setPen(QPen(Qt::blue, 2));
    // Runs at y = 30, clear of the item frame, whose lower edge is at 26.5.
    p.drawLine(QPointF(12, 30), QPointF(30, 30));
}

// Under the target: a bent line that steps in.
void DrawChildMark(QPainter &p)
{
    p.setPen(QPen(Qt::blue, 2));
    p.drawLine(QPointF(13, 22), QPointF(13, 30));
    p.drawLine(QPointF(13, 30), QPointF(30, 30));
}

void DrawHorizontalArrow(QPainter &p, bool left)
{
    // The two directions mirror each other around x = 21: the tip is at 13 or 29 and the base of
    // the head at 19 or 23. The shaft reaches one pixel into the head, so no gap shows between
    // them.
    QPolygonF head;
    if (left)
        head << QPointF(13, 24) << QPointF(19, 18) << QPointF(19, 30);
    else
        head << QPointF(29, 24) << QPointF(23, 18) << QPointF(23, 30);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::black);
    p.drawPolygon(head);
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(left ? QPointF(18, 24) : QPointF(13, 24), left ? QPointF(29, 24) : QPointF(24, 24));
}

void DrawDependency(QPainter &p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(10.5, 18.5, 7, 5));
    p.drawRect(QRectF(22.5, 25.5, 7, 5));
    // The connector leaves the first box at half its height, y = 21, turns down at x = 20 and
    // meets the second box at half its height, y = 28.
    p.drawLine(QPointF(17.5, 21), QPointF(20, 21));
    p.drawLine(QPointF(20, 21), QPointF(20, 28));
    p.drawLine(QPointF(20, 28), QPointF(22, 28));
}

void DrawMove(QPainter &p)
{
    // A cross centred on (21, 23) with a filled head on each arm. It is placed right of and below
    // the hot spot to leave room for the arrow.
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(21, 15), QPointF(21, 31));
    p.drawLine(QPointF(13, 23), QPointF(29, 23));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF() << QPointF(21, 13) << QPointF(18, 17) << QPointF(24, 17));
    p.drawPolygon(QPolygonF() << QPointF(21, 31) << QPointF(18, 27) << QPointF(24, 27));
    p.drawPolygon(QPolygonF() << QPointF(12, 23) << QPointF(16, 20) << QPointF(16, 26));
    p.drawPolygon(QPolygonF() << QPointF(30, 23) << QPointF(26, 20) << QPointF(26, 26));
}

} // namespace

const char *QelDragCursorName(TCursor id)
{
    // The range check comes first, since an id outside it would index past the table; such an id
    // gets an empty name.
    return IsDragCursor(id) ? kNames[id - crAcceptNone] : "";
}

QPoint QelDragCursorHotSpot(TCursor)
{
    // One hot spot serves all ids, because each picture carries the same arrow. Moving the arrow's
    // tip means changing this point too.
    return {0, 0};
}

QImage QelDragCursorImage(TCursor id)
{
    if (!IsDragCursor(id))
        return {};
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before painting; whatever stays
    // unpainted is transparent in the cursor.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (id) {
    case crAcceptNone:
        DrawItemFrame(p);
        break;
    case crAcceptLevel:
        DrawItemFrame(p);
        DrawLevelMark(p);
        break;
    case crAcceptChild:
        DrawItemFrame(p);
        DrawChildMark(p);
        break;
    case crCopyNone:
        // The no sign marks a target that takes no copy, and the plus box still shows that a copy
        // is being dragged. crAcceptNone has neither, just the frame.
        DrawItemFrame(p);
        DrawNo(p);
        DrawPlus(p);
        break;
    case crCopyLevel:
        DrawItemFrame(p);
        DrawLevelMark(p);
        DrawPlus(p);
        break;
    case crCopyChild:
        DrawItemFrame(p);
        DrawChildMark(p);
        DrawPlus(p);
        break;
    case crGoto:
        DrawItemFrame(p);
        DrawHorizontalArrow(p, false);
        break;
    case crScrollLeft:
        DrawHorizontalArrow(p, true);
        break;
    case crScrollRight:
        DrawHorizontalArrow(p, false);
        break;
    case crScrollLeftPlus:
        DrawHorizontalArrow(p, true);
        DrawPlus(p);
        break;
    case crScrollRightPlus:
        DrawHorizontalArrow(p, false);
        DrawPlus(p);
        break;
    case crDependency:
        DrawDependency(p);
        break;
    case crMove:
        DrawMove(p);
        break;
    default:
        break;
    }
    // Drawn last for each id, so no frame or mark can cover the pointer.
    DrawArrow(p);
    return image;
}

void RegisterQelDragCursors()
{
    for (TCursor id = crAcceptNone; id <= crMove; ++id) {
        // An id that already has a cursor keeps it, and calling the function again changes
        // nothing.
        if (TScreenCursors::IsRegistered(id))
            continue;
        // The id is captured by value because the factory can run after the loop has ended.
        // Building the QPixmap inside it matters too: a pixmap needs the GUI application, which is
        // still being constructed when startup functions run.
        TScreenCursors::Register(id, [id] {
            const QPoint hot = QelDragCursorHotSpot(id);
            return QCursor(QPixmap::fromImage(QelDragCursorImage(id)), hot.x(), hot.y());
        });
    }
}

// Registered as the program starts; the pictures are drawn when a cursor is first shown.
Q_COREAPP_STARTUP_FUNCTION(RegisterQelDragCursors)
