// What the tree list offers the schedule views that attach to it (the Gantt column, the hour grid).
#include "treelist/QelTreeListSchedule.h"

#include "treelist/QelTreeList.h"

// The tree is passed as the QObject parent too, so the host is deleted along with the tree's
// children and needs no other owner.
TQelTreeListScheduleHost::TQelTreeListScheduleHost(TQelTreeList &tree) : QObject(&tree), m_tree(tree)
{
    setObjectName(QStringLiteral("ScheduleHost"));
}

QObject *TQelTreeListScheduleHost::ScheduleObject(TdxTreeListNode *node)
{
    // Reads the slot directly rather than through GetNodeData, which would attach an empty node
    // data to a node that is merely asked.
    auto *data = node ? dynamic_cast<TQelNodeData *>(node->Data()) : nullptr;
    return data ? data->UserObject : nullptr;
}

bool TQelTreeListScheduleHost::SetScheduleObject(TdxTreeListNode *node, QObject *object)
{
    if (!node)
        return false;
    // A node without a TQelNodeData has nothing to clear, so this succeeds without GetNodeData
    // attaching an empty one.
    if (!object && !dynamic_cast<TQelNodeData *>(node->Data()))
        return true;
    TQelNodeData *data = GetNodeData(node);
    // Still nil here only when the slot holds an object of another kind, which is not replaced.
    if (!data)
        return false;
    data->UserObject = object;
    return true;
}

bool TQelTreeListScheduleHost::HasNodeData(TdxTreeListNode *node)
{
    return node && dynamic_cast<TQelNodeData *>(node->Data());
}

quint16 TQelTreeListScheduleHost::ScheduleElementType(TdxTreeListNode *node)
{
    return GetNodeType(node);
}

QString TQelTreeListScheduleHost::ScheduleNodeUid(TdxTreeListNode *node)
{
    QString uid;
    GetNodeUid(node, uid);
    return uid;
}

Variant TQelTreeListScheduleHost::ScheduleBroker()
{
    return m_tree.Broker;
}

// Hands out the tree's own handler by reference, so what a view assigns here takes effect on the
// tree itself.
TNotifyEvent &TQelTreeListScheduleHost::FreeNodeObjectHandler()
{
    return m_tree.FreeNodeObject;
}

TScheduleTooltipEvent &TQelTreeListScheduleHost::DrawTooltipHandler()
{
    return m_tree.OnDrawTooltip;
}

QColor TQelTreeListScheduleHost::ScheduleHighlightTextColor()
{
    return m_tree.palette().color(QPalette::HighlightedText);
}

QColor TQelTreeListScheduleHost::ScheduleHideSelectionTextColor()
{
    return m_tree.palette().color(QPalette::Inactive, QPalette::HighlightedText);
}

void TQelTreeListScheduleHost::NotifyColumnWidthChanged(int columnIndex, int newWidth)
{
    // The handler is optional; it gets the tree, not this host, as its sender.
    if (m_tree.OnColumnWidthChanged)
        m_tree.OnColumnWidthChanged(&m_tree, columnIndex, newWidth);
}

void TQelTreeListScheduleHost::ScheduleColumnHeaderBounds(int columnIndex, int &left, int &width)
{
    m_tree.GetColumnHeaderBounds(columnIndex, left, width);
}

void TQelTreeListScheduleHost::HideScheduleNodeHint()
{
    m_tree.HideNodeHint();
}
