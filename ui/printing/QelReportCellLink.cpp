/*
 * Writes report text through a plain QPainter, confined to the given rectangle, and leaves the
 * painter's state as it found it.
 */
#include "ui/printing/QelReportCellLink.h"

#include <QPainter>
#include <algorithm>

// A width of 0 or less becomes 1.
TQelPainterReportLink::TQelPainterReportLink(int lineWidth, QObject *parent)
    : QObject(parent), m_lineWidth(std::max(1, lineWidth))
{
}

void TQelPainterReportLink::ReportTextOut(QPainter &canvas, const QRect &clip, const QString &text,
                                          const QFont &font, const QColor &textColour,
                                          const QColor &background, Qt::Alignment alignment)
{
    if (!clip.isValid())
        return;
    canvas.save();
    // Replaces any clip already set; restore() brings the earlier one back.
    canvas.setClipRect(clip);
    if (background.isValid())
        canvas.fillRect(clip, background);
    canvas.setFont(font);
    canvas.setPen(textColour);
    canvas.drawText(clip, int(alignment), text);
    canvas.restore();
}
