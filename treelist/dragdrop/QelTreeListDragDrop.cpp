// Drag and drop of the tree list: the drop decision while the mouse moves, the drop indicator, and
// the drop itself (creation from a toolbar button, move or copy within the tree, hand-over to the
// page for a node of another tree list), with the refresh of the receiving branch.
#include "treelist/QelTreeList.h"

#include "core/QelBusyCursor.h"
#include "core/QelElementUtils.h"
#include "core/QelTranslateHook.h"
#include "treelist/toolbar/QelToolbarElementButton.h"

#include <QApplication>
#include <QPainter>
#include <QScopeGuard>

namespace
{
constexpr int pmeTemplateFolder1Type = 175;

// The drop indicator over the rows: a line under a sibling drop's row top, a corner for a child drop.
class TDropIndicator : public QWidget
{
public:
    explicit TDropIndicator(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("DropIndicator"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }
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
            p.drawLine(left, 1, right - 1, 1);
        } else {
            p.setPen(QPen(palette().color(QPalette::WindowText), 2));
            const int mid = height() / 2;
            p.drawLine(left - 1, mid, left - 1, height() - 1);
            p.drawLine(left - 1, height() - 1, right - 1, height() - 1);
        }
    }
};

TQelNodeData *existingData(TdxTreeListNode *node)
{
    return node ? dynamic_cast<TQelNodeData *>(node->Data()) : nullptr;
}

// The node a handler may have freed by reloading the tree: itself while the tree still holds it for
// the same element, else the first node of that element; null when neither is there. A node made anew
// may sit at the freed one's address, so the address alone proves nothing.
TdxTreeListNode *nodeStillShown(TQelTreeList &tree, const TdxTreeListNode *old, const QString &uid,
                                quint16 type)
{
    if (!old)
        return nullptr;
    TdxTreeListNode *same = nullptr;
    for (TdxTreeListNode *n = tree.Count() > 0 ? tree.Items(0) : nullptr; n; n = n->GetNext()) {
        const TQelNodeData *data = existingData(n);
        if (!data || data->Uid != uid || data->ElementType != type)
            continue;
        if (n == old)
            return n;
        if (!same)
            same = n;
    }
    return same;
}

int firstVisibleColumn(const TQelTreeList &tree)
{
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

enum TSourceKind { skNone, skToolbar, skSameTree, skOtherTree };

} // namespace

bool TQelTreeList::IsValidDropTarget(TdxTreeListNode *sourceNode, TdxTreeListNode *targetNode)
{
    if (!targetNode)
        return true;
    QString sourceUid;
    GetNodeUid(sourceNode, sourceUid);
    for (TdxTreeListNode *n = targetNode->Parent(); n; n = n->Parent()) {
        if (n == sourceNode)
            return false;
        QString uid;
        GetNodeUid(n, uid);
        if (uid == sourceUid)
            return false;
    }
    return true;
}

QWidget *TQelTreeList::DropIndicatorWidget() const
{
    return m_dropIndicator;
}

void TQelTreeList::PrepareDropIndicator(TdxTreeListNode *node)
{
    const int column = firstVisibleColumn(*this);
    const QRect cell = column >= 0 ? CellRect(node, column) : QRect();
    IndicatorRect = QRect(0, 0, cell.width() + 4, cell.height() + 2);
}

void TQelTreeList::ToggleDropIndicator(TdxTreeListNode *node, bool hideImage)
{
    TDragObject *image = TDragManager::Instance().DragObject();
    if (hideImage)
        hideDragImage(image);
    if (!m_dropIndicator) {
        auto *indicator = new TDropIndicator(this);
        m_dropIndicator = indicator;
    }
    if (IndicatorShown) {
        m_dropIndicator->hide();
        IndicatorShown = false;
    } else if (node) {
        const int column = firstVisibleColumn(*this);
        const QRect cell = column >= 0 ? CellRect(node, column) : QRect();
        if (!cell.isEmpty()) {
            IndicatorRect = cell;
            static_cast<TDropIndicator *>(m_dropIndicator.data())->Sibling = IndicatorSibling;
            m_dropIndicator->setGeometry(cell.left() - 2, cell.top(), cell.width() + 2, cell.height());
            m_dropIndicator->raise();
            m_dropIndicator->show();
            m_dropIndicator->update();
            IndicatorShown = true;
        }
    }
    if (hideImage)
        showDragImage(image);
}

void TQelTreeList::ClearDropHighlight()
{
    if (IndicatorShown)
        ToggleDropIndicator(IndicatorNode, false);
    IndicatorNode = nullptr;
    IndicatorSibling = false;
    IndicatorShown = false;
}

void TQelTreeList::ClearDropTarget()
{
    IndicatorRect = QRect();
    DragNode = nullptr;
}

void TQelTreeList::ReloadNodeChildren(TdxTreeListNode *node)
{
    if (!node)
        return;
    if (QelFirstNodeFake && !node->Parent()) {
        Refresh(RootNodeData.get());
        return;
    }
    CollapseNode(node);
    node->Collapse(true);
    {
        TTreeListUpdateLock lock(*this);
        while (node->Count() > 0)
            DeleteNode(node->GetLastChild());
    }
    node->SetHasChildren(true);
    ExpandNode(node);
}

void TQelTreeList::DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept)
{
    accept = false;
    bool canDropSibling = true;
    if (state == dsDragLeave) {
        if (IndicatorShown)
            ToggleDropIndicator(IndicatorNode, true);
        IndicatorNode = nullptr;
        IndicatorSibling = false;
        IndicatorShown = false;
        return;
    }

    const TdxTreeListHitInfo hit = GetHitInfo(QPoint(x, y));
    TdxTreeListNode *node = hit.node;
    if (SetRootForNoWhere && !node && hit.hitType == htNowhere)
        node = TopNode();
    auto *drag = dynamic_cast<TQelDragObject *>(source);
    if (!node && hit.hitType != htNowhere) {
        if (drag)
            drag->DropAccepted = false;
        return;
    }
    if (IndicatorRect.isNull() && node)
        PrepareDropIndicator(node);
    if (!drag)
        return;

    const quint16 sourceType = drag->ElementEvent() ? drag->ElementEvent()->ElementType : 0;
    QWidget *control = drag->Control();
    auto *button = dynamic_cast<IQelToolbarElementButton *>(control);
    auto *sourceTree = qobject_cast<TQelTreeList *>(control);
    TSourceKind kind = button               ? skToolbar
                       : sourceTree == this ? skSameTree
                       : sourceTree         ? skOtherTree
                                            : skNone;
    drag->TargetNode = node;

    const Qt::KeyboardModifiers keys = TDragManager::KeyboardModifiers();
    const bool sibling =
        node ? (hit.node == node && hit.hitType == htIcon) || keys.testFlag(Qt::ShiftModifier) : true;
    const bool ctrl = keys.testFlag(Qt::ControlModifier);
    const bool alt = AltDropMode || keys.testFlag(Qt::AltModifier);

    bool allowed = false;
    if (kind == skToolbar) {
        if (!alt) {
            int destType = 0;
            int level = 0;
            if (node && sibling) {
                TdxTreeListNode *parent = node->Parent();
                destType = GetNodeType(parent);
                level = parent ? parent->Level() : 0;
            } else if (node) {
                destType = GetNodeType(node);
                level = node->Level();
            }
            const bool ownToolbar = button->ToolbarTreeList() == this;
            const bool rule = CanDropType(quint16(destType), sourceType, level, 1, QString(), QString(), 0);
            if (OnCanDropFromToolbar) {
                if (rule) {
                    OnCanDropFromToolbar(node, sourceType, allowed, !sibling);
                    allowed = allowed && ownToolbar;
                }
            } else {
                allowed = ownToolbar && rule;
            }
            if (OnCanDropSibling)
                OnCanDropSibling(this, sourceType, destType, !sibling, canDropSibling);
        }
        drag->DropAccepted = canDropSibling && allowed;
        if (allowed)
            drag->DropAsChild = !sibling;
    } else if (kind == skSameTree || kind == skOtherTree) {
        TdxTreeListNode *sourceNode = sourceTree->DragNode;
        if (!sourceNode)
            return;
        bool ok = node != sourceNode && IsValidDropTarget(sourceNode, node);
        const bool several =
            sourceTree->QelMultiSelectMove && sourceNode->Selected() && sourceTree->SelectedCount() > 1;
        if (ok && !alt && several) {
            for (int i = 0; i < sourceTree->SelectedCount() && ok; ++i) {
                TdxTreeListNode *dragged = sourceTree->SelectedNodes(i);
                ok = node != dragged && IsValidDropTarget(dragged, node);
            }
        }
        std::vector<TdxTreeListNode *> dragged;
        if (several)
            for (int i = 0; i < sourceTree->SelectedCount(); ++i)
                dragged.push_back(sourceTree->SelectedNodes(i));
        else
            dragged.push_back(sourceNode);

        if (!node) {
            drag->DropAccepted = allowed;
        } else if (alt) {
            if (OnCanAltDrop) {
                for (TdxTreeListNode *n : dragged) {
                    OnCanAltDrop(n, node, allowed);
                    if (!allowed)
                        break;
                }
            }
            drag->DropAccepted = allowed;
        } else if (ok) {
            if (OnCanDrop) {
                QString targetUid;
                GetNodeUid(node, targetUid);
                for (TdxTreeListNode *n : dragged) {
                    QString uid;
                    GetNodeUid(n, uid);
                    OnCanDrop(sourceTree, uid, GetNodeType(n), targetUid, GetNodeType(node), ctrl ? 1 : 0,
                              !sibling, n, node, allowed);
                    if (!allowed)
                        break;
                }
            }
            drag->DropAccepted = allowed;
            if (allowed)
                drag->DropAsChild = !sibling;
        } else {
            drag->DropAccepted = false;
            drag->DropAsChild = false;
        }
    }

    if (allowed && !alt && node) {
        if (node != IndicatorNode || IndicatorSibling != sibling) {
            if (IndicatorShown)
                ToggleDropIndicator(IndicatorNode, true);
            IndicatorSibling = sibling;
            IndicatorNode = node;
            ToggleDropIndicator(node, true);
        }
    } else if (!allowed && IndicatorNode) {
        if (IndicatorShown)
            ToggleDropIndicator(IndicatorNode, true);
        IndicatorNode = nullptr;
    }
    accept = allowed;
}

void TQelTreeList::DragDrop(TDragObject *source, int x, int y)
{
    if (IndicatorShown)
        ToggleDropIndicator(IndicatorNode, false);
    IndicatorNode = nullptr;
    IndicatorSibling = false;
    bool copyOk = false;
    const Qt::KeyboardModifiers keys = TDragManager::KeyboardModifiers();
    const bool shift = keys.testFlag(Qt::ShiftModifier);

    const TdxTreeListHitInfo hit = GetHitInfo(QPoint(x, y));
    TdxTreeListNode *node = hit.node;
    if (SetRootForNoWhere && !node && hit.hitType == htNowhere)
        node = TopNode();
    if (!node && hit.hitType != htNowhere)
        return;
    auto *drag = dynamic_cast<TQelDragObject *>(source);
    if (!drag || !drag->DropAccepted)
        return;
    drag->HideDragImage();

    QWidget *control = drag->Control();
    auto *button = dynamic_cast<IQelToolbarElementButton *>(control);
    auto *sourceTree = qobject_cast<TQelTreeList *>(control);
    TSourceKind kind = button && button->ToolbarTreeList() == this ? skToolbar
                       : sourceTree == this                        ? skSameTree
                       : sourceTree                                ? skOtherTree
                                                                   : skNone;
    const bool ctrl = keys.testFlag(Qt::ControlModifier);
    const bool alt = AltDropMode || keys.testFlag(Qt::AltModifier);

    Dropping = true;
    const auto endDropping = qScopeGuard([this] { Dropping = false; });
    if (sourceTree)
        copyOk = sourceTree->CopyAllowed;

    const quint16 draggedType = drag->ElementEvent() ? drag->ElementEvent()->ElementType : 0;
    if (node != drag->TargetNode) {
        if (!node || !CanDropType(GetNodeType(node), draggedType, node->Level(), 1, QString(), QString(), 0))
            return;
        if (OnCanDropFromToolbar) {
            bool agreed = true;
            OnCanDropFromToolbar(node, draggedType, agreed, true);
            if (!agreed)
                return;
        }
    }
    const bool sibling = node ? (hit.node == node && hit.hitType == htIcon) || shift : true;

    if (kind == skToolbar) {
        const QString name = QelTranslate(drag->Caption);
        InsertFailed = false;
        const int first = firstVisibleColumn(*this);
        if (node && first >= 0) {
            const int cellWidth = CellRect(node, first).width();
            if (cellWidth < 70)
                Columns(first)->SetWidth(Columns(first)->Width() + 70 - cellWidth);
        }
        if (node && sibling) {
            if (node->Parent())
                PositionAfterInsert = true;
            InsertNewNode(node->Parent(), name, int(draggedType), true, node);
            if (InsertFailed)
                return;
            if (OnBeforeMoveNode)
                OnBeforeMoveNode(this, node);
        } else {
            InsertNewNode(node, name, int(draggedType), true, nullptr);
        }
        return;
    }

    if (kind == skSameTree && node) {
        TdxTreeListNode *sourceNode = DragNode;
        if (!sourceNode)
            return;
        if (alt && drag->InAltMode) {
            bool resetFocus = false;
            if (OnAltDrop)
                OnAltDrop(sourceNode, node, 2, resetFocus);
            if (resetFocus) {
                ClearSelection();
                SelectNode(node, true);
                SetFocusedNode(node);
            }
            return;
        }
        if (drag->InAltMode)
            return;
        const bool several = QelMultiSelectMove && sourceNode->Selected() && SelectedCount() > 1;
        std::vector<TdxTreeListNode *> moved;
        TQelNodeDataList list;
        if (several) {
            for (int i = 0; i < SelectedCount(); ++i) {
                list.AddCopy(GetNodeData(SelectedNodes(i)));
                moved.push_back(SelectedNodes(i));
            }
        } else {
            list.AddCopy(GetNodeData(sourceNode));
            moved.push_back(sourceNode);
        }
        QString targetUid;
        GetNodeUid(node, targetUid);
        QString result;
        if (sibling) {
            if (ctrl && copyOk) {
                CopyNodes(targetUid, &list, 1, result);
                if (TdxTreeListNode *parent = node->Parent())
                    RefreshNode(parent, true, true, true);
                else
                    afterMove(nullptr, false);
            } else if (!drag->DropAsChild) {
                if (OnBeforeMoveNode)
                    OnBeforeMoveNode(this, sourceNode);
                MoveNodes(targetUid, &list, 1, several, result);
                if (result == u"0") {
                    LockMainWindowUpdate(true);
                    const auto unlock = qScopeGuard([] { LockMainWindowUpdate(false); });
                    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
                        if (*it != node)
                            (*it)->MoveTo(node, natInsert);
                    afterMove(node->Parent(), false);
                } else {
                    ClearSelection();
                    SelectNode(sourceNode, true);
                }
            }
        } else {
            if (ctrl && copyOk) {
                CopyNodes(targetUid, &list, 0, result);
                RefreshNode(node, true, true, true);
            } else if (drag->DropAsChild) {
                if (OnBeforeMoveNode)
                    OnBeforeMoveNode(this, sourceNode);
                MoveNodes(targetUid, &list, 0, several, result);
                if (result == u"0" && existingData(node) && existingData(sourceNode)) {
                    LockMainWindowUpdate(true);
                    const auto unlock = qScopeGuard([] { LockMainWindowUpdate(false); });
                    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
                        (*it)->MoveTo(node, natAddChild);
                    afterMove(node, true);
                }
            }
        }
        return;
    }

    if (kind == skOtherTree && node) {
        TdxTreeListNode *sourceNode = sourceTree->DragNode;
        TQelNodeData *sourceData = existingData(sourceNode);
        if (!sourceData || !OnElementTransfer)
            return;
        TdxTreeListNode *focused = FocusedNode();
        bool successful = false;
        bool expandAfterTransfer = true;
        TQelNodeData *targetData = GetNodeData(node);
        const QString targetUid = targetData->Uid,
                      focusedUid = existingData(focused) ? existingData(focused)->Uid : QString();
        const quint16 targetType = targetData->ElementType;
        const quint16 focusedType = existingData(focused) ? existingData(focused)->ElementType : 0;
        ConnectBroker();
        OnElementTransfer(sourceTree, sourceData, targetData, Broker, successful, expandAfterTransfer);
        // The handler may have read the tree again, freeing both nodes.
        node = nodeStillShown(*this, node, targetUid, targetType);
        focused = nodeStillShown(*this, focused, focusedUid, focusedType);
        if (!node)
            return;
        SetFocusedNode(node);
        ClearSelection();
        if (focused) {
            SetFocusedNode(focused);
            SelectNode(focused, true);
        }
        if (successful && expandAfterTransfer)
            ReloadNodeChildren(node);
    }
}

void TQelTreeList::afterMove(TdxTreeListNode *branch, bool childDrop)
{
    if (!branch) {
        // A sibling move at the root level: the top level is read again.
        Refresh(RootNodeData.get());
        return;
    }
    const auto reloadLazily = [this](TdxTreeListNode *n) {
        n->Collapse(true);
        {
            TTreeListUpdateLock lock(*this);
            while (n->Count() > 0)
                DeleteNode(n->GetLastChild());
        }
        n->SetHasChildren(true);
        ExpandNode(n);
    };
    const int type = GetNodeType(branch);
    if (type == pmeTemplateFolder1Type && childDrop) {
        if (ExpandAfterMove)
            reloadLazily(branch);
        return;
    }
    if (type == pmeFOLDER) {
        if (RefreshFolderAfterMove)
            RefreshNode(branch, true, true, true);
        if (ExpandAfterMove) {
            if (RefreshFolderAfterMove) {
                branch->SetHasChildren(true);
                ExpandNode(branch);
            } else {
                reloadLazily(branch);
            }
        }
        return;
    }
    if (type == pmeCUSTOM) {
        Refresh(RootNodeData.get());
        return;
    }
    RefreshNode(branch, true, true, true);
    if (ExpandAfterMove) {
        branch->SetHasChildren(true);
        ExpandNode(branch);
    }
}
