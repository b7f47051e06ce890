// Sorting of the tree list: one sibling group at a time, children sorted again on expansion.
#include "treelist/QelTreeList.h"

#include "core/QelBusyCursor.h"

#include <algorithm>

void TQelTreeList::DoSortColumn(int /*column*/, bool descending)
{
    // The top row is kept by index and put back after the sort, so the view keeps its place
    // although another node may now stand there.
    const int top = TopIndex();
    TdxTreeListNode *node = FocusedNode() ? FocusedNode() : TopNode();
    if (SortNodeOnly && node) {
        // An open node with children has those sorted; otherwise the sibling group that the node
        // itself belongs to is sorted.
        if (node->HasChildren() && node->Expanded())
            SortNodeChildren(node, descending);
        else if (node->Parent())
            SortNodeChildren(node->Parent(), descending);
        else
            SortRootNodes(descending);
    } else {
        SortRootNodes(descending);
    }
    SetTopIndex(top);
}

void TQelTreeList::SortRootNodes(bool Descending)
{
    TdxTreeListColumn *column = SortColumn();
    if (Count() <= 1 || !column)
        return;
    // Roots before QelFirstSortedNode keep their places: with 5 roots and a value of 2, roots 0
    // and 1 stay and 2 to 4 are sorted; a value of 4 leaves a single node and returns below.
    const int first = std::max(QelFirstSortedNode, 0);
    if (first >= Count() - 1)
        return; // at most one node takes part
    TBusyCursorScope busy;
    TTreeListUpdateLock lock(*this);
    SortChildRange(nullptr, first, column->Index(), Descending);
}

void TQelTreeList::SortNodeChildren(TdxTreeListNode *Node, bool Descending)
{
    TdxTreeListColumn *column = SortColumn();
    if (!Node || !column)
        return;
    if (!Node->Expanded())
        ExpandNode(Node);
    if (Node->Count() <= 1)
        return;
    TBusyCursorScope busy;
    TTreeListUpdateLock lock(*this);
    SortChildRange(Node, 0, column->Index(), Descending);
}

void TQelTreeList::DoHeaderClick(int column)
{
    TdxTreeList::DoHeaderClick(column);
    if (column < 0 || column >= ColumnCount())
        return;
    TdxTreeListColumn *c = Columns(column);
    // Remembered for DoExpanded; a click that leaves its column unsorted keeps the earlier one.
    if (c->Sorted() != csNone && !c->NoSorting)
        m_headerSortColumn = c;
}

void TQelTreeList::DoExpanded(TdxTreeListNode *node)
{
    TdxTreeList::DoExpanded(node);
    // Only the direction comes from the remembered column; SortNodeChildren takes the column
    // itself from SortColumn().
    if (m_headerSortColumn)
        SortNodeChildren(node, m_headerSortColumn->Sorted() == csDown);
}

QVariant TQelTreeList::GetSortValue(TdxTreeListNode *node, int column)
{
    QVariant value = TdxTreeList::GetSortValue(node, column);
    TdxTreeListColumn *c = Columns(column);
    if (c && c->ClassName() == QLatin1String("QelTreeListDateColumn") &&
        c->property("QelSortOnlyByDate").toBool()) {
        const QString text = node->Strings(column);
        // Ten characters are kept: "2024-03-15 08:30" sorts as "2024-03-15", so times within a day
        // make no difference. An empty text keeps the base value.
        if (!text.isEmpty())
            value = text.left(10);
    }
    return value;
}
