// The painting of one Gantt column: each row's bars, diamonds, weekends and label through an
// off-screen row picture, and the column header's period strip. Owned by the column; the link
// router reads the anchors and the unit of the row being painted.
#pragma once

#include "columns/gantt/GanttColumn.h"

#include <QImage>

class IQelReportCellLink;

// x values are held inside ±1e9 before any int conversion.
inline constexpr qint64 GanttMaxX = 1000000000;

class TGanttPainter
{
public:
    explicit TGanttPainter(TQelGanttColumn &column) : m_column(column) {}

    void PaintRow(QPainter &canvas, const QRect &rect, bool printing, int unit, TGanttBar *bar,
                  const QString &cellText, const QColor &cellColour, quint8 cellFlag, bool selected,
                  TdxTreeListNode *node);
    void DrawColumnHeader(QObject *Sender, QPainter &canvas, const QRect &rect, const QFont &font,
                          bool &done);

    // The row being painted: the drawing unit, the anchor heights and the link lane.
    int Unit = 1;
    int StartAnchorY = 0, FinishAnchorY = 0, RowLinkLane = 0;

private:
    // The steps of a row: the weekend shading, then by the element's kind the bars of a non-task
    // element (with the estimated and approved bars of an estimated one), a task's bars or a
    // milestone's diamonds.
    void paintWeekends(QPainter &canvas, const QRect &rect, const QColor &cellColour);
    void paintElementBars(QPainter &canvas, const QRect &rect, TGanttDataElement &record, TGanttBar &bar);
    void paintEstimatedBars(QPainter &canvas, const QRect &rect, TGanttDataElement &record, TGanttBar &bar);
    void paintTaskBars(QPainter &canvas, const QRect &rect, TGanttDataElement &record, TGanttBar &bar);
    void paintMilestones(QPainter &canvas, const QRect &rect, TGanttDataElement &record, TGanttBar &bar);
    // The header's look: printing through a report link or on screen, its line width, font and colours.
    struct THeaderLook {
        bool printing;
        IQelReportCellLink *link;
        int u;
        QFont font;
        QColor headerColour, light, shadow, grid;
    };
    // The header's frame and upper strip (the band caption of a one-row header); the lower strip's top.
    int drawHeaderFrame(QPainter &canvas, const QRect &r, int rows, const THeaderLook &look);
    // The lower strip: the caption form that fits every period, then each period's caption and edge.
    void drawLowerStrip(QPainter &canvas, const QRect &r, int top, const THeaderLook &look);
    void drawBar(QPainter &canvas, const QRect &rect, const TQelGanttColumn::TLaneRow &lanes, int startX,
                 int finishX, int lane, bool solid, bool startAnchor, bool finishAnchor,
                 const QColor &colour);
    void drawLabel(QPainter &canvas, const QRect &rect, bool printing, bool selected,
                   TGanttDataElement *record, TGanttBar *bar);

    TQelGanttColumn &m_column;
    QImage m_bitmap;
    QImage m_headerBitmap;
    TQelGanttColumn::TLaneRow m_lanes{};
    TdxTreeListColumn *m_slackColumn = nullptr;
    bool m_slackLooked = false;
};
