// The drop side of one tree list's drag and drop: the drop decision while the mouse moves, the drop
// indicator and the drop itself. Owned by the tree list, which stays the drag target of the
// platform and forwards the drops here.
#pragma once

#include "platform/window/DragManager.h"

#include <QPointer>
#include <QWidget>

class TQelTreeList;
class TdxTreeListNode;

class TQelTreeListDragDrop
{
public:
    explicit TQelTreeListDragDrop(TQelTreeList &tree);
    ~TQelTreeListDragDrop();
    TQelTreeListDragDrop(const TQelTreeListDragDrop &) = delete;
    TQelTreeListDragDrop &operator=(const TQelTreeListDragDrop &) = delete;

    void DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept);
    void DragDrop(TDragObject *source, int x, int y);

    void PrepareDropIndicator(TdxTreeListNode *node);
    // Removes the indicator when shown, else draws it on node.
    void ToggleDropIndicator(TdxTreeListNode *node, bool hideDragImage);
    // The indicator widget, a child of the tree list made on first use; none before.
    QWidget *IndicatorWidget() const { return m_indicator; }
    // A node being freed is no longer the drag node or the indicator node.
    void ForgetNode(TdxTreeListNode *node);

private:
    // The refresh of the branch that received a move.
    void afterMove(TdxTreeListNode *branch, bool childDrop);

    TQelTreeList &m_tree;
    QPointer<QWidget> m_indicator;
};
