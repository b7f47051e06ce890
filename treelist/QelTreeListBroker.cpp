// Where the tree list's broker object comes from, rebinding on a broker-kind change, the reloads of
// the whole tree and of one node, the lookup of a broker node by uid and the print request.
#include "treelist/QelTreeList.h"
#include "treelist/QelTreeListHooks.h"
#include "treelist/QelTreeListMouseEditing.h"

#include "broker/include/CoQelBroker.h"
#include "core/QelBusyCursor.h"
#include "platform/window/ScreenCursors.h"
#include "platform/window/Translation.h"

#include <QScopeGuard>

// The enclosing layout control's check-in controller gives the broker of the tree list's kind.

void TQelTreeList::ConnectBroker()
{
    // A broker already held is kept, so repeated calls are harmless and a change of kind must
    // clear Broker first.
    if (!Broker.isEmptyOrNull())
        return;
    // The controller is asked only for a concrete kind; with pebNONE, or when it hands back
    // nothing, the list creates its own broker below.
    if (const auto &controllerBroker = TreeListHooks().ControllerBroker;
        controllerBroker && m_qelBroker != pebNONE)
        Broker = controllerBroker(this);
    if (Broker.isEmptyOrNull()) {
        Broker = CoQelBroker::Create();
        if (m_qelBroker != pebNONE)
            Broker.put(QStringLiteral("brokerType"), int(m_qelBroker));
    }
}

void TQelTreeList::SetQelBroker(TQelEnumBroker value)
{
    if (value == m_qelBroker)
        return;
    m_qelBroker = value;
    // While form data is being read only the kind is stored. A list that holds no broker yet also
    // just stores it, and the next ConnectBroker uses it.
    if (!ReadingFormData && !Broker.isNull()) {
        Broker = Variant::null();
        ConnectBroker();
    }
}

// Caption and type are stored even when the tree has no node yet, so that Refresh can put them on
// the new first node after a reload.
void TQelTreeList::SetRootCaption(const QString &caption, int elementType)
{
    RootCaption = caption;
    RootElementType = elementType;
    if (TdxTreeListNode *first = TopNode()) {
        first->SetStrings(0, caption);
        if (TQelNodeData *data = GetNodeData(first))
            data->Name = caption;
        // The row shows the image of the catalogue entry of the type.
        if (elementType != 0 && QelDDButtonComponent)
            if (const TQelDragDropButton *entry =
                    QelDDButtonComponent->QelDragDropButtons().FindByElementType(TQelElementType(elementType),
                                                                                 pmstNONE)) {
                // Both indexes get the same image, so the row keeps its picture when it is
                // selected. Without a catalogue entry the images stay as they were.
                first->SetImageIndex(entry->ImageIndex());
                first->SetSelectedIndex(entry->ImageIndex());
            }
    }
}

void TQelTreeList::Refresh(TQelNodeData *nodeData)
{
    // The reload would drop an open editor's text: it is posted first, and a refused text stays.
    if (!m_mouseEditing->PostOpenEditor())
        return;
    ClearSearchText();
    if (OnBeforeRefresh)
        OnBeforeRefresh(this);
    ClearNodes(true);
    // The nodes that an insertion or a naming referred to are gone, so both states end before the
    // new nodes are loaded.
    InsertingNode = false;
    NamingNewNode = false;
    LoadTree(nodeData, true);
    if (TdxTreeListNode *first = TopNode())
        if (GetNodeType(first) == pmeCUSTOM || !RootCaption.isEmpty())
            SetRootCaption(RootCaption, RootElementType);
}

// Works in three steps: requery through Select, refill the cells from the broker's node, then
// selection and events. It does nothing for a null node, when the handler reports a move without
// broker, or when the open editor refuses its text.
void TQelTreeList::RefreshNode(TdxTreeListNode *node, bool deleteChildren, bool requery, bool select)
{
    bool withoutBroker = false;
    if (OnMoveWithoutBroker) {
        QString moveResult;
        OnMoveWithoutBroker(moveResult, withoutBroker);
    }
    if (withoutBroker || !node || !m_mouseEditing->PostOpenEditor())
        return;
    if (OnBeforeRefreshNode)
        OnBeforeRefreshNode(this, node, deleteChildren);

    QString uid, parentUid;
    GetNodeUid(node, uid);
    GetNodeUid(node->Parent(), parentUid);

    if (requery) {
        // Here a top-level node means the whole tree. Refresh clears the nodes, so node must not
        // be touched afterwards and the method returns without raising OnAfterRefreshNode.
        if (IsSmartChildTree && !node->Parent()) {
            Refresh(RootNodeData.get());
            return;
        }
        RefreshOneNode = true;
        // The guard ends with this block, so the flag is down again before the broker lookup, even
        // if Select throws.
        const auto endRefreshOne = qScopeGuard([this] { RefreshOneNode = false; });
        Variant discarded;
        Select(uid, GetNodeType(node), -2, 0, false, nullptr, discarded);
    }

    Variant treeNode;
    if (!uid.isEmpty() && Broker.isObject()) {
        // The uid together with its parent's uid is tried first; the uid alone is the fallback
        // when that pair finds nothing.
        treeNode = Broker.call(QStringLiteral("Find"), {uid, parentUid});
        if (treeNode.isEmptyOrNull())
            treeNode = Broker.call(QStringLiteral("Find"), {uid});
        if (!treeNode.isEmptyOrNull()) {
            if (deleteChildren) {
                node->Collapse(true);
                TTreeListUpdateLock lock(*this);
                while (node->Count() > 0)
                    DeleteNode(node->GetLastChild());
                // The broker's node loses its children as well, so that list and broker agree.
                treeNode.call(QStringLiteral("removeChildren"));
            }
            // The translated name goes into the broker's node first, because the cells are filled
            // from that node below.
            if (NodeTranslations)
                if (const auto server = treeNode.as<_TreeNode>())
                    server->setName(NodeTranslations->Translate(server->uid(), server->name()));
            prepareColumnInfo();
            FillNodeColumns(node, treeNode);
        }
        // Without a broker node the node keeps the cells it has.
    }

    if (select) {
        ClearSelection();
        SelectNode(node, true);
    }
    RangeAnchor = node;
    if (OnChangeNode)
        OnChangeNode(nullptr, FocusedNode(), FocusedNode());
    // treeNode is still empty here when the node has no uid, there is no broker or nothing was
    // found; handlers must expect that.
    if (OnAfterRefreshNode)
        OnAfterRefreshNode(this, node, treeNode);
}

// An assigned override answers alone. elementType reaches only that override, since the broker's
// own lookup goes by uid.
void TQelTreeList::FindBrokerNodeByUid(const QString &uid, int elementType, Variant &node)
{
    if (OverrideFindBrokerNodeByUID) {
        OverrideFindBrokerNodeByUID(this, uid, elementType, node);
        return;
    }
    node = Broker.call(QStringLiteral("getData")).call(QStringLiteral("findByUid"), {uid});
}

void TQelTreeList::Print()
{
    TBusyCursorScope busy;
    if (OnPrint)
        OnPrint(this);
}
