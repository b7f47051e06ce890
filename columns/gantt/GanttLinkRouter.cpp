// The Gantt column's dependency links: slots beside the bars, routing of each row's share, the
// display span index of the links that cross a row, drawing and the link tool tip.
#include "columns/gantt/GanttLinkRouter.h"

#include "columns/gantt/GanttPainter.h"
#include "core/QelEnums.h"
#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistbase/TdxTreeListView.h"

#include <QPainter>
#include <algorithm>

// ---------------------------------------------------------------- link lists

void TGanttLinkList::Add(TGanttLink *link)
{
    // The map holds each link's index in the vector, so Remove finds it without a search.
    m_positions[link] = m_items.size();
    m_items.push_back(link);
}

void TGanttLinkList::Remove(TGanttLink *link)
{
    const auto it = m_positions.find(link);
    if (it == m_positions.end())
        return;
    // Removal leaves a null hole instead of shifting the vector, which keeps the other stored
    // positions right. A link that is not in the list is ignored.
    m_items[it->second] = nullptr;
    m_positions.erase(it);
    ++m_holes;
}

void TGanttLinkList::Clear()
{
    m_items.clear();
    m_positions.clear();
    m_holes = 0;
}

const std::vector<TGanttLink *> &TGanttLinkList::Items() const
{
    // Holes are squeezed out on the next read, keeping the order: A, hole, C becomes A, C, and C's
    // position goes from 2 to 1. The returned reference is the live list, so a later Add, Remove
    // or Clear shows through it.
    if (m_holes) {
        std::erase(m_items, nullptr);
        m_positions.clear();
        for (size_t i = 0; i < m_items.size(); ++i)
            m_positions[m_items[i]] = i;
        m_holes = 0;
    }
    return m_items;
}

// ---------------------------------------------------------------- span index

void TGanttLinkIndex::Rebuild(TCustomdxTreeList *tree, const std::vector<TGanttLink *> &links)
{
    m_rows.clear();
    m_spans.clear();
    m_maxSpan = 0;
    int row = 0;
    // Rows are numbered from 0 along the visible nodes. A node this walk does not reach has no
    // row, and with no tree the index is valid but empty.
    for (const TdxTreeListNode *n = tree ? tree->TopNode() : nullptr; n; n = n->GetNextVisible())
        m_rows.emplace(n, row++);
    for (size_t i = 0; i < links.size(); ++i) {
        TGanttLink *link = links[i];
        if (!link->TargetNode || !link->Owner->Node)
            continue;
        const int a = RowOf(link->Owner->Node), b = RowOf(link->TargetNode);
        // A link needs both ends on numbered rows, and one that starts and ends on the same row
        // crosses nothing.
        if (a < 0 || b < 0 || a == b)
            continue;
        // The ends are stored as low and high whichever way the link points, and i remembers its
        // place in the list.
        m_spans.push_back({std::min(a, b), std::max(a, b), i, link});
        m_maxSpan = std::max(m_maxSpan, std::abs(a - b));
    }
    // Passing does a binary search on low, so this order is required.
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
    // A span that crosses the row has its low end less than m_maxSpan above it, so earlier spans
    // can be skipped. For row 50 and a longest span of 8, the walk covers lows from 42 to 49.
    auto first = std::lower_bound(m_spans.begin(), m_spans.end(), row - m_maxSpan,
                                  [](const Span &s, int low) { return s.low < low; });
    std::vector<const Span *> hits;
    // Both tests are strict: a link that starts or ends on this row is not passing it.
    for (auto it = first; it != m_spans.end() && it->low < row; ++it)
        if (it->high > row)
            hits.push_back(&*it);
    // The hits come out ordered by low row; sorting by order restores the list order, which is
    // also the order they are drawn in.
    std::sort(hits.begin(), hits.end(), [](const Span *a, const Span *b) { return a->order < b->order; });
    for (const Span *s : hits)
        out.push_back(s->link);
}

void TGanttLinkRouter::ensureIndex()
{
    TCustomdxTreeList *tree = m_column.TreeList();
    const quint64 stamp = tree ? tree->ExpansionStamp() : 0;
    // The index is rebuilt only when it was invalidated or the tree's expansion stamp has changed,
    // as either can alter the row numbers or the links.
    if (!m_index.Valid() || stamp != m_indexStamp) {
        m_index.Rebuild(tree, AllLinks.Items());
        m_indexStamp = stamp;
    }
}

void TGanttLinkRouter::PassingLinks(TdxTreeListNode *node, std::vector<TGanttLink *> &out)
{
    // The index must be current before RowOf is asked. A node without a row gives -1, which yields
    // an empty list.
    ensureIndex();
    m_index.Passing(m_index.RowOf(node), out);
}

void TGanttLinkRouter::PassingLinksByScan(TdxTreeListNode *node, std::vector<TGanttLink *> &out) const
{
    out.clear();
    for (TGanttLink *link : AllLinks.Items()) {
        TdxTreeListNode *pred = link->TargetNode;
        TdxTreeListNode *succ = link->Owner->Node;
        if (!pred || !succ || pred == node || succ == node || !pred->IsVisible() || !succ->IsVisible())
            continue;
        // The node lies between the ends when both tests agree: both true for a link running down
        // through it, both false for one running up.
        if (GanttNodeIsAbove(pred, node) == GanttNodeIsAbove(node, succ))
            out.push_back(link);
    }
}

// ---------------------------------------------------------------- slots

void TGanttLinkRouter::ArrangeLinkSlots(TGanttDataElement *record)
{
    std::vector<TGanttLink *> out0, out3, out4, in1, in5, in6;
    bool visible5 = false, visible6 = false;
    for (const auto &l : record->BackLinks) {
        // Offsets are cleared first, because a link whose other end is visible takes no slot of
        // its own and must not keep an old one.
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
            // Visible links of style 5 or 6 share a single slot per side, so a flag is enough and
            // no count is kept.
            visible5 |= style == 5;
            visible6 |= style == 6;
            continue;
        }
        (style == 1 ? in1 : style == 5 ? in5 : in6).push_back(l.get());
    }
    const auto place = [](const std::vector<TGanttLink *> &group, int step, int first) {
        for (size_t i = 0; i < group.size(); ++i)
            group[i]->SlotOffset = first + step * int(i);
    };
    // Slots are in drawing units. The upright arrowheads of styles 0 and 1 are 6 units wide, so a
    // step of 8 leaves 2 between neighbours.
    place(out0, 8, 0);
    place(out3, 5, 0);
    place(out4, 5, 0);
    place(in1, 8, 0);
    // Incoming side arrows start after the outgoing ones on the same side, so that the two groups
    // do not overlap.
    place(in5, 5, 5 * int(out3.size()));
    place(in6, 5, 5 * int(out4.size()));
    // The gutter is the width the side arrows take beside the bar. Two out3, one in5 and a visible
    // style 5 link put the in5 arrow at 10 and make the left gutter 15 + 5 = 20. Styles 0 and 1
    // sit over the bar's own extent and do not count.
    record->LeftGutter = 5 * int(out3.size() + in5.size()) + (visible5 ? 5 : 0);
    record->RightGutter = 5 * int(out4.size() + in6.size()) + (visible6 ? 5 : 0);
}

// ---------------------------------------------------------------- routing

void TGanttLinkRouter::barEnds(const TGanttDataElement *r, bool outgoing, int &start, int &finish) const
{
    const TQelGanttColumn &c = m_column;
    const TGanttBar *b = r->Bar.get();
    // Level dates win over affected ones, and the plain extent is the fallback. A milestone keeps
    // its extent's right edge even when levelled.
    if (c.m_ShowLevel && r->HasLevel && IsGanttTaskLike(r->ElementType)) {
        start = b->LevelStartX;
        finish = r->ElementType == pmeMILESTONE ? b->ExtentRightX : b->LevelFinishX;
    } else if (c.m_ShowAffected && (!outgoing || c.AffectedMode) && c.IsAffectedType(r->ElementType)) {
        start = b->AffectedStartX;
        finish = b->AffectedFinishX;
    } else {
        start = b->ExtentLeftX;
        finish = b->ExtentRightX;
    }
    // Bar positions are on the whole time scale; taking off VisibleStartX gives x relative to the
    // column's visible left edge.
    start -= c.VisibleStartX;
    finish -= c.VisibleStartX;
}

void TGanttLinkRouter::otherEnds(const TGanttDataElement *r, int &start, int &finish) const
{
    const TQelGanttColumn &c = m_column;
    const TGanttBar *b = r->Bar.get();
    // Unlike barEnds, this ignores the affected dates: the far end is its level or plain extent.
    const bool level = c.m_ShowLevel && r->HasLevel && IsGanttTaskLike(r->ElementType);
    start = (level ? b->LevelStartX : b->ExtentLeftX) - c.VisibleStartX;
    finish = (level && r->ElementType != pmeMILESTONE ? b->LevelFinishX : b->ExtentRightX) - c.VisibleStartX;
}

// What either share of a line starts from: the row, the two ends and the anchors.
struct TGanttLinkRouter::TFrame {
    TGanttLink *link;
    TGanttDataElement *own;
    TGanttDataElement *other; // nil when the other end is not loaded
    const TGanttBar *bar;
    // U scales every offset. SA and FA are the anchor heights, T and B the row's top and bottom, h
    // half the link lane, and S and F the bar ends from barEnds.
    int style, U, SA, FA, T, B, h, S, F, left, right; // left and right: the bar's extent on screen
    bool up;
    TGanttRoute r{};
};

TGanttRoute TGanttLinkRouter::Route(TGanttLink *link, const QRect &row, int unit)
{
    TQelGanttColumn &c = m_column;
    ++c.RoutedLinks;
    // Marks the share as routed for the current scale, which DrawLinks checks before routing an
    // end that is out of view.
    link->RoutedGeneration = c.Generation;
    TFrame f{};
    f.link = link;
    f.own = link->Owner;
    f.other = link->Partner ? link->Partner->Owner : nullptr;
    // The far row may not have been painted at this scale, so its bar is computed before otherEnds
    // reads it. The owner's bar is read as it stands.
    if (f.other)
        c.ComputeBar(f.other->Node, f.other->Bar.get());
    f.style = link->ArrowStyle();
    f.U = unit;
    f.SA = c.m_painter->StartAnchorY, f.FA = c.m_painter->FinishAnchorY, f.T = row.top(), f.B = row.bottom();
    f.h = c.m_painter->RowLinkLane / 2;
    barEnds(f.own, !link->IsIncoming, f.S, f.F);
    f.bar = f.own->Bar.get();
    f.left = f.bar->ExtentLeftX - c.VisibleStartX;
    f.right = f.bar->ExtentRightX - c.VisibleStartX;
    f.up = link->PointsUpward();
    if (link->IsIncoming)
        arrive(f);
    else
        depart(f);
    return f.r;
}

namespace
{
// An arrowhead lying on an anchor line: tip at x, base dx away (negative: to the left), the line
// leaving from the base reach further.
void ganttSideArrow(QPoint *P, int x, int y, int dx, int reach, int U)
{
    // With U = 1, x = 100 and dx = -3, the tip is at 100 and the base corners at 97, three above
    // and three below the line. P[3] and P[4] coincide, as there is no bend.
    P[0] = {x, y};
    P[1] = {x + dx, y - 3 * U};
    P[2] = {x + dx, y + 3 * U};
    P[3] = P[4] = {x + reach, y};
}
} // namespace

void TGanttLinkRouter::arrive(TFrame &f)
{
    QPoint *P = f.r.P;
    TGanttLink *link = f.link;
    const int U = f.U, SA = f.SA, FA = f.FA;
    // Here the line really joins two rows, so its bend depends on the far bar too. Everything
    // below this branch draws a short stub inside the row.
    if (link->TargetVisible() && (f.style == 5 || f.style == 6)) {
        int os = 0, of = 0;
        if (f.other)
            otherEnds(f.other, os, of);
        if (f.style == 5) {
            P[0] = {f.S - U, SA};
            P[1] = {P[0].x() - 3 * U, SA - 3 * U};
            P[2] = {P[0].x() - 3 * U, SA + 3 * U};
            P[3] = {f.S - (f.own->LeftGutter + 4) * U, SA};
            // If the partner leaves from the left as well, the upright must clear both bars, so
            // the farther left x wins. The style 3 case in depart picks its x by the same rule, so
            // the two halves meet.
            if (f.other && link->Partner->ArrowStyle() == 3)
                P[3].setX(std::min(P[3].x(), os - (f.other->LeftGutter + 4) * U));
            link->SetBounds(P[1].x(), P[0].x() + U, SA - 3 * U, SA + 3 * U);
        } else {
            P[0] = {f.F, FA};
            P[1] = {f.F + 4 * U, FA - 3 * U};
            P[2] = {f.F + 4 * U, FA + 3 * U};
            P[3] = {f.F + (f.own->RightGutter + 4) * U, FA};
            // The mirror case on the right: the farther right x wins, matching the last case in
            // depart.
            if (f.other && link->Partner->ArrowStyle() == 4)
                P[3].setX(std::max(P[3].x(), of + (f.other->RightGutter + 4) * U));
            link->SetBounds(P[0].x(), P[1].x(), FA - 3 * U, FA + 3 * U);
        }
        P[4] = {P[3].x(), f.up ? f.B + U : f.T - U};
        // The share on the upper row sets CrossingX for both halves: this one for upward links,
        // depart for downward ones.
        if (f.up) {
            link->CrossingX = P[4].x();
            if (link->Partner)
                link->Partner->CrossingX = P[4].x();
        }
        return;
    }
    // An upright arrow pointing at the bar. Upward links come in from the row's bottom edge, the
    // others from its top.
    if (f.style == 1) {
        const int x = f.left + U * link->SlotOffset;
        if (f.up) {
            P[0] = {x, SA + U + f.h};
            P[1] = {x - 3 * U, SA + f.h + 4 * U};
            P[2] = {x + 3 * U, SA + f.h + 4 * U};
            P[3] = P[4] = {x, f.B + U};
        } else {
            P[0] = {x, SA - f.h - U};
            P[1] = {x - 3 * U, SA - f.h - 4 * U};
            P[2] = {x + 3 * U, SA - f.h - 4 * U};
            P[3] = P[4] = {x, f.T - U};
        }
        link->SetBounds(x - 3 * U, x + 4 * U, P[3].y(), P[0].y());
    } else if (f.style == 5) {
        const int x = f.left - U * link->SlotOffset;
        ganttSideArrow(P, x, SA, -3 * U, -U, U);
        link->SetBounds(P[1].x(), P[0].x(), SA - 3 * U, SA + 3 * U);
    } else {
        const int x = f.right + U * link->SlotOffset;
        ganttSideArrow(P, x, FA, 3 * U, 4 * U, U);
        link->SetBounds(P[0].x(), P[3].x(), FA - 3 * U, FA + 3 * U);
    }
}

void TGanttLinkRouter::depart(TFrame &f)
{
    QPoint *P = f.r.P;
    TGanttLink *link = f.link;
    TGanttDataElement *succ = f.other;
    const int U = f.U, SA = f.SA, FA = f.FA, T = f.T, B = f.B;
    // Without a visible, loaded successor only a stub with an arrowhead is drawn, shifted by its
    // slot to stay apart from its neighbours.
    if (!link->TargetVisible() || !succ) {
        if (f.style == 0) {
            const int x = f.right - U * link->SlotOffset;
            P[0] = {x, B - U};
            P[1] = {x - 3 * U, B - 4 * U};
            P[2] = {x + 3 * U, B - 4 * U};
            P[3] = P[4] = {x, FA + f.h + U};
            link->SetBounds(x - 4 * U, x + 3 * U, FA + f.h + U, B - U);
        } else if (f.style == 3) {
            const int x = f.left - U * link->SlotOffset;
            ganttSideArrow(P, x - 4 * U, SA, 3 * U, 4 * U, U);
            link->SetBounds(P[0].x(), x, SA - 3 * U, SA + 3 * U);
        } else {
            const int x = f.right + U * link->SlotOffset;
            ganttSideArrow(P, x + 4 * U, FA, -3 * U, -4 * U, U);
            link->SetBounds(x, P[0].x(), FA - 3 * U, FA + 3 * U);
        }
        return;
    }
    // The line must clear the successor's gutters, which may not have been worked out yet for its
    // row.
    ArrangeLinkSlots(succ);
    link->ClearBounds();
    int ss = 0, sf = 0;
    otherEnds(succ, ss, sf);
    const bool up = f.up;
    // The level run lies two units inside the edge facing the successor, and the line ends one
    // unit past that edge to meet the next row's piece.
    const int lowY = up ? T + 2 * U : B - 2 * U;
    const int endY = up ? T - U : B + U;
    if (f.style == 0) {
        P[0] = {f.F + f.own->RightGutter * U, FA};
        P[1] = {P[0].x() + 4 * U, FA};
        const int G = ss - (succ->LeftGutter + 4) * U;
        P[2] = {P[1].x(), lowY};
        P[3] = {G, lowY};
        P[4] = {G, endY};
        // With room ahead, the line runs straight along the anchor and turns once. For U = 1, a
        // finish at 100 without a gutter and a successor starting at 150 with a gutter of 5, P[1]
        // is 104 and G is 141, so it turns at 141. A successor starting at 90 gives 81, and the
        // line doubles back along lowY.
        if (P[1].x() < G) {
            P[1].setX(G), P[2].setX(G);
            P[2].setY(FA), P[3].setY(FA);
        }
    } else if (f.style == 3) {
        P[0] = {f.S - f.own->LeftGutter * U, SA};
        P[1] = {P[0].x() - 4 * U, SA};
        int y2 = up ? T : B - 2 * U;
        // Both ends are on the left, so one upright at the farther left x serves them, and setting
        // y2 to SA removes the level run. P[2] and P[3] then fall on P[1].
        if (link->Partner->ArrowStyle() == 5) {
            const int G = ss - (succ->LeftGutter + 4) * U;
            P[1].setX(std::min(P[1].x(), G));
            P[3].setX(P[1].x());
            y2 = SA;
        } else {
            // The successor is entered from its right side, so the line goes left first, then
            // crosses along y2 to G.
            const int G = sf + (succ->RightGutter + 4) * U;
            P[3].setX(G);
            P[1].setX(std::min(P[1].x(), G));
        }
        P[2] = {P[1].x(), y2};
        P[3].setY(y2);
        P[4] = {P[3].x(), endY};
    } else {
        P[0] = {f.F + f.own->RightGutter * U, FA};
        P[1] = {P[0].x() + 4 * U, FA};
        P[2] = {P[1].x(), lowY};
        const int G = sf + (succ->RightGutter + 4) * U;
        P[3] = {G, lowY};
        P[4] = {G, endY};
        if (P[1].x() < G) {
            P[1].setX(G), P[2].setX(G);
            P[2].setY(FA), P[3].setY(FA);
        } else if (G < P[1].x()) {
            // The successor ends further left, so the upright stays at this bar's own clearance
            // instead of turning back.
            P[3].setX(P[1].x()), P[4].setX(P[1].x());
        }
    }
    if (!up) {
        link->CrossingX = P[4].x();
        link->Partner->CrossingX = P[4].x();
    }
}

// ---------------------------------------------------------------- drawing

void TGanttLinkRouter::DrawLinks(QPainter &p, const QRect &rect, bool selected, TGanttBar *bar,
                                 TdxTreeListNode *node)
{
    const TQelGanttColumn &c = m_column;
    const int U = c.m_painter->Unit;
    const QPoint shift(rect.left(), 0);
    const auto colourOf = [&](TGanttLink *l, bool outgoing) {
        // A cross-project link keeps its colour even on a selected row.
        if (l->IsCrossProject())
            return c.m_CrossProjectColor.ToQColor();
        if (selected)
            return outgoing ? clHighlightText.ToQColor() : QColor(Qt::white);
        if (l->TargetVisible())
            return c.m_SameProjectColor.ToQColor();
        return QColor(Qt::black);
    };
    // The pen and fill of a link's own colour, and its route in the painter's coordinates.
    const auto routeInColour = [&](TGanttLink *l, bool outgoing) {
        const QColor colour = colourOf(l, outgoing);
        p.setPen(QPen(colour, U));
        p.setBrush(colour);
        TGanttRoute r = Route(l, rect, U);
        // Route works from the column's left edge in x but in painter coordinates in y, so only x
        // is shifted.
        for (QPoint &pt : r.P)
            pt += shift;
        return r;
    };
    // Walking backwards paints the first link in the list last, and so on top.
    for (auto it = bar->IncomingLinks.rbegin(); it != bar->IncomingLinks.rend(); ++it) {
        TGanttLink *l = *it;
        const TGanttRoute r = routeInColour(l, false);
        if (l->TargetVisible())
            p.drawPolyline(QPolygon({r.P[4], QPoint(r.P[4].x(), r.P[3].y()), r.P[3], r.P[0]}));
        p.drawPolygon(QPolygon({r.P[0], r.P[1], r.P[2]}));
    }
    // Lines of other rows crossing this one.
    bar->PassingLinks.clear();
    // This call also brings the index up to date, which the direct RowOf calls below rely on.
    PassingLinks(node, bar->PassingLinks);
    TCustomdxTreeList *tree = c.TreeList();
    const int top = tree ? tree->TopIndex() : 0;
    const int last = tree ? top + tree->RowsPerPage() - 1 : 0;
    for (TGanttLink *l : bar->PassingLinks) {
        const int predRow = m_index.RowOf(l->TargetNode);
        const int succRow = m_index.RowOf(l->Owner->Node);
        const bool upward = succRow < predRow;
        // An end scrolled out of view is routed here, once per scale generation.
        const auto stale = [&c](const TGanttLink *x) { return x && x->RoutedGeneration != c.Generation; };
        // Only CrossingX matters from these routes. It depends on the bars and not on the row, so
        // this row's rect will do for an end that lies elsewhere.
        if (upward) {
            if (predRow > last && stale(l->Partner))
                Route(l->Partner, rect, U);
            if (succRow < top && stale(l))
                Route(l, rect, U);
        } else if (predRow < top && stale(l->Partner))
            Route(l->Partner, rect, U);
        const int x = l->CrossingX + rect.left();
        if (x > rect.left() && x < rect.right()) {
            const QColor colour = l->IsCrossProject() ? c.m_CrossProjectColor.ToQColor()
                                  : selected          ? clHighlightText.ToQColor()
                                                      : c.m_SameProjectColor.ToQColor();
            p.setPen(QPen(colour, U));
            // The line runs a unit past both edges so that the pieces of adjoining rows join
            // without a gap.
            p.drawLine(x, rect.bottom() + U, x, rect.top() - U);
        }
    }
    for (auto it = bar->OutgoingLinks.rbegin(); it != bar->OutgoingLinks.rend(); ++it) {
        TGanttLink *l = *it;
        const TGanttRoute r = routeInColour(l, true);
        // The same condition as in depart: a full line has five points and no head here, as the
        // incoming share draws that. A stub is a short line with its own head.
        if (l->TargetVisible() && l->Partner)
            p.drawPolyline(QPolygon({r.P[0], r.P[1], r.P[2], r.P[3], r.P[4]}));
        else {
            p.drawLine(r.P[3], r.P[0]);
            p.drawPolygon(QPolygon({r.P[0], r.P[1], r.P[2]}));
        }
    }
    p.setBrush(Qt::NoBrush);
}

void TGanttLinkRouter::DrawLinkTooltip(QPainter *canvas, bool &handled) const
{
    const TQelGanttColumn &c = m_column;
    // When there is nothing to show, handled is left untouched.
    if (!c.LinkHintActive || !c.HoveredLink || !canvas)
        return;
    TCustomdxTreeList *tree = c.TreeList();
    const int C = c.HintCaptionWidth;
    static const char *names[] = {"Finish to Start", "Start to Start", "Finish to Finish", "Start to Finish"};
    // Clamping keeps an out-of-range type inside the four names: 7 reads as the last, -1 as the
    // first.
    const int type = std::clamp(c.HoveredLink->DependencyType, 0, 3);
    const QFontMetrics fm(canvas->font());
    const auto text = [&](int x, int y, const QString &t) {
        // drawText takes a baseline, so adding the ascent lets callers give the top of the text.
        canvas->drawText(QPoint(x, y + fm.ascent()), t);
    };
    // The size is tested first because the list may hold fewer images; the text is drawn either
    // way.
    if (tree && tree->Images.size() > 102)
        tree->Images.at(102).paint(canvas, QRect(QPoint(4, 4), QPoint(21, 21)));
    text(C + 8, 6, QString::fromLatin1(names[type]));
    if (tree && tree->Images.size() > 104)
        tree->Images.at(104).paint(canvas, QRect(QPoint(4, 23), QPoint(21, 40)));
    text(23, 24, QStringLiteral("Project Name"));
    text(C + 8, 24, c.HoveredLink->TargetProjectName);
    const int y = 24 + c.HintLineOffset;
    text(23, y, QStringLiteral("Element Name"));
    text(C + 8, y, c.HoveredLink->GetTargetName());
    handled = true;
}

// ---------------------------------------------------------------- the column's link members

const std::vector<TGanttLink *> &TQelGanttColumn::AllLinks() const
{
    return m_links->AllLinks.Items();
}

const std::vector<TGanttLink *> &TQelGanttColumn::LinkOrder() const
{
    return m_links->LinkOrder.Items();
}

void TQelGanttColumn::InvalidateLinkIndex()
{
    // Nothing is rebuilt here; the next PassingLinks call does that, so several changes in a row
    // cost one rebuild.
    m_links->Invalidate();
}

void TQelGanttColumn::ArrangeLinkSlots(TGanttDataElement *record)
{
    m_links->ArrangeLinkSlots(record);
}

TGanttRoute TQelGanttColumn::RouteIncoming(TGanttLink *link, const QRect &row, int unit)
{
    // The same call as in RouteOutgoing: the direction comes from the link's IsIncoming flag, not
    // from which of the two is called.
    return m_links->Route(link, row, unit);
}

TGanttRoute TQelGanttColumn::RouteOutgoing(TGanttLink *link, const QRect &row, int unit)
{
    return m_links->Route(link, row, unit);
}

void TQelGanttColumn::DrawLinks(QPainter &canvas, const QRect &rect, bool, bool selected, TGanttBar *bar,
                                TdxTreeListNode *node)
{
    m_links->DrawLinks(canvas, rect, selected, bar, node);
}

void TQelGanttColumn::PassingLinks(TdxTreeListNode *node, std::vector<TGanttLink *> &out)
{
    m_links->PassingLinks(node, out);
}

void TQelGanttColumn::PassingLinksByScan(TdxTreeListNode *node, std::vector<TGanttLink *> &out) const
{
    m_links->PassingLinksByScan(node, out);
}

void TQelGanttColumn::DrawLinkTooltip(QObject *, TdxTreeListNode *, int, QPainter *canvas, bool &handled)
{
    m_links->DrawLinkTooltip(canvas, handled);
}
