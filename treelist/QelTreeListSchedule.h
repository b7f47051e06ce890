// The tree list's side of the schedule views (the Gantt column, the hour grid): a child object of
// the tree list that the views find through ScheduleHostOf.
#pragma once

#include "columns/gantt/QelScheduleHost.h"

#include <QObject>

class TQelTreeList;

class TQelTreeListScheduleHost : public QObject, public IQelScheduleHost
{
public:
    explicit TQelTreeListScheduleHost(TQelTreeList &tree);

    QObject *ScheduleObject(TdxTreeListNode *node) override;
    bool SetScheduleObject(TdxTreeListNode *node, QObject *object) override;
    bool HasNodeData(TdxTreeListNode *node) override;
    quint16 ScheduleElementType(TdxTreeListNode *node) override;
    QString ScheduleNodeUid(TdxTreeListNode *node) override;
    Variant ScheduleBroker() override;
    TNotifyEvent &FreeNodeObjectHandler() override;
    TScheduleTooltipEvent &DrawTooltipHandler() override;
    QColor ScheduleHighlightTextColor() override;
    QColor ScheduleHideSelectionTextColor() override;
    void NotifyColumnWidthChanged(int columnIndex, int newWidth) override;
    void ScheduleColumnHeaderBounds(int columnIndex, int &left, int &width) override;
    void HideScheduleNodeHint() override;

private:
    TQelTreeList &m_tree;
};
