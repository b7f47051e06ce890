/*
 * Paints the pictures of element types with QPainter and loads them into image lists.
 * DrawElementImage fills a pixmap, centres a square in it and picks the drawing by type, inline or
 * through a shape helper. The helpers set only the brush and count on the pen and antialiasing
 * already put on the painter. Shapes are laid out as fractions of the square, so they follow the
 * requested size. FillElementImageList turns a map of indexes into a gapless run of such pictures.
 */
#include "ui/QelElementImages.h"

#include <QPainter>
#include <QPainterPath>

namespace
{

struct TPalette {
    QColor Line{60, 60, 60};
    QColor Folder{240, 200, 80};
    QColor Project{70, 130, 200};
    QColor Person{90, 160, 90};
    QColor Building{170, 120, 80};
    QColor Queue{150, 90, 170};
    QColor Account{200, 80, 70};
    QColor Sheet{235, 235, 235};
    QColor Coin{230, 180, 40};
    QColor Tag{120, 180, 210};
    QColor Chart{60, 150, 110};
};

void drawFolder(QPainter &p, const QRectF &r, const TPalette &c)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top() + r.height() * 0.2);
    path.lineTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.2);
    path.lineTo(r.left() + r.width() * 0.5, r.top() + r.height() * 0.35);
    path.lineTo(r.right(), r.top() + r.height() * 0.35);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setBrush(c.Folder);
    p.drawPath(path);
}

void drawPerson(QPainter &p, const QRectF &r, const QColor &colour)
{
    p.setBrush(colour);
    const qreal head = r.height() * 0.4;
    p.drawEllipse(QRectF(r.center().x() - head / 2, r.top(), head, head));
    // Angles count in sixteenths of a degree, so this is the upper half of an ellipse. It starts
    // at 0.4 of the height and is 1.1 high, which puts its flat edge at 0.95, just inside the
    // rectangle.
    p.drawChord(QRectF(r.left() + r.width() * 0.15, r.top() + head, r.width() * 0.7, r.height() * 1.1), 0,
                180 * 16);
}

void drawBuilding(QPainter &p, const QRectF &r, const TPalette &c, int floors)
{
    p.setBrush(c.Building);
    const QRectF body(r.left() + r.width() * 0.2, r.top(), r.width() * 0.6, r.height());
    p.drawRect(body);
    p.setBrush(Qt::white);
    // One step more than the floors leaves wall below the lowest window. With 3 floors and a
    // height of 16 the step is 4, and the first window runs from 2.8 to 4.8.
    const qreal step = body.height() / (floors + 1);
    for (int i = 1; i <= floors; ++i)
        p.drawRect(QRectF(body.left() + body.width() * 0.25, body.top() + step * i - step * 0.3,
                          body.width() * 0.5, step * 0.5));
}

void drawSheet(QPainter &p, const QRectF &r, const QColor &colour, int lines)
{
    p.setBrush(colour);
    const QRectF sheet(r.left() + r.width() * 0.2, r.top(), r.width() * 0.6, r.height());
    p.drawRect(sheet);
    const qreal step = sheet.height() / (lines + 1);
    for (int i = 1; i <= lines; ++i)
        p.drawLine(QPointF(sheet.left() + 2, sheet.top() + step * i),
                   QPointF(sheet.right() - 2, sheet.top() + step * i));
}

} // namespace

QPixmap DrawElementImage(TQelElementType type, QSize size, bool transparent)
{
    QPixmap image(size);
    // A new pixmap holds undefined pixels, so it has to be filled before the painter draws on it.
    image.fill(transparent ? Qt::transparent : Qt::white);
    const TPalette c;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.Line, 1));
    // A square drawing area centred in the picture, one pixel in from its edges.
    const int side = qMax(qMin(size.width(), size.height()) - 2, 1);
    // A 20 by 16 picture gives a side of 14 and a square at (3, 1).
    const QRectF r((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side);
    switch (type) {
    case pmeFOLDER:
        drawFolder(p, r, c);
        break;
    case pmePROJECT:
        p.setBrush(c.Project);
        p.drawRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.3));
        p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.35, r.width() * 0.45, r.height() * 0.65));
        p.drawRect(QRectF(r.left() + r.width() * 0.55, r.top() + r.height() * 0.35, r.width() * 0.45,
                          r.height() * 0.65));
        break;
    case pmeCUSTOM: // the hidden root of a tree
        p.setBrush(c.Line);
        p.drawEllipse(r.adjusted(r.width() * 0.3, r.height() * 0.3, -r.width() * 0.3, -r.height() * 0.3));
        break;
    case pmeQUEUE:
        p.setBrush(c.Queue);
        // Bars start every 0.34 of the height and are 0.28 high, so the last one ends at 0.96.
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.34 * i, r.width(), r.height() * 0.28));
        break;
    case pmeORGANIZATION:
        drawBuilding(p, r, c, 3);
        break;
    case pmeOFFICE:
        drawBuilding(p, r, c, 1);
        break;
    case pmeGROUP:
    case pmeDEPARTMENT:
        // The darker figure goes first because the front one, lower and to the left, overlaps it.
        drawPerson(p, r.adjusted(r.width() * 0.3, 0, 0, -r.height() * 0.2), c.Person.darker(130));
        drawPerson(p, r.adjusted(0, r.height() * 0.2, -r.width() * 0.3, 0), c.Person);
        break;
    case pmeRESOURCE:
        drawPerson(p, r, c.Person);
        break;
    case pmeSHAREDACCOUNT:
        p.setBrush(c.Account);
        p.drawEllipse(r);
        p.setPen(QPen(Qt::white, qMax(1.0, side / 8.0)));
        p.drawLine(QPointF(r.center().x(), r.top() + side * 0.2),
                   QPointF(r.center().x(), r.bottom() - side * 0.2));
        break;
    case pmeWORKITEM:
        drawSheet(p, r, c.Account.lighter(150), 3);
        break;
    case pmeCURRENCY: {
        p.setBrush(c.Coin);
        p.drawEllipse(r);
        p.setPen(QPen(c.Line, qMax(1.0, side / 10.0)));
        const QRectF in = r.adjusted(side * 0.3, side * 0.25, -side * 0.3, -side * 0.25);
        p.drawLine(QPointF(in.center().x(), in.top()), QPointF(in.center().x(), in.bottom()));
        // Both arcs sweep 270 degrees anticlockwise. This one starts at three o'clock and leaves
        // its lower right open; the next starts at nine o'clock and leaves its upper left open.
        // They touch at the centre and form an S.
        p.drawArc(QRectF(in.left(), in.top() + in.height() * 0.15, in.width(), in.height() * 0.35), 0,
                  270 * 16);
        p.drawArc(QRectF(in.left(), in.center().y(), in.width(), in.height() * 0.35), 180 * 16, 270 * 16);
        break;
    }
    case pmeACTIVITY: { // a label tag
        QPainterPath tag;
        tag.moveTo(r.left(), r.top() + r.height() * 0.3);
        tag.lineTo(r.left() + r.width() * 0.65, r.top() + r.height() * 0.3);
        tag.lineTo(r.right(), r.center().y());
        tag.lineTo(r.left() + r.width() * 0.65, r.bottom() - r.height() * 0.3);
        tag.lineTo(r.left(), r.bottom() - r.height() * 0.3);
        tag.closeSubpath();
        p.setBrush(c.Tag);
        p.drawPath(tag);
        p.setBrush(Qt::white);
        p.drawEllipse(
            QRectF(r.left() + r.width() * 0.6, r.center().y() - side * 0.06, side * 0.12, side * 0.12));
        break;
    }
    case pmeFINANCE: // a bar chart
        p.setBrush(c.Chart);
        for (int i = 0; i < 3; ++i) {
            // Heights are 0.4, 0.7 and 1.0 of the square, measured up from its bottom edge.
            const qreal h = r.height() * (0.4 + 0.3 * i);
            p.drawRect(QRectF(r.left() + r.width() * 0.34 * i, r.bottom() - h, r.width() * 0.28, h));
        }
        break;
    default:
        drawSheet(p, r, c.Sheet, 2);
        break;
    }
    return image;
}

// Relies on the map iterating in ascending key order, with next equal to the number of pictures
// added so far. Keys 1 and 3 give empty, picture, empty, picture. An empty map leaves the list
// empty.
void FillElementImageList(TImageList &list, const QMap<int, TQelElementType> &images)
{
    list.Clear();
    if (images.isEmpty())
        return;
    const bool transparent = list.DrawingStyle == dsTransparent;
    QPixmap empty(list.Size());
    empty.fill(Qt::transparent);
    int next = 0;
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        // Negative keys come first in the map and are no list positions; next stays at 0 past
        // them.
        if (it.key() < 0)
            continue;
        for (; next < it.key(); ++next)
            list.Add(empty);
        list.Add(DrawElementImage(it.value(), list.Size(), transparent));
        ++next;
    }
}
