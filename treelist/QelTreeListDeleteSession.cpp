// Deleting nodes of the tree list (one, or several after "Yes to All" and "No to All"), un-assigning
// them in assign mode, and copying and moving lists of elements under other nodes on the server.
#include "core/messages/QelServerCodes.h"
#include "treelist/QelTreeList.h"

#include "broker/include/CoQelBroker.h"
#include "core/QelApplicationForm.h"
#include "core/QelBusyCursor.h"
#include "core/QelTranslateHook.h"
#include "core/messages/QelServerMessages.h"
#include "platform/window/ScreenCursors.h"

#include <unordered_set>

#include <QScopeGuard>

namespace
{

// Keeps track of which of a few nodes are still in the tree while handlers run that may free nodes.
// Chains itself in front of the tree's deletion notice and restores it when it ends.
class TNodeWatch
{
public:
    explicit TNodeWatch(TQelTreeList &tree) : m_tree(tree), m_previous(tree.OnDeletion)
    {
        tree.OnDeletion = [this](TCustomdxTreeList *sender, TdxTreeListNode *node) {
            m_alive.erase(node);
            if (m_previous)
                m_previous(sender, node);
        };
    }
    ~TNodeWatch() { m_tree.OnDeletion = std::move(m_previous); }
    TNodeWatch(const TNodeWatch &) = delete;
    TNodeWatch &operator=(const TNodeWatch &) = delete;

    void Watch(TdxTreeListNode *node)
    {
        if (node)
            m_alive.insert(node);
    }
    bool Alive(TdxTreeListNode *node) const { return node && m_alive.count(node) > 0; }

private:
    TQelTreeList &m_tree;
    std::function<void(TCustomdxTreeList *, TdxTreeListNode *)> m_previous;
    std::unordered_set<TdxTreeListNode *> m_alive;
};

void RepaintMainWindow()
{
    if (AppFormX.MainForm)
        AppFormX.MainForm->repaint();
}

// The node after node in tree order once node and its children are gone.
TdxTreeListNode *NextOutsideSubtree(const TdxTreeListNode *node)
{
    for (const TdxTreeListNode *n = node; n; n = n->Parent())
        if (TdxTreeListNode *sibling = n->GetNextSibling())
            return sibling;
    return nullptr;
}

QString ErrorText(const Variant &broker)
{
    return broker.call(QStringLiteral("getBroker")).call(QStringLiteral("GetError")).toString();
}

const QString ConnectionLostError = QString::number(servercodes::ConnectionFailed);

} // namespace

void TQelTreeList::DeleteSelection()
{
    if (SelectedCount() > 1) {
        MultiSelectDelete();
        return;
    }
    if (DeleteSelectedNode())
        raiseChangeNodeAfterDelete();
}

void TQelTreeList::raiseChangeNodeAfterDelete()
{
    if (!NamingNewNode && OnChangeNode)
        OnChangeNode(nullptr, FocusedNode(), FocusedNode());
}

bool TQelTreeList::DeleteSelectedNode()
{
    if (InsertingNode || !CanDeleteNode)
        return false;
    bool canDelete = true;
    bool handled = false;
    TdxTreeListNode *node = FocusedNode();
    if (!Editable) {
        if (node)
            ShowServerError(servercodes::ItemCannotBeDeletedNow);
        return false;
    }
    if (!MultiDeleting && SelectedCount() >= 2) {
        ShowServerError(servercodes::DeleteOneAtATime);
        return false;
    }
    if (!node || Deleting)
        return false;

    TNodeWatch watch(*this);
    watch.Watch(node);
    TdxTreeListNode *parent = node->Parent();
    watch.Watch(parent);
    const auto parentOrNone = [&] { return watch.Alive(parent) ? parent : nullptr; };

    QString uid;
    GetNodeUid(node, uid);
    if (OverrideBeforeDeleteEx)
        OverrideBeforeDeleteEx(this, uid, canDelete, handled);
    else if (OverrideBeforeDelete)
        OverrideBeforeDelete(this, uid, canDelete);
    if (handled)
        return false;

    if (OverrideDeleteSelectedNode && canDelete) {
        PostEdit();
        bool deleted = false;
        OverrideDeleteSelectedNode(this, uid, deleted);
        SetBusyCursor(crDefault);
        if (deleted || !AutoSubmit) {
            if (watch.Alive(node))
                DeleteNode(node);
            RemoveDuplicateNodes(uid);
            NotifyAfterDelete(parentOrNone());
        }
        return false;
    }

    if (!IsNodeDeletable(node)) {
        ShowServerError(servercodes::ItemsCannotBeDeleted);
        return false;
    }
    if (!canDelete) {
        ShowServerError(servercodes::ItemUnavailable);
        return false;
    }

    PostEdit();
    if (!watch.Alive(node))
        return false;
    const QString name = node->Strings(0);
    if (!MultiDeleting) {
        if (ConfirmDelete(name, QVNDialogs::mtConfirmation, {QVNDialogs::mbYes, QVNDialogs::mbNo}) !=
            QVNDialogs::mrYes)
            return false;
    } else if (!YesToAll) {
        const int answer = ConfirmDelete(
            name, QVNDialogs::mtConfirmation,
            {QVNDialogs::mbYes, QVNDialogs::mbNo, QVNDialogs::mbNoToAll, QVNDialogs::mbYesToAll});
        if (answer == QVNDialogs::mrNoToAll) {
            NoToAll = true;
            return false;
        }
        if (answer == QVNDialogs::mrYesToAll)
            YesToAll = true;
        else if (answer != QVNDialogs::mrYes)
            return false;
    }
    if (!watch.Alive(node))
        return false;

    RepaintMainWindow();
    const auto endDeleting = qScopeGuard([this] { Deleting = false; });
    Deleting = true;
    Clipboard.RemoveUid(uid);
    if (OnBeforeDeleteNode)
        OnBeforeDeleteNode(this, node);
    parent = parentOrNone();

    QString parentId;
    if (const auto *parentData = parent ? dynamic_cast<const TQelNodeData *>(parent->Data()) : nullptr)
        parentId = parentData->Uid;
    else if (!GlobalID().isEmptyOrNull())
        parentId = GlobalID().toString();

    bool result = false;
    {
        TBusyCursorScope busy;
        result =
            AssignMode ? UnAssignElement(uid, parentId) : DeleteElement(uid, parentId, QStringLiteral("X"));
    }
    if (result || !AutoSubmit) {
        if (watch.Alive(node))
            DeleteNode(node);
        RemoveDuplicateNodes(uid);
    }
    NotifyAfterDelete(parentOrNone());
    return result;
}

void TQelTreeList::MultiSelectDelete()
{
    if (InsertingNode || !CanDeleteNode)
        return;
    if (!AllowMultiSelectDelete) {
        ShowServerError(servercodes::DeleteOneAtATime);
        return;
    }
    MultiDeleting = true;
    const auto endMulti = qScopeGuard([this] { MultiDeleting = YesToAll = NoToAll = false; });

    if (OverrideBeforeMultiSelectDelete)
        OverrideBeforeMultiSelectDelete(this, NoToAll);
    if (NoToAll)
        return;

    // A node below a selected node goes with that node and is not asked for.
    std::unordered_set<const TdxTreeListNode *> selected;
    for (int i = 0; i < SelectedCount(); ++i)
        selected.insert(SelectedNodes(i));
    std::vector<TdxTreeListNode *> nodes;
    TNodeWatch watch(*this);
    for (int i = 0; i < SelectedCount(); ++i) {
        TdxTreeListNode *node = SelectedNodes(i);
        bool underSelected = false;
        for (const TdxTreeListNode *p = node->Parent(); p && !underSelected; p = p->Parent())
            underSelected = selected.count(p) > 0;
        if (!underSelected) {
            nodes.push_back(node);
            watch.Watch(node);
        }
    }

    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!watch.Alive(*it))
            continue;
        SetFocusedNode(*it);
        if (FocusedNode() != *it)
            continue; // the focus was refused: never delete another node in its place
        DeleteSelectedNode();
        if (NoToAll)
            break;
    }

    if (OverrideAfterMultiSelectDelete)
        OverrideAfterMultiSelectDelete(this);
    raiseChangeNodeAfterDelete();
}

int TQelTreeList::ConfirmDelete(const QString &name, QVNDialogs::TMsgDlgType dialogType,
                                QVNDialogs::TMsgDlgButtons buttons)
{
    QString text = QelTranslate(QStringLiteral("Are you sure you want to delete \"%s\"?"));
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, name);
    const bool yesToAll = buttons.contains(QVNDialogs::mbYesToAll);
    const bool noToAll = buttons.contains(QVNDialogs::mbNoToAll);
    if (yesToAll || noToAll)
        text += QStringLiteral("\r\n");
    if (yesToAll)
        text += QStringLiteral("\r\n") +
                QelTranslate(QStringLiteral("\"Yes to All\" will delete all remaining selected items."));
    if (noToAll)
        text += QStringLiteral("\r\n") +
                QelTranslate(QStringLiteral("\"No to All\" will stop the deletion process."));
    return QVNDialogs::MessageDlg(text, dialogType, buttons, 0);
}

void TQelTreeList::RemoveDuplicateNodes(const QString &uid)
{
    if (DontCheckForDuplicates || uid.isEmpty())
        return;
    TdxTreeListNode *node = TopNode();
    while (node) {
        QString nodeUid;
        GetNodeUid(node, nodeUid);
        if (nodeUid == uid) {
            TdxTreeListNode *next = NextOutsideSubtree(node);
            DeleteNode(node);
            node = next;
        } else {
            node = node->GetNext();
        }
    }
}

void TQelTreeList::NotifyAfterDelete(TdxTreeListNode *parentNode)
{
    if (TdxTreeListNode *focused = FocusedNode())
        SelectNode(focused, true);
    if (OnAfterDelete)
        OnAfterDelete(this);
    if (OnAfterDeleteEx)
        OnAfterDeleteEx(this, parentNode);
}

void TQelTreeList::refreshRowCount()
{
    updateStatusBar();
}

bool TQelTreeList::DeleteElement(const QString &uid, Variant parentId, const QString &deleteFlag)
{
    if (!CanDeleteNode)
        return true;
    if (parentId.type() == VarType::String && parentId.toString().isEmpty())
        parentId = Variant::null();

    bool result = true;
    // A refusal of the broker's delete itself: its code, read before the submit renews the error state.
    bool brokerRefused = false;
    Variant refusedCode;
    QString refusedError;
    if (OverrideDelete) {
        QString flag = deleteFlag;
        OverrideDelete(this, uid, parentId.toString(), flag, result);
    } else {
        ConnectBroker();
        result = Broker.call(QStringLiteral("Delete"), {uid, parentId, deleteFlag}).toBool();
        if (!result) {
            brokerRefused = true;
            refusedCode = Broker.call(QStringLiteral("getRequestError"));
            refusedError = ErrorText(Broker);
        }
    }
    if (AutoSubmit) {
        result = SubmitChanges(uid);
        // The submit had nothing of the refused delete to send: the refusal is the failure to report.
        if (result && brokerRefused) {
            result = false;
            LastSubmitOk = false;
            bool handled = false;
            if (OverrideSubmitError)
                OverrideSubmitError(this, uid, refusedCode.toString(), handled);
            if (!handled)
                ShowServerError(refusedError == ConnectionLostError ? servercodes::ConnectionLost
                                                                    : refusedCode.toInt());
        }
    }
    if (ShowQelRowCount && result)
        refreshRowCount();
    return result;
}

bool TQelTreeList::UnAssignElement(const QString &uid, const QString &parentId)
{
    bool result = true;
    if (OverrideUnAssign) {
        OverrideUnAssign(this, uid, parentId, result);
    } else {
        ConnectBroker();
        Broker.call(QStringLiteral("UnAssign"), {uid, parentId});
    }
    // A refused un-assignment keeps the node; the failure has been shown.
    if (!SubmitChanges(QString()))
        result = false;
    if (AutoSubmit && Broker.isObject() && ErrorText(Broker) == ConnectionLostError)
        ShowServerError(servercodes::ConnectionLost);
    return result;
}

void TQelTreeList::CopyNodes(const QString &target, TQelNodeDataList *sourceList, int bitflag,
                             QString &result)
{
    TBusyCursorScope busy;
    Variant copyTarget(target);
    if (OverrideCopy) {
        bool handled = false;
        QString eventResult;
        OverrideCopy(this, copyTarget, sourceList, bitflag, handled, eventResult);
        if (handled) {
            result = eventResult;
            return;
        }
    }
    QString uids;
    if (sourceList)
        sourceList->ConcatUids(uids);
    ConnectBroker();
    Broker.call(QStringLiteral("Copy"), {copyTarget, uids, bitflag});
    result = ErrorText(Broker);
    if (result != u"0")
        ShowServerError(Broker.call(QStringLiteral("getRequestError")).toInt(), ServerErrorDetail(Broker));
    Broker.call(QStringLiteral("ClearShadow"));
}

void TQelTreeList::MoveNodes(const QString &target, TQelNodeDataList *sourceList, int bitflag, bool confirm,
                             QString &result)
{
    if (OnMoveWithoutBroker) {
        QString moveResult;
        bool withoutBroker = false;
        OnMoveWithoutBroker(moveResult, withoutBroker);
        if (withoutBroker) {
            result = moveResult;
            return;
        }
    }

    TBusyCursorScope busy;
    Variant moveTarget(target);
    bool handled = false;
    if (OverrideMove)
        OverrideMove(this, moveTarget, sourceList, bitflag, handled);
    if (!handled && confirm) {
        const int answer = QVNDialogs::AppMessageBox(
            QelTranslate(GetServerErrorText(servercodes::MoveSelectedObjects)),
            QString::number(servercodes::MoveSelectedObjects), MB_YESNO | MB_ICONEXCLAMATION);
        handled = answer != IDYES;
        RepaintMainWindow();
    }
    if (handled) {
        result = QStringLiteral("-1");
        return;
    }

    QString uids;
    if (sourceList)
        sourceList->ConcatUids(uids);
    ConnectBroker();
    Broker.call(QStringLiteral("Move"), {moveTarget, uids, bitflag | 4});
    result = ErrorText(Broker);
    if (result != u"0") {
        // Read before a handler can make further requests.
        const int code = Broker.call(QStringLiteral("getRequestError")).toInt();
        const QString detail = ServerErrorDetail(Broker);
        bool errorHandled = false;
        if (OverrideMoveError)
            OverrideMoveError(this, moveTarget, sourceList, bitflag, result, errorHandled);
        if (!errorHandled && result != u"0")
            ShowServerError(code, detail);
    }
    Broker.call(QStringLiteral("ClearShadow"));
}
