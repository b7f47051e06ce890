// The Gantt column's dependency links: slots beside the bars, routing of each row's share, the
// display span index of the links that cross a row, drawing and the link tool tip.
#include "columns/gantt/GanttColumn.h"

#include "core/QelEnums.h"
#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistbase/TdxTreeListView.h"

#include <QPainter>
#include <algorithm>

// ---------------------------------------------------------------- span index

void TGanttLinkIndex::Rebuild(TCustomdxTreeList *tree, const std::vector<TGanttLink *> &links)
{
    m_rows.clear();
    m_spans.clear();
    m_maxSpan = 0;
    int row = 0;
    for (const TdxTreeListNode *n = tree ? tree->TopNode() : nullptr; n; n = n->GetNextVisible())
        m_rows.emplace(n, row++);
    for (size_t i = 0; i < links.size(); ++i) {
        TGanttLink *link = links[i];
        if (!link->TargetNode || !link->Owner->Node)
            continue;
        const int a = RowOf(link->Owner->Node), b = RowOf(link->TargetNode);
        if (a < 0 || b < 0 || a == b)
            continue;
        m_spans.push_back({std::min(a, b), std::max(a, b), i, link});
        m_maxSpan = std::max(m_maxSpan, std::abs(a - b));
    }
    std::sort(m_spans.begin(), m_spans.end(), [](const Span &x, const Span &y) { return x.low < y.low; });
    m_valid = true;
}

int TGanttLinkIndex::RowOf(const TdxTreeListNode *node) const
{
    const auto it = m_rows.find(node);
    return it == m_rows.end() ? -1 : it->second;
}

void TGanttLinkIndex::Passing(int row, std::vector<TGanttLink *> &out) const
{
    out.clear();
    if (row < 0)
        return;
    auto first = std::lower_bound(m_spans.begin(), m_spans.end(), row - m_maxSpan,
                                  [](const Span &s, int low) { return s.low < low; });
    std::vector<const Span *> hits;
    for (auto it = first; it != m_spans.end() && it->low < row; ++it)
        if (it->high > row)
            hits.push_back(&*it);
    std::sort(hits.begin(), hits.end(), [](const Span *a, const Span *b) { return a->order < b->order; });
    for (const Span *s : hits)
        out.push_back(s->link);
}

void TQelGanttColumn::ensureLinkIndex()
{
    TCustomdxTreeList *tree = TreeList();
    const quint64 stamp = tree ? tree->ExpansionStamp() : 0;
    if (!m_linkIndex.Valid() || stamp != m_indexStamp) {
        m_linkIndex.Rebuild(tree, m_allLinks.Items());
        m_indexStamp = stamp;
    }
}

void TQelGanttColumn::PassingLinks(TdxTreeListNode *node, std::vector<TGanttLink *> &out)
{
    ensureLinkIndex();
    m_linkIndex.Passing(m_linkIndex.RowOf(node), out);
}

void TQelGanttColumn::PassingLinksByScan(TdxTreeListNode *node, std::vector<TGanttLink *> &out) const
{
    out.clear();
    for (TGanttLink *link : m_allLinks.Items()) {
        TdxTreeListNode *pred = link->TargetNode;
        TdxTreeListNode *succ = link->Owner->Node;
        if (!pred || !succ || pred == node || succ == node || !pred->IsVisible() || !succ->IsVisible())
            continue;
        if (GanttNodeIsAbove(pred, node) == GanttNodeIsAbove(node, succ))
            out.push_back(link);
    }
}

// ---------------------------------------------------------------- slots

void TQelGanttColumn::ArrangeLinkSlots(TGanttDataElement *record)
{
    std::vector<TGanttLink *> out0, out3, out4, in1, in5, in6;
    bool visible5 = false, visible6 = false;
    for (const auto &l : record->BackLinks) {
        l->SlotOffset = 0;
        if (l->TargetVisible())
            continue;
        const int style = l->ArrowStyle();
        (style == 0 ? out0 : style == 3 ? out3 : out4).push_back(l.get());
    }
    for (const auto &l : record->Links) {
        l->SlotOffset = 0;
        const int style = l->ArrowStyle();
        if (l->TargetVisible()) {
            visible5 |= style == 5;
            visible6 |= style == 6;
            continue;
        }
        (style == 1 ? in1 : style == 5 ? in5 : in6).push_back(l.get());
    }
    for (size_t i = 0; i < out0.size(); ++i)
        out0[i]->SlotOffset = 8 * int(i);
    for (size_t i = 0; i < out3.size(); ++i)
        out3[i]->SlotOffset = 5 * int(i);
    for (size_t i = 0; i < out4.size(); ++i)
        out4[i]->SlotOffset = 5 * int(i);
    for (size_t i = 0; i < in1.size(); ++i)
        in1[i]->SlotOffset = 8 * int(i);
    for (size_t i = 0; i < in5.size(); ++i)
        in5[i]->SlotOffset = 5 * int(out3.size()) + 5 * int(i);
    for (size_t i = 0; i < in6.size(); ++i)
        in6[i]->SlotOffset = 5 * int(out4.size()) + 5 * int(i);
    record->LeftGutter = 5 * int(out3.size() + in5.size()) + (visible5 ? 5 : 0);
    record->RightGutter = 5 * int(out4.size() + in6.size()) + (visible6 ? 5 : 0);
}

// ---------------------------------------------------------------- routing

void TQelGanttColumn::barEnds(const TGanttDataElement *r, bool outgoing, int &start, int &finish) const
{
    const TGanttBar *b = r->Bar.get();
    if (m_ShowLevel && r->HasLevel && IsGanttTaskLike(r->ElementType)) {
        start = b->LevelStartX;
        finish = r->ElementType == pmeMILESTONE ? b->ExtentRightX : b->LevelFinishX;
    } else if (m_ShowAffected && (!outgoing || AffectedMode) && IsAffectedType(r->ElementType)) {
        start = b->AffectedStartX;
        finish = b->AffectedFinishX;
    } else {
        start = b->ExtentLeftX;
        finish = b->ExtentRightX;
    }
    start -= VisibleStartX;
    finish -= VisibleStartX;
}

void TQelGanttColumn::otherEnds(const TGanttDataElement *r, int &start, int &finish) const
{
    const TGanttBar *b = r->Bar.get();
    const bool level = m_ShowLevel && r->HasLevel && IsGanttTaskLike(r->ElementType);
    start = (level ? b->LevelStartX : b->ExtentLeftX) - VisibleStartX;
    finish = (level && r->ElementType != pmeMILESTONE ? b->LevelFinishX : b->ExtentRightX) - VisibleStartX;
}

TQelGanttColumn::TRoute TQelGanttColumn::RouteIncoming(TGanttLink *link, const QRect &row, int unit)
{
    ++RoutedLinks;
    link->RoutedGeneration = Generation;
    const int U = unit;
    TRoute r{};
    QPoint *P = r.P;
    TGanttDataElement *own = link->Owner;
    TGanttDataElement *other = link->Partner ? link->Partner->Owner : nullptr;
    if (other)
        ComputeBar(other->Node, other->Bar.get());
    const int style = link->ArrowStyle();
    const int SA = m_startAnchorY, FA = m_finishAnchorY, T = row.top(), B = row.bottom();
    const int h = m_rowLinkLane / 2;
    int S = 0, F = 0;
    barEnds(own, false, S, F);
    const TGanttBar *bar = own->Bar.get();
    const bool up = link->PointsUpward();
    if (link->TargetVisible() && (style == 5 || style == 6)) {
        int os = 0, of = 0;
        if (other)
            otherEnds(other, os, of);
        if (style == 5) {
            P[0] = {S - U, SA};
            P[1] = {P[0].x() - 3 * U, SA - 3 * U};
            P[2] = {P[0].x() - 3 * U, SA + 3 * U};
            P[3] = {S - (own->LeftGutter + 4) * U, SA};
            if (other && link->Partner->ArrowStyle() == 3)
                P[3].setX(std::min(P[3].x(), os - (other->LeftGutter + 4) * U));
            link->SetBounds(P[1].x(), P[0].x() + U, SA - 3 * U, SA + 3 * U);
        } else {
            P[0] = {F, FA};
            P[1] = {F + 4 * U, FA - 3 * U};
            P[2] = {F + 4 * U, FA + 3 * U};
            P[3] = {F + (own->RightGutter + 4) * U, FA};
            if (other && link->Partner->ArrowStyle() == 4)
                P[3].setX(std::max(P[3].x(), of + (other->RightGutter + 4) * U));
            link->SetBounds(P[0].x(), P[1].x(), FA - 3 * U, FA + 3 * U);
        }
        P[4] = {P[3].x(), up ? B + U : T - U};
        if (up) {
            link->CrossingX = P[4].x();
            if (link->Partner)
                link->Partner->CrossingX = P[4].x();
        }
        return r;
    }
    if (style == 1) {
        const int x = bar->ExtentLeftX - VisibleStartX + U * link->SlotOffset;
        if (up) {
            P[0] = {x, SA + U + h};
            P[1] = {x - 3 * U, SA + h + 4 * U};
            P[2] = {x + 3 * U, SA + h + 4 * U};
            P[3] = P[4] = {x, B + U};
        } else {
            P[0] = {x, SA - h - U};
            P[1] = {x - 3 * U, SA - h - 4 * U};
            P[2] = {x + 3 * U, SA - h - 4 * U};
            P[3] = P[4] = {x, T - U};
        }
        link->SetBounds(x - 3 * U, x + 4 * U, P[3].y(), P[0].y());
    } else if (style == 5) {
        const int x = bar->ExtentLeftX - VisibleStartX - U * link->SlotOffset;
        P[0] = {x, SA};
        P[1] = {x - 3 * U, SA - 3 * U};
        P[2] = {x - 3 * U, SA + 3 * U};
        P[3] = P[4] = {x - U, SA};
        link->SetBounds(P[1].x(), P[0].x(), SA - 3 * U, SA + 3 * U);
    } else {
        const int x = bar->ExtentRightX - VisibleStartX + U * link->SlotOffset;
        P[0] = {x, FA};
        P[1] = {x + 3 * U, FA - 3 * U};
        P[2] = {x + 3 * U, FA + 3 * U};
        P[3] = P[4] = {x + 4 * U, FA};
        link->SetBounds(P[0].x(), P[3].x(), FA - 3 * U, FA + 3 * U);
    }
    return r;
}

TQelGanttColumn::TRoute TQelGanttColumn::RouteOutgoing(TGanttLink *link, const QRect &row, int unit)
{
    ++RoutedLinks;
    link->RoutedGeneration = Generation;
    const int U = unit;
    TRoute r{};
    QPoint *P = r.P;
    TGanttDataElement *own = link->Owner;
    TGanttDataElement *succ = link->Partner ? link->Partner->Owner : nullptr;
    if (succ)
        ComputeBar(succ->Node, succ->Bar.get());
    const int style = link->ArrowStyle();
    const int SA = m_startAnchorY, FA = m_finishAnchorY, T = row.top(), B = row.bottom();
    const int h = m_rowLinkLane / 2;
    int S = 0, F = 0;
    barEnds(own, true, S, F);
    const TGanttBar *bar = own->Bar.get();
    const bool up = link->PointsUpward();
    if (!link->TargetVisible() || !succ) {
        if (style == 0) {
            const int x = bar->ExtentRightX - VisibleStartX - U * link->SlotOffset;
            P[0] = {x, B - U};
            P[1] = {x - 3 * U, B - 4 * U};
            P[2] = {x + 3 * U, B - 4 * U};
            P[3] = P[4] = {x, FA + h + U};
            link->SetBounds(x - 4 * U, x + 3 * U, FA + h + U, B - U);
        } else if (style == 3) {
            const int x = bar->ExtentLeftX - VisibleStartX - U * link->SlotOffset;
            P[3] = P[4] = {x, SA};
            P[1] = {x - U, SA - 3 * U};
            P[2] = {x - U, SA + 3 * U};
            P[0] = {x - 4 * U, SA};
            link->SetBounds(P[0].x(), x, SA - 3 * U, SA + 3 * U);
        } else {
            const int x = bar->ExtentRightX - VisibleStartX + U * link->SlotOffset;
            P[3] = P[4] = {x, FA};
            P[1] = {x + U, FA - 3 * U};
            P[2] = {x + U, FA + 3 * U};
            P[0] = {x + 4 * U, FA};
            link->SetBounds(x, P[0].x(), FA - 3 * U, FA + 3 * U);
        }
        return r;
    }
    ArrangeLinkSlots(succ);
    link->ClearBounds();
    int ss = 0, sf = 0;
    otherEnds(succ, ss, sf);
    const int lowY = up ? T + 2 * U : B - 2 * U;
    const int endY = up ? T - U : B + U;
    if (style == 0) {
        P[0] = {F + own->RightGutter * U, FA};
        P[1] = {P[0].x() + 4 * U, FA};
        const int G = ss - (succ->LeftGutter + 4) * U;
        P[2] = {P[1].x(), lowY};
        P[3] = {G, lowY};
        P[4] = {G, endY};
        if (P[1].x() < G) {
            P[1].setX(G), P[2].setX(G);
            P[2].setY(FA), P[3].setY(FA);
        }
    } else if (style == 3) {
        P[0] = {S - own->LeftGutter * U, SA};
        P[1] = {P[0].x() - 4 * U, SA};
        int y2 = up ? T : B - 2 * U;
        if (link->Partner->ArrowStyle() == 5) {
            const int G = ss - (succ->LeftGutter + 4) * U;
            P[1].setX(std::min(P[1].x(), G));
            P[3].setX(P[1].x());
            y2 = SA;
        } else {
            const int G = sf + (succ->RightGutter + 4) * U;
            P[3].setX(G);
            P[1].setX(std::min(P[1].x(), G));
        }
        P[2] = {P[1].x(), y2};
        P[3].setY(y2);
        P[4] = {P[3].x(), endY};
    } else {
        P[0] = {F + own->RightGutter * U, FA};
        P[1] = {P[0].x() + 4 * U, FA};
        P[2] = {P[1].x(), lowY};
        const int G = sf + (succ->RightGutter + 4) * U;
        P[3] = {G, lowY};
        P[4] = {G, endY};
        if (P[1].x() < G) {
            P[1].setX(G), P[2].setX(G);
            P[2].setY(FA), P[3].setY(FA);
        } else if (G < P[1].x()) {
            P[3].setX(P[1].x()), P[4].setX(P[1].x());
        }
    }
    if (!up) {
        link->CrossingX = P[4].x();
        link->Partner->CrossingX = P[4].x();
    }
    return r;
}

// ---------------------------------------------------------------- drawing

void TQelGanttColumn::DrawLinks(QPainter &p, const QRect &rect, bool printing, bool selected, TGanttBar *bar,
                                TdxTreeListNode *node)
{
    const int U = m_unit;
    const QPoint shift(rect.left(), 0);
    const auto colourOf = [&](TGanttLink *l, bool outgoing) {
        if (l->IsCrossProject())
            return m_CrossProjectColor.ToQColor();
        if (selected)
            return outgoing ? clHighlightText.ToQColor() : QColor(Qt::white);
        if (l->TargetVisible())
            return m_SameProjectColor.ToQColor();
        return QColor(Qt::black);
    };
    for (auto it = bar->IncomingLinks.rbegin(); it != bar->IncomingLinks.rend(); ++it) {
        TGanttLink *l = *it;
        const QColor c = colourOf(l, false);
        p.setPen(QPen(c, U));
        p.setBrush(c);
        TRoute r = RouteIncoming(l, rect, U);
        for (QPoint &pt : r.P)
            pt += shift;
        if (l->TargetVisible())
            p.drawPolyline(QPolygon({r.P[4], QPoint(r.P[4].x(), r.P[3].y()), r.P[3], r.P[0]}));
        p.drawPolygon(QPolygon({r.P[0], r.P[1], r.P[2]}));
    }
    // Lines of other rows crossing this one.
    bar->PassingLinks.clear();
    PassingLinks(node, bar->PassingLinks);
    TCustomdxTreeList *tree = TreeList();
    const int top = tree ? tree->TopIndex() : 0;
    const int last = tree ? top + tree->RowsPerPage() - 1 : 0;
    for (TGanttLink *l : bar->PassingLinks) {
        const int predRow = m_linkIndex.RowOf(l->TargetNode);
        const int succRow = m_linkIndex.RowOf(l->Owner->Node);
        const bool upward = succRow < predRow;
        // An end scrolled out of view is routed here, once per scale generation.
        const auto stale = [this](const TGanttLink *x) { return x && x->RoutedGeneration != Generation; };
        if (upward) {
            if (predRow > last && stale(l->Partner))
                RouteOutgoing(l->Partner, rect, U);
            if (succRow < top && stale(l))
                RouteIncoming(l, rect, U);
        } else if (predRow < top && stale(l->Partner))
            RouteOutgoing(l->Partner, rect, U);
        const int x = l->CrossingX + rect.left();
        if (x > rect.left() && x < rect.right()) {
            const QColor c = l->IsCrossProject() ? m_CrossProjectColor.ToQColor()
                             : selected          ? clHighlightText.ToQColor()
                                                 : m_SameProjectColor.ToQColor();
            p.setPen(QPen(c, U));
            p.drawLine(x, rect.bottom() + U, x, rect.top() - U);
        }
    }
    (void)printing;
    for (auto it = bar->OutgoingLinks.rbegin(); it != bar->OutgoingLinks.rend(); ++it) {
        TGanttLink *l = *it;
        const QColor c = colourOf(l, true);
        p.setPen(QPen(c, U));
        p.setBrush(c);
        TRoute r = RouteOutgoing(l, rect, U);
        for (QPoint &pt : r.P)
            pt += shift;
        if (l->TargetVisible() && l->Partner)
            p.drawPolyline(QPolygon({r.P[0], r.P[1], r.P[2], r.P[3], r.P[4]}));
        else {
            p.drawLine(r.P[3], r.P[0]);
            p.drawPolygon(QPolygon({r.P[0], r.P[1], r.P[2]}));
        }
    }
    p.setBrush(Qt::NoBrush);
}

void TQelGanttColumn::DrawLinkTooltip(QObject *, TdxTreeListNode *, int, QPainter *canvas, bool &handled)
{
    if (!LinkHintActive || !HoveredLink || !canvas)
        return;
    TCustomdxTreeList *tree = TreeList();
    const int C = HintCaptionWidth;
    static const char *names[] = {"Finish to Start", "Start to Start", "Finish to Finish", "Start to Finish"};
    const int type = std::clamp(HoveredLink->DependencyType, 0, 3);
    const QFontMetrics fm(canvas->font());
    const auto text = [&](int x, int y, const QString &t) {
        canvas->drawText(QPoint(x, y + fm.ascent()), t);
    };
    if (tree && tree->Images.size() > 102)
        tree->Images.at(102).paint(canvas, QRect(QPoint(4, 4), QPoint(21, 21)));
    text(C + 8, 6, QString::fromLatin1(names[type]));
    if (tree && tree->Images.size() > 104)
        tree->Images.at(104).paint(canvas, QRect(QPoint(4, 23), QPoint(21, 40)));
    text(23, 24, QStringLiteral("Project Name"));
    text(C + 8, 24, HoveredLink->TargetProjectName);
    const int y = 24 + HintLineOffset;
    text(23, y, QStringLiteral("Element Name"));
    text(C + 8, y, HoveredLink->GetTargetName());
    handled = true;
}
