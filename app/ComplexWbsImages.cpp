/*
 * Paints small command pictures in code and puts them at fixed positions of an image list. The two
 * public functions pair a position with a drawing routine, a named one or a lambda. The place
 * function prepares a transparent canvas and a centred square, lets the routine paint inside it
 * and replaces the image at that position, so a repeated call overwrites the same pictures.
 */
#include "app/ComplexWbsImages.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "platform/controls/ImageList.h"

namespace
{

void place(TImageList &list, int index, const std::function<void(QPainter &, const QRectF &)> &draw)
{
    // An index must exist before it can be replaced: with 3 images and index 5, three transparent
    // ones are added and the count becomes 6.
    while (list.Count() <= index) {
        QPixmap empty(list.Width(), list.Height());
        empty.fill(Qt::transparent);
        list.Add(empty);
    }
    QPixmap image(list.Width(), list.Height());
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    // Keeps 2 pixels free around the square: a 16 by 16 list gives a side of 12 starting at (2,
    // 2).
    const qreal side = std::min(list.Width(), list.Height()) - 4;
    draw(p, QRectF((list.Width() - side) / 2, (list.Height() - side) / 2, side, side));
    // Painting ends before the list gets the pixmap, so that no painter is still active on it.
    p.end();
    list.Replace(index, image);
}

void drawDelete(QPainter &p, const QRectF &r)
{
    // a red cross
    p.setPen(QPen(QColor(200, 50, 40), 3, Qt::SolidLine, Qt::RoundCap));
    const QRectF in = r.adjusted(2, 2, -2, -2);
    p.drawLine(in.topLeft(), in.bottomRight());
    p.drawLine(in.topRight(), in.bottomLeft());
}

void drawRefresh(QPainter &p, const QRectF &r)
{
    // a circular arrow
    p.setPen(QPen(QColor(40, 120, 60), 2.5, Qt::SolidLine, Qt::RoundCap));
    const QRectF in = r.adjusted(2, 2, -2, -2);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc runs from the top over the left and bottom to the right, leaving the upper right quarter
    // open for the arrow head.
    p.drawArc(in, 90 * 16, 270 * 16);
    QPainterPath head;
    head.moveTo(in.center().x(), in.top() - 3);
    head.lineTo(in.center().x() + 5, in.top());
    head.lineTo(in.center().x(), in.top() + 3);
    head.closeSubpath();
    p.setBrush(QColor(40, 120, 60));
    p.drawPath(head);
}

void drawLens(QPainter &p, const QRectF &r)
{
    // a magnifying glass
    const QRectF lens(r.left(), r.top(), r.width() * 0.65, r.height() * 0.65);
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(lens);
    p.setPen(QPen(QColor(60, 60, 60), 2.5));
    // 0.35 of the width both right and down is about 0.49 along the diagonal, so the handle starts
    // at the rim.
    p.drawLine(lens.center() + QPointF(lens.width() * 0.35, lens.height() * 0.35), r.bottomRight());
}

} // namespace

void AddComplexWbsCommandImages(TImageList &list)
{
    // The highest position comes first, so this call does any growing that the list needs.
    place(list, 372, drawLens);   // Find
    place(list, 87, drawDelete);  // Delete
    place(list, 93, drawRefresh); // Refresh All and send
    // Edit properties: a pencil.
    place(list, 65, [](QPainter &p, const QRectF &r) {
        p.setPen(QPen(QColor(200, 150, 40), 4, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(r.bottomLeft() + QPointF(3, -3), r.topRight() + QPointF(-2, 2));
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.drawLine(r.bottomLeft() + QPointF(1, -1), r.bottomLeft() + QPointF(3, -3));
    });
    // Associate accounts: two linked rings.
    place(list, 370, [](QPainter &p, const QRectF &r) {
        p.setPen(QPen(QColor(200, 80, 70), 2));
        p.drawEllipse(QRectF(r.left(), r.top() + r.height() * 0.25, r.width() * 0.6, r.height() * 0.5));
        p.setPen(QPen(QColor(70, 130, 200), 2));
        p.drawEllipse(QRectF(r.left() + r.width() * 0.4, r.top() + r.height() * 0.25, r.width() * 0.6,
                             r.height() * 0.5));
    });
}

void AddGlobalCommandImages(TImageList &list)
{
    place(list, 10, drawRefresh); // Refresh
    place(list, 15, drawDelete);  // Delete
    // Sounds like: the lens over a wave.
    place(list, 4, [](QPainter &p, const QRectF &r) {
        drawLens(p, r);
        QPainterPath wave;
        const QRectF lens(r.left(), r.top(), r.width() * 0.65, r.height() * 0.65);
        wave.moveTo(lens.left() + 2, lens.center().y());
        wave.cubicTo(lens.center().x() - 2, lens.top(), lens.center().x() + 2, lens.bottom(),
                     lens.right() - 2, lens.center().y());
        // drawLens leaves its blue brush set, which would fill the open wave.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(40, 80, 160), 1.5));
        p.drawPath(wave);
    });
}
