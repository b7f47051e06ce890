// The Gantt column's painting: rows, bars, diamonds, labels and the header's period strip.
#include "columns/gantt/GanttPainter.h"

#include "core/QelEnums.h"
#include "platform/treelistbase/TCustomdxTreeListControl.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "ui/printing/QelReportCellLink.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

// Reports through done whether the header was painted here. A Sender that is a report cell link
// means printing: drawing then goes straight to canvas in the link's line width and colours. On
// screen it goes into m_headerBitmap, which is copied to the canvas at the end.
void TGanttPainter::DrawColumnHeader(QObject *Sender, QPainter &canvas, const QRect &rect, const QFont &font,
                                     bool &done)
{
    TQelGanttColumn &c = m_column;
    if (!c.m_DrawDefaultHeader) {
        done = false;
        return;
    }
    done = true;
    TCustomdxTreeList *tree = c.TreeList();
    auto *link = dynamic_cast<IQelReportCellLink *>(Sender);
    const bool printing = link != nullptr;
    // The previous link is put back at the end, so a printed header does not leave the column
    // pointing at its link. An early return added between here and there would have to restore it
    // too.
    IQelReportCellLink *savedLink = c.m_reportLink;
    if (printing)
        c.m_reportLink = link;
    QPainter *p = &canvas;
    std::unique_ptr<QPainter> own;
    QRect r = rect;
    const QColor headerColour = printing                      ? link->ReportHeaderColor()
                                : tree->HeaderColor.isValid() ? tree->HeaderColor
                                                              : tree->palette().color(QPalette::Button);
    if (!printing) {
        // The bitmap only grows, each side on its own: after a 300x20 header a 200x40 one makes it
        // 300x40. It can therefore be larger than the header, which is why only the rect-sized
        // corner is copied out below.
        if (m_headerBitmap.width() < rect.width() || m_headerBitmap.height() < rect.height())
            m_headerBitmap = QImage(std::max(m_headerBitmap.width(), rect.width()),
                                    std::max(m_headerBitmap.height(), rect.height()), QImage::Format_RGB32);
        own = std::make_unique<QPainter>(&m_headerBitmap);
        p = own.get();
        // On screen r starts at 0,0 of the bitmap, while in print it is the canvas rectangle
        // itself. The helpers must place everything relative to r and not to m_headerRect, which
        // keeps the canvas position.
        r = QRect(0, 0, rect.width(), rect.height());
        p->fillRect(r, headerColour);
    }
    c.m_headerRect = rect;
    c.RecalcScale(c.Generation + 1);
    if (c.Origin == 0)
        c.UpdateOrigin();
    // Both edges come from DateToX, so they are read after the scale and origin are settled.
    // VisibleEndX is inclusive: if the day after HeaderEnd starts at 700, it is 699. Row painting
    // tests and shifts its bars by these two values.
    c.VisibleStartX = c.DateToX(c.HeaderStart);
    c.VisibleEndX = c.DateToX(c.HeaderEnd + 1) - 1;
    const int rows = tree->HeaderMinRowCount();
    const int u = printing ? link->ReportLineWidth() : 1;
    const QColor light = printing ? QColor(Qt::black) : tree->palette().color(QPalette::Light);
    const QColor shadow = printing ? QColor(Qt::black) : tree->palette().color(QPalette::Dark);
    const QColor grid = printing ? link->ReportGridLineColor() : shadow;
    if (rows > 0) {
        const THeaderLook look{printing,     link,  u,      printing ? font : tree->font(),
                               headerColour, light, shadow, grid};
        const int top = drawHeaderFrame(*p, r, rows, look);
        drawLowerStrip(*p, r, top, look);
    }
    // The painter has to end before the image it paints on is drawn elsewhere; resetting the
    // pointer does that.
    if (own) {
        own.reset();
        canvas.drawImage(rect.topLeft(), m_headerBitmap, QRect(0, 0, rect.width(), rect.height()));
    }
    c.m_reportLink = savedLink;
}

// Draws the raised edge and the upper caption, and returns the y where the lower strip begins. The
// caller passes at least one row, since rows is a divisor here.
int TGanttPainter::drawHeaderFrame(QPainter &p, const QRect &r, int rows, const THeaderLook &look)
{
    TQelGanttColumn &c = m_column;
    const int u = look.u;
    // The lower strip gets one row's share and the upper part the rest. With top 0, bottom 39 and
    // two rows this gives 39 - 19 = 20, with three rows 39 - 13 = 26. A single row gives the whole
    // header to the strip.
    const int top = rows >= 2 ? r.bottom() - (r.bottom() - r.top()) / rows : r.top();
    p.setPen(QPen(look.light, u));
    p.drawLine(r.left(), r.bottom() - 1, r.left(), r.top());
    p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    p.setPen(QPen(look.shadow, u));
    p.drawLine(r.left(), r.bottom(), r.right() - 1, r.bottom());
    if (!look.printing)
        p.drawLine(r.right(), r.bottom(), r.right(), r.top() + 1);
    p.setFont(look.font);
    // A one-row header has no upper part for the caption, so it is handed to the band above when
    // the tree has bands. It is assigned only when it differs, so that repainting an unchanged
    // header does not write to the band.
    if (rows == 1) {
        if (auto *banded = dynamic_cast<TCustomdxTreeListControl *>(c.TreeList())) {
            const int band = c.BandIndex();
            if (band >= 0 && band < banded->BandCount()) {
                const QString caption = c.BandCaptionText();
                if (banded->Bands(band)->Caption != caption)
                    banded->Bands(band)->Caption = caption;
            }
        }
    } else {
        p.setPen(QPen(look.shadow, u));
        p.drawLine(r.left(), top, r.right() - u, top);
        p.setPen(QPen(look.light, u));
        p.drawLine(r.left(), top + u, r.right() - u, top + u);
        const QString upper = c.BandCaptionText();
        const int w = p.fontMetrics().horizontalAdvance(upper);
        p.setPen(Qt::black);
        p.drawText(QPoint(r.center().x() + 2 - w, r.top() + 2 + p.fontMetrics().ascent()), upper);
    }
    return top;
}

// Walks the periods twice: first to find one caption variant for the whole strip, then to draw the
// cells with it. Both walks begin at the start of the period that holds HeaderStart, so the first
// cell may begin left of the visible range.
void TGanttPainter::drawLowerStrip(QPainter &p, const QRect &r, int top, const THeaderLook &look)
{
    TQelGanttColumn &c = m_column;
    const int u = look.u;
    // Fit pass, then the captions of the lower strip.
    TGanttHeaderStrip *strip = c.LowerStrip();
    strip->Prepare(p.fontMetrics());
    const QDate first = GanttDayOf(c.HeaderStart);
    const TDateTime start = strip->PeriodStart(first.year(), first.month(), first.day());
    // The highest variant asked for by one period is used for all, so that the captions look
    // alike: answers of 0, 1 and 0 give 1 for the strip. The search stops at 2, as no higher one
    // is looked for.
    int variant = 0;
    for (TDateTime period = start; period <= c.HeaderEnd;) {
        const TDateTime next = strip->NextPeriodStart(period);
        // A period that does not advance would keep the loop running forever; the drawing pass has
        // the same guard.
        if (next <= period)
            break;
        // The width is the difference of two converted positions rather than a converted length,
        // so that neighbouring cells meet exactly. It is limited to GanttMaxX while still 64 bits
        // wide, before it is narrowed to int.
        const qint64 w = c.MinutesToX(c.DateToMinutes(next)) - c.MinutesToX(c.DateToMinutes(period));
        variant = std::max(variant, strip->FitVariant(int(std::min<qint64>(w, GanttMaxX))));
        if (variant >= 2)
            break;
        period = next;
    }
    p.setPen(Qt::black);
    const int textTop = top + 2 * u;
    const int textBottom = r.bottom() - 2 * u;
    for (TDateTime period = start; period <= c.HeaderEnd;) {
        const TDateTime next = strip->NextPeriodStart(period);
        if (next <= period)
            break;
        const int x0 = int(c.MinutesToX(c.DateToMinutes(period)));
        const int w = int(std::clamp<qint64>(c.MinutesToX(c.DateToMinutes(next)) - x0, 0, GanttMaxX));
        const QString caption = strip->Caption(variant, period);
        const int cellLeft = r.left(), cellEnd = r.left() + r.width();
        // The cell is cut to the visible part, with two units kept free before the next period.
        // The -1 is there because a QRect made from two points includes its right one, while
        // ClipEnd is used as an exclusive end.
        const QRect clip(QPoint(c.ClipStart(cellLeft, cellEnd, x0), textTop),
                         QPoint(c.ClipEnd(cellLeft, cellEnd, x0 + w - 2 * u) - 1, textBottom));
        // The caption is centred in the whole period and not in its visible part, so it scrolls
        // with the period. With x0 100, width 60, text 20, VisibleStartX 110 and r.left() 0 it
        // starts at 100 + 20 - 110 = 10.
        const int textX =
            x0 + (w - p.fontMetrics().horizontalAdvance(caption)) / 2 + r.left() - c.VisibleStartX;
        // In print the text is left-aligned in the clip by the link, so textX plays no part, and a
        // single grid line replaces the light and shadow pair.
        if (look.printing) {
            look.link->ReportTextOut(p, clip, caption, look.font, Qt::black, look.headerColour,
                                     Qt::AlignLeft | Qt::AlignVCenter);
            p.setPen(QPen(look.grid, u));
            p.drawLine(clip.left() - 1, top + u, clip.left() - 1, r.bottom() - u);
        } else {
            // A period too narrow for the two-unit gap gives an inverted rectangle, and its
            // caption is skipped.
            if (clip.isValid()) {
                p.save();
                p.setClipRect(clip);
                p.drawText(QPoint(textX, textTop + p.fontMetrics().ascent()), caption);
                p.restore();
            }
            p.setPen(look.light);
            p.drawLine(clip.left(), top + 1, clip.left(), r.bottom() - 1);
            p.setPen(look.shadow);
            p.drawLine(clip.left() - 1, top + 1, clip.left() - 1, r.bottom() - 1);
            // The separators changed the pen; the next caption needs black again.
            p.setPen(Qt::black);
        }
        period = next;
    }
}

// Paints one bar into a lane. startX and finishX are chart positions that ClipStart and ClipEnd
// turn into canvas ones; lane counts from 1, and the lane tops and bottoms are relative to the
// row's top. The anchor flags say which ends of the row's links attach to this bar.
void TGanttPainter::drawBar(QPainter &canvas, const QRect &rect, const TQelGanttColumn::TLaneRow &lanes,
                            int startX, int finishX, int lane, bool solid, bool startAnchor,
                            bool finishAnchor, const QColor &colour)
{
    TQelGanttColumn &c = m_column;
    const int u = Unit;
    // Pixels from left up to, not including, right; nothing at or past the cell's end.
    const int cellEnd = rect.left() + rect.width();
    int left = c.ClipStart(rect.left(), cellEnd, startX);
    int right = c.ClipEnd(rect.left(), cellEnd, finishX);
    // A bar with no width left is widened to one unit so that a very short one still shows. This
    // is not done at the cell's left edge, where a bar that ended before the visible range may
    // collapse. At the right edge right stays at cellEnd, so nothing is filled.
    if (left >= right && left > rect.left())
        right = std::min(left + u, cellEnd);
    const int top = rect.top() + lanes.top[lane - 1];
    const int bottom = rect.top() + lanes.bottom[lane - 1];
    const auto fill = [&](const QRect &r) { canvas.fillRect(r.intersected(rect), colour); };
    if (left < right) {
        if (solid)
            fill(QRect(left, top, right - left, bottom - top));
        else {
            // The hollow bar's right side lies in the unit starting at right, so the top and
            // bottom lines are one unit longer than a solid bar to close the corner.
            fill(QRect(left, top, right + u - left, u));
            fill(QRect(left, bottom - u, right + u - left, u));
            // A side is drawn only if that end is within the visible range. A bar cut by the
            // cell's edge stays open there and reads as going on.
            if (startX >= c.VisibleStartX)
                fill(QRect(left, top, u, bottom - top));
            if (c.VisibleEndX >= finishX)
                fill(QRect(right, top, u, bottom - top));
        }
    }
    // Set outside the width test, so a bar that is clipped away still gives its anchor. The y is
    // the row's anchor line and not the lane's middle, so two bars claiming the same end with the
    // same lanes agree.
    if (startAnchor)
        StartAnchorY = rect.top() + lanes.anchor;
    if (finishAnchor)
        FinishAnchorY = rect.top() + lanes.anchor;
}

// Paints one row from back to front: background, weekends, bars or diamonds, links, label. Unit,
// m_lanes, RowLinkLane and the anchor heights are members that hold the state of the row being
// painted, so they have meaning only during this call and are set again for each row.
void TGanttPainter::PaintRow(QPainter &canvas, const QRect &rect, bool printing, int unit, TGanttBar *bar,
                             const QString &cellText, const QColor &cellColour, quint8 cellFlag,
                             bool selected, TdxTreeListNode *node)
{
    TQelGanttColumn &c = m_column;
    Unit = std::max(1, unit);
    TCustomdxTreeList *tree = c.TreeList();
    std::unique_ptr<QPainter> own;
    QPainter *p = &canvas;
    if (!printing) {
        if (m_bitmap.size() != rect.size())
            m_bitmap = QImage(rect.size(), QImage::Format_RGB32);
        own = std::make_unique<QPainter>(&m_bitmap);
        // The shift lets the helpers use canvas coordinates for the bitmap as well, so they need
        // not know which of the two they paint on.
        own->translate(-rect.topLeft());
        p = own.get();
    }
    QRect fill = rect;
    // The focused row's top unit is left unfilled in print, which keeps whatever is already drawn
    // there.
    if (printing && tree && node && node == tree->FocusedNode())
        fill.setTop(rect.top() + Unit);
    p->fillRect(fill, cellColour);
    p->setPen(QPen(Qt::black, Unit));
    if (c.m_ShowWeekEnds && c.m_zoomLevel != 3)
        paintWeekends(*p, rect, cellColour);
    // A row without a bar has no record; it still gets its background and weekends, and LayoutOf
    // is then called with null.
    TGanttDataElement *record = bar ? bar->Owner : nullptr;
    const int layout = c.LayoutOf(record);
    m_lanes = TQelGanttColumn::ScaledLanes(layout, rect.height());
    if (bar) {
        bar->CellText = cellText;
        bar->CellColor = cellColour;
        bar->CellFlag = cellFlag;
    }
    // A record can only come from a bar, so bar is not null from here on. Element type 0 gets no
    // bars, links or label.
    if (record && record->ElementType != 0) {
        const quint16 type = record->ElementType;
        // Both anchors start on the lane layout's anchor line, so they hold a value for this row
        // even if no bar claims them. Bars and diamonds overwrite them, which is why the links are
        // drawn after.
        StartAnchorY = FinishAnchorY = rect.top() + m_lanes.anchor;
        RowLinkLane = m_lanes.linkLane;
        // Rows whose extent misses the visible range skip their bars. The affected view does not
        // rely on this test and leaves the cutting to drawBar.
        const bool meets = bar->ExtentRightX >= c.VisibleStartX && bar->ExtentLeftX <= c.VisibleEndX;
        if (meets || (c.AffectedMode && c.m_ShowAffected)) {
            if (!IsGanttTaskLike(type))
                paintElementBars(*p, rect, *record, *bar);
            else if (!(IsGanttMilestoneType(type) && record->Duration <= 1))
                paintTaskBars(*p, rect, *record, *bar);
            else
                paintMilestones(*p, rect, *record, *bar);
        }
        // Outside the extent test on purpose: a link can cross the visible part of a row whose own
        // bar is out of view.
        if (c.ShowDependencies())
            c.DrawLinks(*p, rect, printing, selected, bar, node);
        drawLabel(*p, rect, printing, selected, record, bar);
    }
    if (own) {
        own.reset();
        canvas.drawImage(rect.topLeft(), m_bitmap);
    }
    Unit = 1;
}

void TGanttPainter::paintWeekends(QPainter &p, const QRect &rect, const QColor &cellColour)
{
    TQelGanttColumn &c = m_column;
    // Each channel is taken to nine tenths, so the shade follows the cell's own colour: 240
    // becomes 216.
    const QColor shade(qRound(cellColour.red() * 0.9), qRound(cellColour.green() * 0.9),
                       qRound(cellColour.blue() * 0.9));
    const TDateTime first = std::trunc(c.HeaderStart);
    // At most 400 days are looked at, which bounds the work per row for a long range.
    const int days = int(std::min(400.0, std::trunc(c.HeaderEnd) - first));
    for (int i = 0; i < days; ++i) {
        const TDateTime day = first + i;
        const int dow = GanttDayOfWeek(day);
        if (dow == 1 || dow == 7) {
            const int l = c.ClipStart(rect.left(), rect.left() + rect.width(), c.DateToX(day));
            // One unit is left off at the end of each day, so a thin strip of the cell colour
            // separates two shaded days.
            const int r = c.ClipEnd(rect.left(), rect.left() + rect.width(), c.DateToX(day + 1) - Unit);
            if (r > l)
                p.fillRect(QRect(l, rect.top(), r - l, rect.height()), shade);
        }
    }
}

// The first matching case wins, so the order matters: deliverable-like types and projects outside
// the affected types never reach the estimated or affected bars. What fits no case gets a single
// bar over its extent, in the project or deliverable colour.
void TGanttPainter::paintElementBars(QPainter &p, const QRect &rect, TGanttDataElement &record,
                                     TGanttBar &bar)
{
    TQelGanttColumn &c = m_column;
    const quint16 type = record.ElementType;
    const int h = rect.height();
    const TQelGanttColumn::TLaneRow l1 = TQelGanttColumn::ScaledLanes(1, h);
    if (IsGanttDeliverableLike(type))
        drawBar(p, rect, l1, bar.ExtentLeftX, bar.ExtentRightX, 1, true, true, true,
                c.m_DeliverableColor.ToQColor());
    else if (IsGanttProjectType(type) && !c.IsAffectedType(type))
        drawBar(p, rect, l1, bar.ExtentLeftX, bar.ExtentRightX, 1, true, true, true,
                c.m_ProjectColor.ToQColor());
    else if (c.WithEstimated && (record.HasEstimated || record.HasApproved))
        paintEstimatedBars(p, rect, record, bar);
    else if (c.AffectedMode && c.m_ShowAffected && c.IsAffectedType(type)) {
        // The affected view uses layout 4: the reference in lane 1, the current extent in lane 2
        // and up to two hollow periods sharing lane 3. Only the extent bar claims the anchors.
        m_lanes = TQelGanttColumn::ScaledLanes(4, h);
        drawBar(p, rect, m_lanes, bar.AffectedReferenceStartX, bar.AffectedReferenceFinishX, 1, true, false,
                false, c.m_BaselineColor.ToQColor());
        drawBar(p, rect, m_lanes, bar.ExtentLeftX, bar.ExtentRightX, 2, true, true, true,
                IsGanttProjectType(type) ? c.m_ProjectColor.ToQColor() : c.m_DeliverableColor.ToQColor());
        if (record.AffectedPeriod1Start > 0)
            drawBar(p, rect, m_lanes, bar.AffectedPeriod1StartX, bar.AffectedPeriod1FinishX, 3, false, false,
                    false, c.m_AffectedColor.ToQColor());
        if (record.AffectedPeriod2Start > 0)
            drawBar(p, rect, m_lanes, bar.AffectedPeriod2StartX, bar.AffectedPeriod2FinishX, 3, false, false,
                    false, c.m_AffectedColor.ToQColor());
    } else
        drawBar(p, rect, l1, bar.ExtentLeftX, bar.ExtentRightX, 1, true, true, true,
                IsGanttProjectType(type) ? c.m_ProjectColor.ToQColor() : c.m_DeliverableColor.ToQColor());
}

void TGanttPainter::paintEstimatedBars(QPainter &p, const QRect &rect, TGanttDataElement &record,
                                       TGanttBar &bar)
{
    TQelGanttColumn &c = m_column;
    const bool b = c.m_ShowEstimated && record.HasEstimated;
    const bool d = c.m_ShowApproved && record.HasApproved;
    const bool a = (b || d) && record.RangeStart > 2;
    const int n = int(a) + int(b) + int(d);
    // The layout follows from which bars are shown: all three give 4, range with one other gives
    // 2, estimated with approved gives 3, and a single one gives 1. The bars keep lanes 1, 2 and 3
    // whatever the layout, so each of these layouts must supply all three.
    m_lanes = TQelGanttColumn::ScaledLanes(n == 3 ? 4 : n == 2 ? (a ? 2 : 3) : 1, rect.height());
    if (record.RangeStart > 2)
        drawBar(p, rect, m_lanes, bar.ExtentLeftX, bar.ExtentRightX, 1, true, false, false,
                c.m_DeliverableColor.ToQColor());
    if (c.m_ShowEstimated && record.EstimatedStart > 0)
        drawBar(p, rect, m_lanes, bar.EstimatedStartX, bar.EstimatedFinishX, 2, true, true, true,
                c.m_EstimatedColor.ToQColor());
    if (c.m_ShowApproved && record.ApprovedStart > 0) {
        drawBar(p, rect, m_lanes, bar.ApprovedStartX, bar.ApprovedFinishX, 3, true, true, true,
                c.m_ApprovedColor.ToQColor());
        // The black outline needs the bar's clipped ends, which drawBar does not return, so they
        // are worked out again. Index 2 is lane 3.
        const int l = c.ClipStart(rect.left(), rect.left() + rect.width(), bar.ApprovedStartX);
        const int r = c.ClipEnd(rect.left(), rect.left() + rect.width(), bar.ApprovedFinishX);
        p.setPen(QPen(Qt::black, Unit));
        p.setBrush(Qt::NoBrush);
        p.drawRect(
            QRect(QPoint(l, rect.top() + m_lanes.top[2]), QPoint(r - 1, rect.top() + m_lanes.bottom[2] - 1)));
    }
}

// Several bars share a lane: baseline and proposed lane 1; scheduled, forecast, actual and level
// lane 3. A later solid bar covers an earlier one, so the order of the calls decides what stays
// visible; the proposed and level bars are hollow and come last, leaving those below to be seen.
void TGanttPainter::paintTaskBars(QPainter &p, const QRect &rect, TGanttDataElement &record, TGanttBar &bar)
{
    TQelGanttColumn &c = m_column;
    const int sc = record.StartAnchorCode, fc = record.FinishAnchorCode;
    // Tells whether an anchor code belongs to a bar. The code sets in the calls below decide which
    // bar the links attach to, separately for start and finish.
    const auto in = [](int code, std::initializer_list<int> set) {
        return std::find(set.begin(), set.end(), code) != set.end();
    };
    if (c.m_ShowPlanned && record.HasPlanned)
        drawBar(p, rect, m_lanes, bar.PlannedStartX, bar.PlannedFinishX, 2, true,
                in(sc, {11, 12, 23, 24, 40, 41}), in(fc, {11, 12, 23, 24, 40, 41}),
                c.m_PlannedColor.ToQColor());
    if (c.m_ShowBaseline && record.HasBaseline)
        drawBar(p, rect, m_lanes, bar.BaselineStartX, bar.BaselineFinishX, 1, true, false, false,
                c.m_BaselineColor.ToQColor());
    if (c.m_ShowScheduled && record.HasScheduled)
        drawBar(p, rect, m_lanes, bar.ScheduledStartX, bar.ScheduledFinishX, 3, true, in(sc, {25, 26}),
                in(fc, {25, 26}), c.m_ScheduledColor.ToQColor());
    if (c.m_ShowForecast && record.HasForecast) {
        // A forecast that finishes before it starts is drawn from the scheduled start instead:
        // with scheduled start 200, forecast start 300 and finish 250 the bar runs from 200 to
        // 250. It then also answers to code 25, since it begins where the scheduled bar does.
        if (bar.ForecastFinishX >= bar.ForecastStartX)
            drawBar(p, rect, m_lanes, bar.ForecastStartX, bar.ForecastFinishX, 3, true,
                    in(sc, {27, 28, 36, 37}), in(fc, {27, 28, 36, 37}), c.m_ForecastColor.ToQColor());
        else
            drawBar(p, rect, m_lanes, bar.ScheduledStartX, bar.ForecastFinishX, 3, true,
                    in(sc, {25, 27, 28, 36, 37}), in(fc, {25, 27, 28, 36, 37}), c.m_ForecastColor.ToQColor());
    }
    if (c.m_ShowActual && record.HasActual())
        drawBar(p, rect, m_lanes, bar.ActualStartX, bar.ActualProgressX, 3, true,
                in(sc, {29, 30, 38, 39, 42}), in(fc, {29, 30, 38, 39, 42}), c.m_ActualColor.ToQColor());
    if (c.m_ShowProposed)
        drawBar(p, rect, m_lanes, bar.ProposedStartX, bar.ProposedFinishX, 1, false, sc == 23, fc == 23,
                c.m_ProposedColor.ToQColor());
    if (c.m_ShowLevel && record.HasLevel)
        drawBar(p, rect, m_lanes, bar.LevelStartX, bar.LevelFinishX, 3, false, false, false,
                c.m_LevelColor.ToQColor());
}

// Draws a diamond for each shown date. The position marks the left tip, and the shape is eight
// units wide and high. Later entries of the table lie over earlier ones, and the two hollow ones
// come last.
void TGanttPainter::paintMilestones(QPainter &p, const QRect &rect, TGanttDataElement &record, TGanttBar &bar)
{
    TQelGanttColumn &c = m_column;
    const int u = Unit;
    const int y = rect.top() + rect.height() * 9 / 18;
    struct Diamond {
        bool show;
        TDateTime date;
        int x;
        TColor colour;
        bool hollow;
    };
    const Diamond diamonds[] = {
        {c.m_ShowPlanned, record.PlannedStart, bar.PlannedStartX, c.m_PlannedColor, false},
        {c.m_ShowBaseline, record.BaselineStart, bar.BaselineStartX, c.m_BaselineColor, false},
        {c.m_ShowScheduled, record.ScheduledStart, bar.ScheduledStartX, c.m_ScheduledColor, false},
        {c.m_ShowForecast, record.GetForecastStart(), bar.ForecastStartX, c.m_ForecastColor, false},
        {c.m_ShowActual, record.ActualStart, bar.ActualStartX, c.m_ActualColor, false},
        {c.m_ShowProposed, record.ProposedStart, bar.ProposedStartX, c.m_ProposedColor, true},
        {c.m_ShowLevel, record.LevelStart, bar.LevelStartX, c.m_LevelColor, true},
    };
    for (const Diamond &d : diamonds) {
        if (!d.show || d.date <= 0)
            continue;
        // The sum is made in 64 bits and limited before narrowing, so a date far outside the range
        // cannot overflow the polygon's coordinates.
        const int x =
            int(std::clamp<qint64>(qint64(rect.left()) + d.x - c.VisibleStartX, -GanttMaxX, GanttMaxX));
        const QPolygon poly(
            {QPoint(x, y), QPoint(x + 4 * u, y - 4 * u), QPoint(x + 8 * u, y), QPoint(x + 4 * u, y + 4 * u)});
        p.setPen(QPen(d.colour.ToQColor(), u));
        p.setBrush(d.hollow ? QBrush(Qt::NoBrush) : QBrush(d.colour.ToQColor()));
        p.drawPolygon(poly);
        // The links then meet the diamonds at their middle; if none is drawn the anchors keep the
        // values set by PaintRow.
        StartAnchorY = FinishAnchorY = y;
    }
    // The same painter goes on to the links and the label, which must not inherit a filled brush.
    p.setBrush(Qt::NoBrush);
}

// Writes the finish date and the percentage to the right of the bar. It needs a record with a
// range end, and enough room in the cell for the label to begin.
void TGanttPainter::drawLabel(QPainter &p, const QRect &rect, bool printing, bool selected,
                              TGanttDataElement *r, TGanttBar *bar)
{
    TQelGanttColumn &c = m_column;
    const int u = Unit;
    const bool levelOnly = c.IsLevelOnly(r);
    const bool affectedView = c.AffectedMode && c.m_ShowAffected && c.IsAffectedType(r->ElementType);
    // The date shown is the latest that applies to the view: with the level bars on, a range end
    // of 10 March and a level finish of 14 March give 14 March.
    TDateTime end = 0;
    if (levelOnly)
        end = r->LevelFinish;
    else if (affectedView)
        end = std::max(r->AffectedFinish, r->RangeEnd);
    else if (c.m_ShowLevel && r->HasLevel && r->LevelFinish > r->RangeEnd)
        end = r->LevelFinish;
    else
        end = r->RangeEnd;
    QString text;
    if (c.m_ShowFinishDates && end != 0)
        text = QLocale::c().toString(GanttDayOf(end), QStringLiteral("MMM dd"));
    if (c.m_ShowPercentComplete && !c.m_DisableComplete && r->RangeEnd != 0) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        // PercentComplete counts hundredths of a percent, so 4550 is shown as 45.5.
        text += QString::asprintf("%.1f", r->PercentComplete / 100.0) +
                (QApplication::isRightToLeft() ? QStringLiteral("%") : QStringLiteral(" %"));
    }
    if (text.isEmpty() || r->RangeEnd == 0)
        return;
    // Only the start of the text has to fit, not its whole width: an extent ending at 500 with
    // VisibleStartX 300 and unit 1 gives 208, which passes in a cell 250 wide. The text itself is
    // cut further down.
    if (!(qint64(bar->ExtentRightX) - c.VisibleStartX + 8 * u < rect.width() - u))
        return;
    const TDateTime e = c.m_ShowFinishDates && end != 0 ? end : r->RangeEnd;
    // The label clears both the end of the finish day and the bar: if the next day starts at 420
    // and the extent ends at 400, the base is 419. RightGutter then adds further room, counted in
    // units.
    const qint64 base = levelOnly ? bar->ExtentRightX : std::max(c.DateToX(e + 1) - 1, bar->ExtentRightX);
    const int left = int(std::clamp<qint64>(
        base + qint64(r->RightGutter) * u + 8 * u - c.VisibleStartX + rect.left(), -GanttMaxX, GanttMaxX));
    TCustomdxTreeList *tree = c.TreeList();
    // Print scales the font to five eighths, so 16 becomes 10. Qt returns -1 for the pixel size of
    // a font set in points, hence the test before choosing which size to change. On screen it is
    // three points smaller but at least 7: 12 becomes 9, and 9 becomes 7.
    QFont font = tree ? tree->font() : QFont();
    if (printing && c.m_reportFont) {
        // The report's font, in the report's units when it is sized in pixels.
        font = *c.m_reportFont;
        if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * 5.0 / 8))));
        else
            font.setPointSize(std::max(1, int(std::lround(font.pointSizeF() * 5.0 / 8))));
    } else if (printing)
        font.setPointSize(std::max(1, int(std::lround(font.pointSize() * 5.0 / 8))));
    else
        font.setPointSize(std::max(7, font.pointSize() - 3));
    QColor colour = tree ? tree->palette().color(QPalette::Text) : QColor(Qt::black);
    if (selected)
        if (IQelScheduleHost *host = ScheduleHostOf(tree))
            colour = host->ScheduleHighlightTextColor();
    if (!IsGanttProjectType(r->ElementType) && tree) {
        // The columns are looked up once per painter and the pointer is kept, so the column must
        // outlive its use here. Both names have to exist for the red marking to work.
        if (!m_slackLooked) {
            m_slackLooked = true;
            if (tree->ColumnByName(QStringLiteral("colQualifiedLevel")))
                m_slackColumn = tree->ColumnByName(QStringLiteral("colTotalSlack"));
        }
        // Checked after the selection colour, so red wins on a selected row as well.
        if (m_slackColumn && r->Node && r->Node->ValueById(m_slackColumn->Id()) == QLatin1String("-100"))
            colour = Qt::red;
    }
    p.setFont(font);
    const QFontMetrics fm(font);
    const int top = rect.top() + (rect.height() - fm.height()) / 2;
    if (printing && c.m_reportLink) {
        // Printed text is cut at the cell's right rather than only clipped, so that no word of it
        // reaches beyond the cell; a label that would start left of the cell is left out.
        font.setBold(false), font.setItalic(false), font.setUnderline(false);
        // The shift cancels out at unit 1; with unit 5 and left 100 the text begins at 132.
        const QRect clip(QPoint(left + 8 * u - 8, rect.top()), QPoint(rect.right(), rect.bottom()));
        if (clip.left() < rect.left() || !clip.isValid())
            return;
        // Nothing is printed when only the ellipsis would be left.
        const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, clip.width() - u);
        if (!shown.isEmpty() && shown != QString(QChar(0x2026)))
            c.m_reportLink->ReportTextOut(p, clip, shown, font, colour, QColor(),
                                          Qt::AlignLeft | Qt::AlignVCenter);
        return;
    }
    p.setPen(colour);
    // The clip ends after the text plus one unit or at the cell's right edge, whichever comes
    // first. Printing without a report link also takes this path.
    const int right = std::min(rect.right(), left + fm.horizontalAdvance(text) + u);
    p.save();
    p.setClipRect(QRect(QPoint(left, rect.top()), QPoint(right, rect.bottom())));
    p.drawText(QPoint(left, top + fm.ascent()), text);
    p.restore();
}
