/*
 * Resolves a stored colour to a real one and splits it into channels, which TintColor shifts one
 * by one in integer arithmetic.
 */
#include "core/ColorUtils.h"

#include <QGuiApplication>
#include <algorithm>

QColor TColor::ToQColor() const
{
    if (!m_system)
        return QColor::fromRgb(QRgb(0xFF000000u | m_rgb));
    // Without a QGuiApplication there is no application palette to ask, so a default one is used.
    const QPalette palette = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                 ? QGuiApplication::palette()
                                 : QPalette();
    QColor c = palette.color(QPalette::Active, m_role);
    c.setAlpha(255);
    return c;
}

TRGBParts ColorToRGBParts(const TColor &color)
{
    const QColor c = color.ToQColor();
    return {quint8(c.red()), quint8(c.green()), quint8(c.blue())};
}

namespace
{

// round(c + 9 * (255 - c) * amount / 1000) in exact integer arithmetic, ties to the even neighbour.
qint64 LightenChannel(int c, int amount)
{
    const qint64 num = qint64(c) * 1000 + qint64(9) * (255 - c) * amount;
    qint64 q = num / 1000;
    qint64 r = num % 1000;
    if (r < 0) { // floor division
        r += 1000;
        --q;
    }
    // Channel 5 with amount 2 gives num 9500, and the tie at 9 goes up to the even 10; amount 6
    // gives 18500, which stays at 18.
    if (r > 500 || (r == 500 && (q & 1)))
        ++q;
    return q;
}

int TintChannel(int c, int amount)
{
    const qint64 v = c > 125 ? qint64(c) - amount : LightenChannel(c, amount);
    return int(std::clamp<qint64>(v, 0, 255));
}

} // namespace

QColor TintColor(const TColor &color, int amount)
{
    const TRGBParts p = ColorToRGBParts(color);
    return QColor(TintChannel(p.Red, amount), TintChannel(p.Green, amount), TintChannel(p.Blue, amount));
}
