/*
 * Draws the two double-chevron glyphs in code and keeps them, in an enabled and a disabled colour,
 * in one shared module. InitializeDDButtonImages must run before dmQelDDButtonImages is read, as
 * the pointer is null until then.
 */
#include "treelist/toolbar/QelDDButtonImages.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

TdmQelDDButtonImages *dmQelDDButtonImages = nullptr;

namespace
{
int g_count = 0;
QPointer<TdmQelDDButtonImages> g_module;

// A double chevron pointing right (index 0) or left (index 1).
QPixmap glyph(int index, const QColor &colour)
{
    QPixmap pixmap(24, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // With x at 6 and then at 12, the pair of chevrons spans 6 to 17 of the 24 pixels.
    for (int step = 0; step < 2; ++step) {
        const int x = 6 + step * 6;
        const QPolygon right({QPoint(x, 4), QPoint(x + 5, 9), QPoint(x, 14)});
        const QPolygon left({QPoint(x + 5, 4), QPoint(x, 9), QPoint(x + 5, 14)});
        p.drawPolygon(index == 0 ? right : left);
    }
    return pixmap;
}
} // namespace

TdmQelDDButtonImages::TdmQelDDButtonImages(QObject *owner)
    : QObject(owner), DDButtonImg(new TImageList(this, 24, 18)), DDButtonDis(new TImageList(this, 24, 18))
{
    setObjectName(QStringLiteral("dmQelDDButtonImages"));
    DDButtonImg->setObjectName(QStringLiteral("DDButtonImg"));
    DDButtonDis->setObjectName(QStringLiteral("DDButtonDis"));
    DDButtonImg->DrawingStyle = dsTransparent;
    DDButtonDis->DrawingStyle = dsTransparent;
    for (int index = 0; index < 2; ++index) {
        DDButtonImg->Add(glyph(index, QColor(0x00, 0x40, 0x80)));
        DDButtonDis->Add(glyph(index, QColor(0xA0, 0xA0, 0xA0)));
    }
}

void InitializeDDButtonImages()
{
    // The application object owns the module and deletes it with itself; the guarded pointer then
    // reads null, while a module still alive is used again.
    if (g_count++ == 0 && !g_module)
        g_module = new TdmQelDDButtonImages(QCoreApplication::instance());
    dmQelDDButtonImages = g_module;
}

void FinalizeDDButtonImages()
{
    if (g_count > 0)
        --g_count;
}
