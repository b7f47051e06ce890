// What the schedule views (the Gantt column and the hour grid) ask of the tree list they attach
// to: the object hung on a node's node data, the node's element type and uid, the broker, the
// node-object free handler, the link tool-tip drawing event, the colours of selected text, the
// column-width notification and the hiding of the node tool tip. The broker-bound tree list's schedule-host
// child implements it; the views find it through ScheduleHostOf and do without it on any other tree list.
#pragma once

#include "platform/base/Variant.h"
#include "platform/controls/NotifyEvent.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <functional>

class QPainter;
class TCustomdxTreeList;
class TdxTreeListNode;

using TScheduleTooltipEvent = std::function<void(QObject *sender, TdxTreeListNode *node, int columnIndex,
                                                 QPainter *canvas, bool &done)>;

class IQelScheduleHost
{
public:
    virtual ~IQelScheduleHost() = default;
    // The object on the node's node data; nil for a nil node or a node without node data.
    virtual QObject *ScheduleObject(TdxTreeListNode *node) = 0;
    // Hangs object on the node's node data, attaching empty node data when the node has none.
    // False when the node cannot carry it.
    virtual bool SetScheduleObject(TdxTreeListNode *node, QObject *object) = 0;
    virtual bool HasNodeData(TdxTreeListNode *node) = 0;
    virtual quint16 ScheduleElementType(TdxTreeListNode *node) = 0;
    virtual QString ScheduleNodeUid(TdxTreeListNode *node) = 0;
    virtual Variant ScheduleBroker() = 0;
    virtual TNotifyEvent &FreeNodeObjectHandler() = 0;
    virtual TScheduleTooltipEvent &DrawTooltipHandler() = 0;
    virtual QColor ScheduleHighlightTextColor() = 0;
    virtual QColor ScheduleHideSelectionTextColor() = 0;
    // Raises the tree list's column-width notification for a column.
    virtual void NotifyColumnWidthChanged(int columnIndex, int newWidth) = 0;
    // The column header's left and width (-1 and 0 for a hidden column).
    virtual void ScheduleColumnHeaderBounds(int columnIndex, int &left, int &width) = 0;
    // Hides the tree list's node tool tip; a schedule view does so before it opens its menu.
    virtual void HideScheduleNodeHint() = 0;
};

// The tree list's schedule host (the tree list itself or one of its direct children), or nil.
IQelScheduleHost *ScheduleHostOf(TCustomdxTreeList *tree);

// Installs on the host a free handler that hands each object to take first and passes the objects
// take refuses to the handler it replaced. Several schedule views chain in any order.
void ChainFreeNodeObject(IQelScheduleHost *host, QObject *owner, std::function<bool(QObject *)> take);
// Takes owner's link out of the chain wherever it stands; the others keep theirs.
void UnchainFreeNodeObject(IQelScheduleHost *host, QObject *owner);
// Whether owner's link is in the host's chain.
bool FreeNodeObjectChained(IQelScheduleHost *host, QObject *owner);
