// Drag and drop of the tree list: the drop decision while the mouse moves, the drop indicator, and
// the drop itself (creation from a toolbar button, move or copy within the tree, hand-over to the
// page for a node of another tree list), with the refresh of the receiving branch.
#include "treelist/dragdrop/QelTreeListDragDrop.h"

#include "treelist/QelTreeList.h"

#include "core/QelBusyCursor.h"
#include "core/QelElementUtils.h"
#include "core/QelTranslateHook.h"
#include "treelist/toolbar/QelToolbarElementButton.h"

#include <QApplication>
#include <QPainter>
#include <QScopeGuard>
#include <optional>

namespace
{
// A child drop on a node of this type takes its own path in afterMove: it is reloaded when
// ExpandAfterMove is set and otherwise left as it is.
constexpr int pmeTemplateFolder1Type = 175;

// The drop indicator over the rows: a line under a sibling drop's row top, a corner for a child drop.
class TDropIndicator : public QWidget
{
public:
    explicit TDropIndicator(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("DropIndicator"));
        // The widget lies over the rows, so mouse events have to pass through it to the tree
        // below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }
    // ToggleDropIndicator sets this before showing the widget; paintEvent picks the shape from it.
    bool Sibling = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The widget starts 2 pixels left of the row; the row spans x 2 .. width - 1.
        const int left = 2;
        const int right = width() - 1;
        if (Sibling) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 2));
            // At y 1 the 2-pixel pen stays inside the widget's top edge. For a row 100 wide the
            // widget is 102 wide, right is 101 and the line runs from x 2 to 100.
            p.drawLine(left, 1, right - 1, 1);
        } else {
            p.setPen(QPen(palette().color(QPalette::WindowText), 2));
            // The corner starts half-way down the row. With a height of 20 it goes down from y 10
            // to 19 at x 1, then right along y 19, using the margin left of the row.
            const int mid = height() / 2;
            p.drawLine(left - 1, mid, left - 1, height() - 1);
            p.drawLine(left - 1, height() - 1, right - 1, height() - 1);
        }
    }
};

TQelNodeData *existingData(TdxTreeListNode *node)
{
    // The cast gives null for a node without data and for data of another class, so callers test
    // the result instead of the node.
    return node ? dynamic_cast<TQelNodeData *>(node->Data()) : nullptr;
}

// The node a handler may have freed by reloading the tree: itself while the tree still holds it for
// the same element, else the first node of that element; null when neither is there. A node made anew
// may sit at the freed one's address, so the address alone proves nothing.
TdxTreeListNode *nodeStillShown(TQelTreeList &tree, const TdxTreeListNode *old, const QString &uid,
                                quint16 type)
{
    // Callers may pass null, as dropFromOtherTree does when nothing had the focus.
    if (!old)
        return nullptr;
    TdxTreeListNode *same = nullptr;
    for (TdxTreeListNode *n = tree.Count() > 0 ? tree.Items(0) : nullptr; n; n = n->GetNext()) {
        const TQelNodeData *data = existingData(n);
        if (!data || data->Uid != uid || data->ElementType != type)
            continue;
        // old is only compared here, not dereferenced, because it may already be freed. An element
        // can appear in several places: if an earlier node has the same uid and type, the search
        // still goes on, so that the node at the old address wins.
        if (n == old)
            return n;
        // Keeps the first match as the fallback, used when the old address does not turn up in the
        // rest of the walk.
        if (!same)
            same = n;
    }
    return same;
}

int firstVisibleColumn(const TQelTreeList &tree)
{
    // Gives -1 when no column is visible; callers must check for that before they ask for a cell
    // or a column.
    const std::vector<int> order = tree.VisibleColumnOrder();
    return order.empty() ? -1 : order.front();
}

void hideDragImage(TDragObject *object)
{
    if (object)
        object->HideDragImage();
}

void showDragImage(TDragObject *object)
{
    if (object)
        object->ShowDragImage();
}

} // namespace

bool TQelTreeList::IsValidDropTarget(TdxTreeListNode *sourceNode, TdxTreeListNode *targetNode)
{
    // No target node means a drop outside the rows, which cannot lie inside the dragged branch.
    if (!targetNode)
        return true;
    QString sourceUid;
    GetNodeUid(sourceNode, sourceUid);
    // The walk starts at the target's parent, so a target that is the source itself passes here;
    // acceptFromTree tests for that separately.
    for (TdxTreeListNode *n = targetNode->Parent(); n; n = n->Parent()) {
        if (n == sourceNode)
            return false;
        QString uid;
        GetNodeUid(n, uid);
        // The uid is compared as well as the node, because the same element may be shown by
        // another node. Dropping it below that one would also put the element inside itself.
        if (uid == sourceUid)
            return false;
    }
    return true;
}

QWidget *TQelTreeList::DropIndicatorWidget() const
{
    return m_dragDrop->IndicatorWidget();
}

TdxTreeListNode *TQelTreeList::IndicatorNode() const
{
    return m_dragDrop->IndicatorNode();
}

bool TQelTreeList::IndicatorSibling() const
{
    return m_dragDrop->IndicatorSibling();
}

bool TQelTreeList::IndicatorShown() const
{
    return m_dragDrop->IndicatorShown();
}

QRect TQelTreeList::IndicatorRect() const
{
    return m_dragDrop->IndicatorRect();
}

TdxTreeListNode *TQelTreeList::DragNode() const
{
    return m_dragDrop->DragNode();
}

void TQelTreeList::SetDragNode(TdxTreeListNode *node)
{
    m_dragDrop->SetDragNode(node);
}

void TQelTreeList::PrepareDropIndicator(TdxTreeListNode *node)
{
    m_dragDrop->PrepareDropIndicator(node);
}

void TQelTreeList::ToggleDropIndicator(TdxTreeListNode *node, bool hideDragImage)
{
    m_dragDrop->ToggleDropIndicator(node, hideDragImage);
}

void TQelTreeList::DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept)
{
    m_dragDrop->DragOver(source, x, y, state, accept);
}

void TQelTreeList::DragDrop(TDragObject *source, int x, int y)
{
    m_dragDrop->DragDrop(source, x, y);
}

// ---------------------------------------------------------------- the drop side

struct TQelTreeListDragDrop::TDroppedNodes {
    TdxTreeListNode *source = nullptr;
    // True when the whole selection is dragged and not just the source node.
    bool several = false;
    // The nodes to reposition in the tree once MoveNodes has reported success, in the same order
    // as list.
    std::vector<TdxTreeListNode *> moved;
    // The data of the same nodes, handed to CopyNodes and MoveNodes.
    TQelNodeDataList list;
};

TQelTreeListDragDrop::TQelTreeListDragDrop(TQelTreeList &tree) : m_tree(tree) {}

TQelTreeListDragDrop::~TQelTreeListDragDrop() = default;

// Has to run for a node that goes away while a drag is on, since both members are plain pointers.
// With the drag node cleared, acceptFromTree gives no verdict and dropWithinTree does nothing.
void TQelTreeListDragDrop::ForgetNode(TdxTreeListNode *node)
{
    if (node == m_dragNode)
        m_dragNode = nullptr;
    if (node == m_indicatorNode) {
        if (m_indicatorShown && m_indicator)
            m_indicator->hide();
        m_indicatorShown = false;
        m_indicatorNode = nullptr;
    }
}

void TQelTreeListDragDrop::PrepareDropIndicator(TdxTreeListNode *node)
{
    TQelTreeList &t = m_tree;
    const int column = firstVisibleColumn(t);
    const QRect cell = column >= 0 ? t.CellRect(node, column) : QRect();
    // Adds a margin to the cell size: a cell of 100 x 20 gives 104 x 22. Without a visible column
    // the result is 4 x 2, which is still not null, so DragOver does not prepare again until
    // ClearTarget resets the rectangle.
    m_indicatorRect = QRect(0, 0, cell.width() + 4, cell.height() + 2);
}

// Switches on m_indicatorShown, not on the node: a shown indicator is hidden whatever node is
// passed. Moving it to another row therefore takes two calls, one to hide and one to show, as
// followWithIndicator does.
void TQelTreeListDragDrop::ToggleDropIndicator(TdxTreeListNode *node, bool hideImage)
{
    TQelTreeList &t = m_tree;
    TDragObject *image = TDragManager::Instance().DragObject();
    // The drag image is taken away while the indicator changes and put back at the end.
    if (hideImage)
        hideDragImage(image);
    if (!m_indicator) {
        // Made on first use and kept for later drags; the tree is its parent and deletes it.
        auto *indicator = new TDropIndicator(&t);
        m_indicator = indicator;
    }
    if (m_indicatorShown) {
        m_indicator->hide();
        m_indicatorShown = false;
    } else if (node) {
        const int column = firstVisibleColumn(t);
        const QRect cell = column >= 0 ? t.CellRect(node, column) : QRect();
        // With no visible column, or an empty cell rectangle for the node, nothing is shown and
        // m_indicatorShown stays false.
        if (!cell.isEmpty()) {
            m_indicatorRect = cell;
            // The cast holds because m_indicator is filled with a TDropIndicator above.
            static_cast<TDropIndicator *>(m_indicator.data())->Sibling = m_indicatorSibling;
            // Starts 2 pixels left of the cell and is 2 wider, so the right edges meet. A cell at
            // x 30 with width 100 gives a widget at x 28 with width 102, the offset that
            // paintEvent counts on.
            m_indicator->setGeometry(cell.left() - 2, cell.top(), cell.width() + 2, cell.height());
            m_indicator->raise();
            m_indicator->show();
            // Showing a widget at an unchanged place need not repaint it, while Sibling may have
            // changed the shape.
            m_indicator->update();
            m_indicatorShown = true;
        }
    }
    if (hideImage)
        showDragImage(image);
}

void TQelTreeList::ClearDropHighlight()
{
    m_dragDrop->ClearHighlight();
}

void TQelTreeList::ClearDropTarget()
{
    m_dragDrop->ClearTarget();
}

void TQelTreeListDragDrop::ClearHighlight()
{
    // The test is needed because the call is a toggle: on a hidden indicator it would show it.
    if (m_indicatorShown)
        ToggleDropIndicator(m_indicatorNode, false);
    m_indicatorNode = nullptr;
    m_indicatorSibling = false;
    m_indicatorShown = false;
}

void TQelTreeListDragDrop::ClearTarget()
{
    // A null rectangle makes the next DragOver with a node call PrepareDropIndicator again.
    m_indicatorRect = QRect();
    m_dragNode = nullptr;
}

void TQelTreeList::ReloadNodeChildren(TdxTreeListNode *node)
{
    if (!node)
        return;
    // With QelFirstNodeFake set, a top-level node is not reloaded by itself; the tree is refreshed
    // from RootNodeData.
    if (QelFirstNodeFake && !node->Parent()) {
        Refresh(RootNodeData.get());
        return;
    }
    CollapseNode(node);
    node->Collapse(true);
    {
        // The inner scope ends the update lock before ExpandNode runs.
        TTreeListUpdateLock lock(*this);
        // Count() is read afresh on each pass, because every DeleteNode shortens the list of
        // children.
        while (node->Count() > 0)
            DeleteNode(node->GetLastChild());
    }
    // The node has just lost its children, so it must be marked as having some for ExpandNode to
    // fetch them again.
    node->SetHasChildren(true);
    ExpandNode(node);
}

// Works out the verdict for the current mouse position and stores it in the drag object
// (TargetNode, DropAccepted, DropAsChild). DragDrop relies on these values later, so a change to
// the rules here has to be matched there.
void TQelTreeListDragDrop::DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept)
{
    TQelTreeList &t = m_tree;
    accept = false;
    // Leaving the tree drops the indicator state but keeps the drag node, so that the drag can
    // come back or go on over another tree.
    if (state == dsDragLeave) {
        if (m_indicatorShown)
            ToggleDropIndicator(m_indicatorNode, true);
        m_indicatorNode = nullptr;
        m_indicatorSibling = false;
        m_indicatorShown = false;
        return;
    }

    const TdxTreeListHitInfo hit = t.GetHitInfo(QPoint(x, y));
    TdxTreeListNode *node = hit.node;
    // Empty space can stand for the top node. hit.node stays null in that case, so the drop counts
    // as a child drop unless Shift is held.
    if (t.SetRootForNoWhere && !node && hit.hitType == htNowhere)
        node = t.TopNode();
    auto *drag = dynamic_cast<TQelDragObject *>(source);
    // A hit that is neither on a node nor on empty space cannot take a drop; the flag is cleared
    // because DragDrop tests it.
    if (!node && hit.hitType != htNowhere) {
        if (drag)
            drag->DropAccepted = false;
        return;
    }
    if (m_indicatorRect.isNull() && node)
        PrepareDropIndicator(node);
    if (!drag)
        return;

    QWidget *control = drag->Control();
    auto *button = dynamic_cast<IQelToolbarElementButton *>(control);
    auto *sourceTree = qobject_cast<TQelTreeList *>(control);
    // Remembered so that targetStillAgrees can tell whether the drop lands on the node that was
    // judged here.
    drag->TargetNode = node;

    TDropKeys keys;
    const Qt::KeyboardModifiers modifiers = TDragManager::KeyboardModifiers();
    // The icon of a row means a drop beside the node and the rest of the row a drop into it; Shift
    // forces beside. Without a node the drop goes to the top level, which counts as sibling.
    keys.sibling =
        node ? (hit.node == node && hit.hitType == htIcon) || modifiers.testFlag(Qt::ShiftModifier) : true;
    keys.ctrl = modifiers.testFlag(Qt::ControlModifier);
    keys.alt = AltDropMode || modifiers.testFlag(Qt::AltModifier);

    bool allowed = false;
    if (button) {
        allowed = acceptFromToolbar(*button, *drag, node, keys);
    } else if (sourceTree) {
        const std::optional<bool> fromTree = acceptFromTree(*sourceTree, *drag, node, keys);
        // The source tree has no drag node, so there is nothing to judge: accept stays false and
        // the indicator is left alone.
        if (!fromTree)
            return;
        allowed = *fromTree;
    }
    // An Alt drop has no place between or below rows to show, so no node is passed for it.
    followWithIndicator(allowed && !keys.alt ? node : nullptr, allowed, keys.sibling);
    accept = allowed;
}

bool TQelTreeListDragDrop::acceptFromToolbar(IQelToolbarElementButton &button, TQelDragObject &drag,
                                             TdxTreeListNode *node, const TDropKeys &keys)
{
    TQelTreeList &t = m_tree;
    const quint16 sourceType = drag.ElementEvent() ? drag.ElementEvent()->ElementType : 0;
    // Stays false while Alt is down: a toolbar button has no Alt drop.
    bool allowed = false;
    bool canDropSibling = true;
    if (!keys.alt) {
        int destType = 0;
        int level = 0;
        if (node && keys.sibling) {
            // A sibling ends up under the node's parent, so the rule is asked about the parent.
            // Beside a node at level 2 under a parent at level 1 it gets the parent's type and
            // level 1; into that node it gets the node's own type and level 2. Beside a top-level
            // node the level is 0.
            TdxTreeListNode *parent = node->Parent();
            destType = GetNodeType(parent);
            level = parent ? parent->Level() : 0;
        } else if (node) {
            destType = GetNodeType(node);
            level = node->Level();
        }
        const bool ownToolbar = button.ToolbarTreeList() == &t;
        const bool rule = t.CanDropType(quint16(destType), sourceType, level, 1, QString(), QString(), 0);
        // The handler is asked only after the type rule has agreed, and allowed is still false
        // then, so it must set it to true. Without a handler the rule alone decides; in both cases
        // the button must belong to this tree's toolbar.
        if (t.OnCanDropFromToolbar) {
            if (rule) {
                t.OnCanDropFromToolbar(node, sourceType, allowed, !keys.sibling);
                allowed = allowed && ownToolbar;
            }
        } else {
            allowed = ownToolbar && rule;
        }
        if (t.OnCanDropSibling)
            t.OnCanDropSibling(&t, sourceType, destType, !keys.sibling, canDropSibling);
    }
    drag.DropAccepted = canDropSibling && allowed;
    // DropAsChild changes only with a positive verdict; a refused position leaves the earlier
    // value.
    if (allowed)
        drag.DropAsChild = !keys.sibling;
    return allowed;
}

// Judges a node dragged from this or another tree list; an empty result means that the source tree
// has no drag node.
std::optional<bool> TQelTreeListDragDrop::acceptFromTree(TQelTreeList &sourceTree, TQelDragObject &drag,
                                                         TdxTreeListNode *node, const TDropKeys &keys)
{
    TQelTreeList &t = m_tree;
    TdxTreeListNode *sourceNode = sourceTree.DragNode();
    if (!sourceNode)
        return std::nullopt;
    bool ok = node != sourceNode && TQelTreeList::IsValidDropTarget(sourceNode, node);
    // The selection travels together only when the dragged node is part of it; dragging an
    // unselected node takes that node alone. dropWithinTree uses the same rule, and the two must
    // agree or nodes would be moved that were not checked here.
    const bool several =
        sourceTree.QelMultiSelectMove && sourceNode->Selected() && sourceTree.SelectedCount() > 1;
    if (ok && !keys.alt && several) {
        // One dragged node that is the target, or has it among its descendants, refuses the whole
        // selection.
        for (int i = 0; i < sourceTree.SelectedCount() && ok; ++i) {
            TdxTreeListNode *dragged = sourceTree.SelectedNodes(i);
            ok = node != dragged && TQelTreeList::IsValidDropTarget(dragged, node);
        }
    }
    std::vector<TdxTreeListNode *> dragged;
    if (several)
        for (int i = 0; i < sourceTree.SelectedCount(); ++i)
            dragged.push_back(sourceTree.SelectedNodes(i));
    else
        dragged.push_back(sourceNode);

    bool allowed = false;
    // Nodes of a tree need a target node; empty space without SetRootForNoWhere is refused.
    if (!node) {
        // allowed is still false here.
        drag.DropAccepted = allowed;
    } else if (keys.alt) {
        // An Alt drop skips the check for cycles and leaves the decision to the handler; without
        // one it is refused.
        if (t.OnCanAltDrop) {
            for (TdxTreeListNode *n : dragged) {
                t.OnCanAltDrop(n, node, allowed);
                if (!allowed)
                    break;
            }
        }
        drag.DropAccepted = allowed;
    } else if (ok) {
        if (t.OnCanDrop) {
            QString targetUid;
            GetNodeUid(node, targetUid);
            // The handler must agree to every dragged node, and the first refusal ends the loop.
            // Since allowed starts as false, a tree without OnCanDrop accepts no moves or copies.
            for (TdxTreeListNode *n : dragged) {
                QString uid;
                GetNodeUid(n, uid);
                t.OnCanDrop(&sourceTree, uid, GetNodeType(n), targetUid, GetNodeType(node), keys.ctrl ? 1 : 0,
                            !keys.sibling, n, node, allowed);
                if (!allowed)
                    break;
            }
        }
        drag.DropAccepted = allowed;
        if (allowed)
            drag.DropAsChild = !keys.sibling;
    } else {
        drag.DropAccepted = false;
        drag.DropAsChild = false;
    }
    return allowed;
}

void TQelTreeListDragDrop::followWithIndicator(TdxTreeListNode *node, bool allowed, bool sibling)
{
    if (node) {
        // Acts only when the row or the kind of drop has changed, so moving the mouse within a row
        // does not make the indicator flicker.
        if (node != m_indicatorNode || m_indicatorSibling != sibling) {
            if (m_indicatorShown)
                ToggleDropIndicator(m_indicatorNode, true);
            // Set before the call that shows the indicator, which reads it to choose the shape.
            m_indicatorSibling = sibling;
            m_indicatorNode = node;
            ToggleDropIndicator(node, true);
        }
    } else if (!allowed && m_indicatorNode) {
        if (m_indicatorShown)
            ToggleDropIndicator(m_indicatorNode, true);
        m_indicatorNode = nullptr;
    }
}

void TQelTreeListDragDrop::DragDrop(TDragObject *source, int x, int y)
{
    TQelTreeList &t = m_tree;
    // The indicator is removed first, so that it is gone on every way out, including a refused
    // drop.
    ClearHighlight();
    const Qt::KeyboardModifiers modifiers = TDragManager::KeyboardModifiers();

    const TdxTreeListHitInfo hit = t.GetHitInfo(QPoint(x, y));
    TdxTreeListNode *node = hit.node;
    if (t.SetRootForNoWhere && !node && hit.hitType == htNowhere)
        node = t.TopNode();
    if (!node && hit.hitType != htNowhere)
        return;
    auto *drag = dynamic_cast<TQelDragObject *>(source);
    // DropAccepted holds the last verdict of DragOver; without it nothing is carried out.
    if (!drag || !drag->DropAccepted)
        return;
    drag->HideDragImage();

    QWidget *control = drag->Control();
    auto *button = dynamic_cast<IQelToolbarElementButton *>(control);
    auto *sourceTree = qobject_cast<TQelTreeList *>(control);

    Dropping = true;
    // The guard resets Dropping on each of the returns below and also when a handler throws.
    const auto endDropping = qScopeGuard([this] { Dropping = false; });
    if (!targetStillAgrees(*drag, node))
        return;
    TDropKeys keys;
    // Worked out again from the keys held at the moment of the drop, by the same rule as in
    // DragOver. dropAsSibling and dropAsChild compare a move with DropAsChild in case the keys
    // have changed since.
    keys.sibling =
        node ? (hit.node == node && hit.hitType == htIcon) || modifiers.testFlag(Qt::ShiftModifier) : true;
    keys.ctrl = modifiers.testFlag(Qt::ControlModifier);
    keys.alt = AltDropMode || modifiers.testFlag(Qt::AltModifier);

    // A button of another tree's toolbar matches none of these branches, so nothing is created.
    if (button && button->ToolbarTreeList() == &t)
        dropFromToolbar(*drag, node, keys.sibling);
    else if (sourceTree == &t && node)
        dropWithinTree(*drag, node, keys);
    else if (sourceTree && sourceTree != &t && node)
        dropFromOtherTree(*sourceTree, node);
}

bool TQelTreeListDragDrop::targetStillAgrees(TQelDragObject &drag, TdxTreeListNode *node)
{
    TQelTreeList &t = m_tree;
    // The usual case: the drop lands on the node last judged by DragOver, and its verdict stands.
    if (node == drag.TargetNode)
        return true;
    const quint16 draggedType = drag.ElementEvent() ? drag.ElementEvent()->ElementType : 0;
    // Another node was hit, so the type rule is asked again for a drop into it. No node at all is
    // refused.
    if (!node || !t.CanDropType(GetNodeType(node), draggedType, node->Level(), 1, QString(), QString(), 0))
        return false;
    if (t.OnCanDropFromToolbar) {
        // Unlike in acceptFromToolbar the value starts as true, so a handler that does not touch
        // it agrees.
        bool agreed = true;
        t.OnCanDropFromToolbar(node, draggedType, agreed, true);
        if (!agreed)
            return false;
    }
    return true;
}

void TQelTreeListDragDrop::dropFromToolbar(TQelDragObject &drag, TdxTreeListNode *node, bool sibling)
{
    TQelTreeList &t = m_tree;
    const quint16 draggedType = drag.ElementEvent() ? drag.ElementEvent()->ElementType : 0;
    const QString name = QelTranslate(drag.Caption);
    const int first = firstVisibleColumn(t);
    if (node && first >= 0) {
        const int cellWidth = t.CellRect(node, first).width();
        // Adds to the column just what the cell lacks to reach 70. A cell 50 wide in a column of
        // 80 makes the column 80 + 70 - 50 = 100.
        if (cellWidth < 70)
            t.Columns(first)->SetWidth(t.Columns(first)->Width() + 70 - cellWidth);
    }
    if (node && sibling) {
        if (node->Parent())
            t.PositionAfterInsert = true;
        // The new node goes under the target's parent, with the target passed as its reference
        // position.
        t.InsertNewNode(node->Parent(), name, int(draggedType), true, node);
        // InsertFailed is a static of the tree list and must be read right after the insertion it
        // reports on.
        if (TQelTreeList::InsertFailed)
            return;
        if (t.OnBeforeMoveNode)
            t.OnBeforeMoveNode(&t, node);
    } else {
        // Reached for a child drop and for a drop without a node, where the null parent stands for
        // the top level.
        t.InsertNewNode(node, name, int(draggedType), true, nullptr);
    }
}

void TQelTreeListDragDrop::dropWithinTree(TQelDragObject &drag, TdxTreeListNode *node, const TDropKeys &keys)
{
    TQelTreeList &t = m_tree;
    TdxTreeListNode *sourceNode = m_dragNode;
    if (!sourceNode)
        return;
    // Alt has to be held and the drag has to be in Alt mode; the handler then does the work and no
    // node is moved here.
    if (keys.alt && drag.InAltMode) {
        bool resetFocus = false;
        if (t.OnAltDrop)
            t.OnAltDrop(sourceNode, node, 2, resetFocus);
        if (resetFocus) {
            t.ClearSelection();
            t.SelectNode(node, true);
            t.SetFocusedNode(node);
        }
        return;
    }
    // The drag was in Alt mode but Alt is no longer in effect: better no action than an unintended
    // move.
    if (drag.InAltMode)
        return;
    TDroppedNodes dropped;
    dropped.source = sourceNode;
    // Same test as in acceptFromTree, so the nodes taken here are the ones that were checked
    // there.
    dropped.several = t.QelMultiSelectMove && sourceNode->Selected() && t.SelectedCount() > 1;
    if (dropped.several) {
        for (int i = 0; i < t.SelectedCount(); ++i) {
            dropped.list.AddCopy(GetNodeData(t.SelectedNodes(i)));
            dropped.moved.push_back(t.SelectedNodes(i));
        }
    } else {
        dropped.list.AddCopy(GetNodeData(sourceNode));
        dropped.moved.push_back(sourceNode);
    }
    // With Ctrl held but copying not allowed, the drop becomes a move.
    const bool copy = keys.ctrl && t.CopyAllowed;
    if (keys.sibling)
        dropAsSibling(drag, node, dropped, copy);
    else
        dropAsChild(drag, node, dropped, copy);
}

void TQelTreeListDragDrop::dropAsSibling(TQelDragObject &drag, TdxTreeListNode *node, TDroppedNodes &dropped,
                                         bool copy)
{
    TQelTreeList &t = m_tree;
    QString targetUid;
    GetNodeUid(node, targetUid);
    QString result;
    if (copy) {
        t.CopyNodes(targetUid, &dropped.list, 1, result);
        // A copy under a parent needs just that branch read again; at the top level
        // afterMove(nullptr) refreshes the tree.
        if (TdxTreeListNode *parent = node->Parent())
            t.RefreshNode(parent, true, true, true);
        else
            afterMove(nullptr, false);
        return;
    }
    // The last verdict was for a child drop, so the keys or the position have changed since; the
    // move is dropped.
    if (drag.DropAsChild)
        return;
    if (t.OnBeforeMoveNode)
        t.OnBeforeMoveNode(&t, dropped.source);
    // The 1 asks for a place beside the target; dropAsChild passes 0 for a place inside it.
    t.MoveNodes(targetUid, &dropped.list, 1, dropped.several, result);
    // Only the answer "0" counts as success. The nodes are moved on screen after it, so a refused
    // move leaves the tree as it was.
    if (result == u"0") {
        // Holds back painting of the main window until the nodes are moved and the branch is
        // refreshed; the guard releases it on leaving the block.
        LockMainWindowUpdate(true);
        const auto unlock = qScopeGuard([] { LockMainWindowUpdate(false); });
        for (auto it = dropped.moved.rbegin(); it != dropped.moved.rend(); ++it)
            if (*it != node)
                (*it)->MoveTo(node, natInsert);
        afterMove(node->Parent(), false);
    } else {
        // After a failed move the selection goes back to the dragged node.
        t.ClearSelection();
        t.SelectNode(dropped.source, true);
    }
}

void TQelTreeListDragDrop::dropAsChild(TQelDragObject &drag, TdxTreeListNode *node, TDroppedNodes &dropped,
                                       bool copy)
{
    TQelTreeList &t = m_tree;
    QString targetUid;
    GetNodeUid(node, targetUid);
    QString result;
    if (copy) {
        t.CopyNodes(targetUid, &dropped.list, 0, result);
        t.RefreshNode(node, true, true, true);
        return;
    }
    // The counterpart of the test in dropAsSibling: a move into the node needs a verdict given for
    // a child drop.
    if (!drag.DropAsChild)
        return;
    if (t.OnBeforeMoveNode)
        t.OnBeforeMoveNode(&t, dropped.source);
    t.MoveNodes(targetUid, &dropped.list, 0, dropped.several, result);
    if (result == u"0" && existingData(node) && existingData(dropped.source)) {
        LockMainWindowUpdate(true);
        const auto unlock = qScopeGuard([] { LockMainWindowUpdate(false); });
        for (auto it = dropped.moved.rbegin(); it != dropped.moved.rend(); ++it)
            (*it)->MoveTo(node, natAddChild);
        afterMove(node, true);
    }
}

void TQelTreeListDragDrop::dropFromOtherTree(TQelTreeList &sourceTree, TdxTreeListNode *node)
{
    TQelTreeList &t = m_tree;
    TdxTreeListNode *sourceNode = sourceTree.DragNode();
    TQelNodeData *sourceData = existingData(sourceNode);
    // Without a handler there is no transfer, as this tree cannot move another tree's node by
    // itself.
    if (!sourceData || !t.OnElementTransfer)
        return;
    TdxTreeListNode *focused = t.FocusedNode();
    bool successful = false;
    bool expandAfterTransfer = true;
    TQelNodeData *targetData = GetNodeData(node);
    // Uids and types are copied before the handler runs, since afterwards neither the nodes nor
    // their data may be read.
    const QString targetUid = targetData->Uid,
                  focusedUid = existingData(focused) ? existingData(focused)->Uid : QString();
    const quint16 targetType = targetData->ElementType;
    const quint16 focusedType = existingData(focused) ? existingData(focused)->ElementType : 0;
    // The handler is given the tree's Broker, so the connection is made first.
    t.ConnectBroker();
    t.OnElementTransfer(&sourceTree, sourceData, targetData, t.Broker, successful, expandAfterTransfer);
    // The handler may have read the tree again, freeing both nodes.
    node = nodeStillShown(t, node, targetUid, targetType);
    focused = nodeStillShown(t, focused, focusedUid, focusedType);
    if (!node)
        return;
    // The target gets the focus first and keeps it if the previously focused node is gone.
    t.SetFocusedNode(node);
    t.ClearSelection();
    if (focused) {
        t.SetFocusedNode(focused);
        t.SelectNode(focused, true);
    }
    if (successful && expandAfterTransfer)
        t.ReloadNodeChildren(node);
}

// Brings the branch that received the nodes up to date; childDrop tells whether they were dropped
// into it or beside one of its children.
void TQelTreeListDragDrop::afterMove(TdxTreeListNode *branch, bool childDrop)
{
    TQelTreeList &t = m_tree;
    if (!branch) {
        // A sibling move at the root level: the top level is read again.
        t.Refresh(t.RootNodeData.get());
        return;
    }
    // Empties the node and lets ExpandNode fetch its children again, as ReloadNodeChildren does,
    // but without the special case for a fake first node.
    const auto reloadLazily = [&t](TdxTreeListNode *n) {
        n->Collapse(true);
        {
            TTreeListUpdateLock lock(t);
            while (n->Count() > 0)
                t.DeleteNode(n->GetLastChild());
        }
        n->SetHasChildren(true);
        t.ExpandNode(n);
    };
    const int type = GetNodeType(branch);
    // A drop beside a child of such a node does not stop here and goes on to the general refresh
    // below.
    if (type == pmeTemplateFolder1Type && childDrop) {
        if (ExpandAfterMove)
            reloadLazily(branch);
        return;
    }
    if (type == pmeFOLDER) {
        if (RefreshFolderAfterMove)
            t.RefreshNode(branch, true, true, true);
        // After a refresh it is enough to open the folder; without one its children have to be
        // thrown away and fetched again. With both settings off the moved nodes stay where MoveTo
        // put them.
        if (ExpandAfterMove) {
            if (RefreshFolderAfterMove) {
                branch->SetHasChildren(true);
                t.ExpandNode(branch);
            } else {
                reloadLazily(branch);
            }
        }
        return;
    }
    if (type == pmeCUSTOM) {
        // For this type the whole tree is read again instead of the branch.
        t.Refresh(t.RootNodeData.get());
        return;
    }
    t.RefreshNode(branch, true, true, true);
    if (ExpandAfterMove) {
        // Marked as having children before it is opened, since the refresh may have left the
        // branch without any loaded.
        branch->SetHasChildren(true);
        t.ExpandNode(branch);
    }
}
