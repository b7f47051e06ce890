/*
 * Draws the expand and collapse glyphs in code and keeps them in two image lists of one shared
 * module. Initialization makes the module on demand and publishes it in dmPlusMinus; finalization
 * only lowers a count, and the application object frees the module.
 */
#include "treelist/QelPlusMinusButtons.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

TdmPlusMinus *dmPlusMinus = nullptr;

namespace
{
int g_count = 0;
QPointer<TdmPlusMinus> g_module;

// A boxed plus, minus or dot.
QPixmap glyph(int size, int kind, bool outlook)
{
    QPixmap pixmap(size, size);
    pixmap.fill(outlook ? QColor(Qt::white) : QColor(Qt::transparent));
    QPainter p(&pixmap);
    // Size 15 gives box 11 and mid 7: the frame covers pixels 2 to 12 and the minus runs from 4 to
    // 10, centred on 7.
    const int box = size - 4, left = 2, mid = size / 2;
    if (kind == 2) {
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawPoint(mid, mid);
        return pixmap;
    }
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(Qt::white);
    p.drawRect(left, left, box - 1, box - 1);
    p.setPen(Qt::black);
    p.drawLine(left + 2, mid, left + box - 3, mid);
    if (kind == 0)
        p.drawLine(mid, left + 2, mid, left + box - 3);
    return pixmap;
}
} // namespace

TdmPlusMinus::TdmPlusMinus(QObject *owner)
    : QObject(owner), PlusMinusButtons(new TImageList(this, 15, 15)),
      OutPlusMinusButtons(new TImageList(this, 16, 16))
{
    setObjectName(QStringLiteral("dmPlusMinus"));
    PlusMinusButtons->setObjectName(QStringLiteral("PlusMinusButtons"));
    PlusMinusButtons->DrawingStyle = dsTransparent;
    OutPlusMinusButtons->setObjectName(QStringLiteral("OutPlusMinusButtons"));
    // The loop order fixes the image index, so kind and index must stay equal in both lists.
    for (int kind = 0; kind < 3; ++kind) {
        PlusMinusButtons->Add(glyph(15, kind, false));
        OutPlusMinusButtons->Add(glyph(16, kind, true));
    }
}

void InitializePlusMinusButtons()
{
    // After the count has dropped to zero a module that still lives is used again. The application
    // object must exist by now, or the module has no owner.
    if (g_count++ == 0 && !g_module)
        g_module = new TdmPlusMinus(QCoreApplication::instance());
    dmPlusMinus = g_module;
}

void FinalizePlusMinusButtons()
{
    // The count stops at zero, so a surplus call cannot unbalance later initializations.
    if (g_count > 0)
        --g_count;
}
