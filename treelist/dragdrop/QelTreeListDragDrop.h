// The drop side of one tree list's drag and drop: the drop decision while the mouse moves, the drop
// indicator and the drop itself. Owned by the tree list, which stays the drag target of the
// platform and forwards the drops here.
#pragma once

#include "platform/window/DragManager.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <optional>

class IQelToolbarElementButton;
class TQelDragObject;
class TQelTreeList;
class TdxTreeListNode;

class TQelTreeListDragDrop
{
public:
    explicit TQelTreeListDragDrop(TQelTreeList &tree);
    ~TQelTreeListDragDrop();
    TQelTreeListDragDrop(const TQelTreeListDragDrop &) = delete;
    TQelTreeListDragDrop &operator=(const TQelTreeListDragDrop &) = delete;

    // The tree list's drop settings: Alt held for every drop, expand a branch after a move into it,
    // reload a folder that received a move.
    bool AltDropMode = false;
    bool ExpandAfterMove = true;
    bool RefreshFolderAfterMove = false;
    // Set while a drop is being carried out.
    bool Dropping = false;

    void DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept);
    void DragDrop(TDragObject *source, int x, int y);

    void PrepareDropIndicator(TdxTreeListNode *node);
    // Removes the indicator when shown, else draws it on node.
    void ToggleDropIndicator(TdxTreeListNode *node, bool hideDragImage);
    // The indicator widget, a child of the tree list made on first use; none before.
    QWidget *IndicatorWidget() const { return m_indicator; }
    // A node being freed is no longer the drag node or the indicator node.
    void ForgetNode(TdxTreeListNode *node);

    // The drop state: the node under the indicator and whether it marks a sibling drop, whether the
    // indicator is shown, its last rectangle, and the node this tree list's drag started from.
    TdxTreeListNode *IndicatorNode() const { return m_indicatorNode; }
    bool IndicatorSibling() const { return m_indicatorSibling; }
    bool IndicatorShown() const { return m_indicatorShown; }
    QRect IndicatorRect() const { return m_indicatorRect; }
    TdxTreeListNode *DragNode() const { return m_dragNode; }
    void SetDragNode(TdxTreeListNode *node) { m_dragNode = node; }
    // The indicator goes and no node is under it.
    void ClearHighlight();
    // The indicator's rectangle and the drag node are forgotten.
    void ClearTarget();

private:
    // The keys of a drop: Shift or the icon makes a sibling drop, Ctrl a copy, Alt (or AltDropMode)
    // hands the drop to the Alt handlers.
    struct TDropKeys {
        bool sibling = true;
        bool ctrl = false;
        bool alt = false;
    };
    // The nodes of a drop within the tree: the pressed one, and the selection when several move.
    struct TDroppedNodes;

    // The decisions while the mouse moves: a toolbar button, a node of a tree list (none when that
    // tree list drags no node), and the indicator that follows the accepted node.
    bool acceptFromToolbar(IQelToolbarElementButton &button, TQelDragObject &drag, TdxTreeListNode *node,
                           const TDropKeys &keys);
    std::optional<bool> acceptFromTree(TQelTreeList &sourceTree, TQelDragObject &drag, TdxTreeListNode *node,
                                       const TDropKeys &keys);
    void followWithIndicator(TdxTreeListNode *node, bool allowed, bool sibling);
    // The drops: a node dropped away from the node it was accepted on asks the rules again.
    bool targetStillAgrees(TQelDragObject &drag, TdxTreeListNode *node);
    void dropFromToolbar(TQelDragObject &drag, TdxTreeListNode *node, bool sibling);
    void dropWithinTree(TQelDragObject &drag, TdxTreeListNode *node, const TDropKeys &keys);
    void dropAsSibling(TQelDragObject &drag, TdxTreeListNode *node, TDroppedNodes &dropped, bool copy);
    void dropAsChild(TQelDragObject &drag, TdxTreeListNode *node, TDroppedNodes &dropped, bool copy);
    void dropFromOtherTree(TQelTreeList &sourceTree, TdxTreeListNode *node);
    // The refresh of the branch that received a move.
    void afterMove(TdxTreeListNode *branch, bool childDrop);

    TQelTreeList &m_tree;
    QPointer<QWidget> m_indicator;
    TdxTreeListNode *m_indicatorNode = nullptr;
    bool m_indicatorSibling = false;
    bool m_indicatorShown = false;
    QRect m_indicatorRect;
    TdxTreeListNode *m_dragNode = nullptr;
};
