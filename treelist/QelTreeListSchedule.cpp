// What the tree list offers the schedule views that attach to it (the Gantt column, the hour grid).
#include "treelist/QelTreeList.h"

QObject *TQelTreeList::ScheduleObject(TdxTreeListNode *node)
{
    auto *data = node ? dynamic_cast<TQelNodeData *>(node->Data()) : nullptr;
    return data ? data->UserObject : nullptr;
}

bool TQelTreeList::SetScheduleObject(TdxTreeListNode *node, QObject *object)
{
    if (!node)
        return false;
    if (!object && !dynamic_cast<TQelNodeData *>(node->Data()))
        return true;
    TQelNodeData *data = GetNodeData(node);
    if (!data)
        return false;
    data->UserObject = object;
    return true;
}

bool TQelTreeList::HasNodeData(TdxTreeListNode *node)
{
    return node && dynamic_cast<TQelNodeData *>(node->Data());
}

quint16 TQelTreeList::ScheduleElementType(TdxTreeListNode *node)
{
    return GetNodeType(node);
}

QString TQelTreeList::ScheduleNodeUid(TdxTreeListNode *node)
{
    QString uid;
    GetNodeUid(node, uid);
    return uid;
}

QColor TQelTreeList::ScheduleHighlightTextColor()
{
    return palette().color(QPalette::HighlightedText);
}

QColor TQelTreeList::ScheduleHideSelectionTextColor()
{
    return palette().color(QPalette::Inactive, QPalette::HighlightedText);
}

void TQelTreeList::NotifyColumnWidthChanged(int columnIndex, int newWidth)
{
    if (OnColumnWidthChanged)
        OnColumnWidthChanged(this, columnIndex, newWidth);
}
