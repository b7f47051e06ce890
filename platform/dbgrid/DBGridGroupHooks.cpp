// The grid's hooks for group rows and the footer: which group-row cells show a value and which text,
// group-row edits, the footer texts, custom summaries, and the group panel's boxes by column.
#include "platform/dbgrid/TCustomdxDBGrid.h"
#include "platform/treelistbase/TreeListLeafWalk.h"

#include <QPainter>

namespace
{
// Yields the grid's node data for a group row alone: RecId must be 0 and the node's row kind
// rkGroup. A null node, node data of another class and a data row all give nullptr.
const TdxDBGridNodeData *groupData(const TdxTreeListNode *node)
{
    const auto *d = node ? dynamic_cast<const TdxDBGridNodeData *>(node->Data()) : nullptr;
    return d && d->RecId == 0 && node->RowKind() == rkGroup ? d : nullptr;
}
} // namespace

// The column a group row groups by, or -1 for any other node. Row indexes m_rows, so the range
// test also covers a node whose row is not in the present rows.
int TCustomdxDBGrid::GroupColumnOf(TdxTreeListNode *node) const
{
    const TdxDBGridNodeData *d = groupData(node);
    if (!d || d->Row < 0 || size_t(d->Row) >= m_rows.Rows().size())
        return -1;
    return m_rows.Rows()[size_t(d->Row)].GroupColumn;
}

void TCustomdxDBGrid::ForEachGroupDataRow(TdxTreeListNode *groupNode,
                                          const std::function<void(TdxTreeListNode *)> &visit) const
{
    if (!groupNode)
        return;
    ForEachLeafNodeBelow(groupNode, visit);
}

// Covers cstCustom columns too, whose cell text CalculateCustomGroupSummaries has put into the
// node.
bool TCustomdxDBGrid::GroupRowHasValue(int column)
{
    const TdxDBGridColumnLink *link = ColumnLink(column);
    return ShowGroupSummary && link && link->SummaryType != cstNone;
}

QString TCustomdxDBGrid::GetGroupRowText(int column, TdxTreeListNode *groupNode)
{
    return CellDisplayText(groupNode, column);
}

// With false here CanEditNode refuses group rows, because a group row has no record of its own to
// edit.
bool TCustomdxDBGrid::CanEditGroupRow(TdxTreeListNode *, int)
{
    return false;
}

bool TCustomdxDBGrid::SetGroupRowEditedText(TdxTreeListNode *, int, const QString &)
{
    return false;
}

// A custom footer asks the handler with a null node, which stands for the whole grid instead of
// one group. Without a handler the value stays invalid and FormatSummary turns it into an empty
// text.
QString TCustomdxDBGrid::GetFooterText(int column)
{
    const TdxDBGridColumnLink *link = ColumnLink(column);
    if (!link || link->SummaryFooterType != cstCustom)
        return FooterSummaryText(column);
    QVariant value;
    if (OnCalculateSummaryEx)
        OnCalculateSummaryEx(this, column, nullptr, value);
    return FormatSummary(column, value);
}

void TCustomdxDBGrid::FilterChangedStep()
{
    if (OnFilterChanged)
        OnFilterChanged(this);
}

// RefreshRows calls this once the nodes exist, since the results are written into the group nodes
// as cell texts.
void TCustomdxDBGrid::CalculateCustomGroupSummaries()
{
    if (!OnCalculateSummaryEx || !ShowGroupSummary || m_rows.Rows().empty())
        return;
    // The custom columns are collected once, so that a grid without them skips the walk over the
    // nodes.
    std::vector<int> custom;
    for (int c = 0; c < ColumnCount(); ++c)
        if (ColumnLink(c) && ColumnLink(c)->SummaryType == cstCustom)
            custom.push_back(c);
    if (custom.empty())
        return;
    // Group rows only: data rows have no children and are not entered.
    ForEachNode(*this, [&](TdxTreeListNode *node) {
        const int groupColumn = GroupColumnOf(node);
        if (groupColumn < 0)
            return false;
        for (int c : custom) {
            // This cell holds the group's own value, which GroupPath and the drawing read; a
            // summary must not overwrite it.
            if (c == groupColumn)
                continue;
            QVariant value;
            OnCalculateSummaryEx(this, c, node, value);
            node->SetStrings(c, FormatSummary(c, value));
        }
        return true;
    });
}

void TCustomdxDBGrid::DrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node, int column,
                               bool selected, bool focused)
{
    const int groupColumn = GroupColumnOf(node);
    TdxTreeListColumn *c = column >= 0 && column < ColumnCount() ? Columns(column) : nullptr;
    // Data rows and the group's own column take the tree list's normal drawing, as does a column
    // index out of range.
    if (groupColumn < 0 || column == groupColumn || !c) {
        TCustomdxTreeListControl::DrawCell(painter, rect, node, column, selected, focused);
        return;
    }
    // Another column of a group row: its value when it has one, else nothing. The column may colour
    // the value (a mixed date is drawn grey).
    TdxCellLook look{GroupRowHasValue(column) ? GetGroupRowText(column, node) : QString(),
                     c->Color.isValid() ? c->Color : palette().color(QPalette::Base)};
    DrawCellLook(painter, rect, node, column, selected, focused, look);
}

// ---------------------------------------------------------------- group panel boxes

QRect TdxDBGridGroupPanel::ColumnBoxRect(int column) const
{
    const std::vector<int> grouped = m_grid->GroupColumns();
    // The place in GroupColumns is the box position BoxRect expects; a column that is not grouped
    // gets an empty rectangle.
    const auto at = std::find(grouped.begin(), grouped.end(), column);
    return at == grouped.end() ? QRect() : BoxRect(int(at - grouped.begin()));
}

int TdxDBGridGroupPanel::ColumnAt(const QPoint &pos) const
{
    const int position = PositionAt(pos);
    const std::vector<int> grouped = m_grid->GroupColumns();
    // The reverse of ColumnBoxRect: from a point to a box position to a column, with -1 between or
    // outside the boxes.
    return position >= 0 && size_t(position) < grouped.size() ? grouped[size_t(position)] : -1;
}
