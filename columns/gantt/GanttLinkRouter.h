// The dependency links of one Gantt column: the lists of its incoming link records, the display
// span index of the links that cross a row, the slots beside each bar, the routing of each row's
// share of a line, their drawing and the link tool tip. Owned by the column.
#pragma once

#include <QtGlobal>
#include <unordered_map>
#include <vector>

class QObject;
class QPainter;
class QRect;
class TCustomdxTreeList;
class TdxTreeListNode;
class TGanttBar;
class TGanttDataElement;
class TGanttLink;
class TQelGanttColumn;
struct TGanttRoute;

// The display span index of a column's links: for each link whose two ends are shown, the rows
// strictly between them; rebuilt when rows expand, collapse, move or are added or removed, and when
// links change.
class TGanttLinkIndex
{
public:
    void Invalidate() { m_valid = false; }
    bool Valid() const { return m_valid; }
    void Rebuild(TCustomdxTreeList *tree, const std::vector<TGanttLink *> &links);
    // The visible row of a node, -1 when hidden or unknown.
    int RowOf(const TdxTreeListNode *node) const;
    // Links passing strictly through the row, in the order of the column's list.
    void Passing(int row, std::vector<TGanttLink *> &out) const;

private:
    struct Span {
        int low, high;
        size_t order;
        TGanttLink *link;
    };
    bool m_valid = false;
    std::unordered_map<const TdxTreeListNode *, int> m_rows;
    std::vector<Span> m_spans; // sorted by low
    int m_maxSpan = 0;
};

// An ordered list of links with removal by value in constant time: a removed entry leaves a hole
// that the next read of the items closes.
class TGanttLinkList
{
public:
    void Add(TGanttLink *link);
    void Remove(TGanttLink *link);
    void Clear();
    const std::vector<TGanttLink *> &Items() const;

private:
    mutable std::vector<TGanttLink *> m_items;
    mutable std::unordered_map<TGanttLink *, size_t> m_positions;
    mutable size_t m_holes = 0;
};

class TGanttLinkRouter
{
public:
    explicit TGanttLinkRouter(TQelGanttColumn &column) : m_column(column) {}

    TGanttLinkList AllLinks;  // every incoming record
    TGanttLinkList LinkOrder; // the same, a detached record moved to the end
    void Invalidate() { m_index.Invalidate(); }

    void ArrangeLinkSlots(TGanttDataElement *record);
    // One share of a line: the arrival for an incoming record, the departure for an outgoing one.
    TGanttRoute Route(TGanttLink *link, const QRect &row, int unit);
    void DrawLinks(QPainter &canvas, const QRect &rect, bool selected, TGanttBar *bar, TdxTreeListNode *node);
    void PassingLinks(TdxTreeListNode *node, std::vector<TGanttLink *> &out);
    void PassingLinksByScan(TdxTreeListNode *node, std::vector<TGanttLink *> &out) const;
    void DrawLinkTooltip(QPainter *canvas, bool &handled) const;

private:
    struct TFrame;
    void arrive(TFrame &f);
    void depart(TFrame &f);
    void barEnds(const TGanttDataElement *record, bool outgoing, int &start, int &finish) const;
    void otherEnds(const TGanttDataElement *record, int &start, int &finish) const;
    void ensureIndex();

    TQelGanttColumn &m_column;
    TGanttLinkIndex m_index;
    quint64 m_indexStamp = ~quint64(0);
};
