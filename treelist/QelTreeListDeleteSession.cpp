/*
 * Carries out deletes, un-assignments, copies and moves for one tree list, through its broker or
 * through handlers that can replace single steps. A single delete asks the before-handlers,
 * confirms with the user, sends the request, and only then takes the node and its duplicates out
 * of the tree and notifies. A multiple delete runs that same path for each topmost selected node
 * and shares the "to all" answers through session flags. Handlers and dialogs may free nodes on
 * the way, so node pointers are checked against a watch before they are used again.
 */
#include "treelist/QelTreeListDeleteSession.h"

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
    // Watches may be nested, as when MultiSelectDelete calls DeleteSelectedNode: the inner one
    // passes each notice on, so the outer one stays up to date.
    explicit TNodeWatch(TQelTreeList &tree) : m_tree(tree), m_previous(tree.OnDeletion)
    {
        tree.OnDeletion = [this](TCustomdxTreeList *sender, TdxTreeListNode *node) {
            m_alive.erase(node);
            if (m_previous)
                m_previous(sender, node);
        };
    }
    // Puts back the handler found at construction. Watches must therefore end in reverse order of
    // their creation, as nested scopes do.
    ~TNodeWatch() { m_tree.OnDeletion = std::move(m_previous); }
    // The installed handler holds this object's address, and a copy would restore the old handler
    // a second time.
    TNodeWatch(const TNodeWatch &) = delete;
    TNodeWatch &operator=(const TNodeWatch &) = delete;

    void Watch(TdxTreeListNode *node)
    {
        if (node)
            m_alive.insert(node);
    }
    // Compares the address only and never reads the node, so it may be asked about a pointer
    // already freed. Null and nodes never watched give false.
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
    // Climbs until some level has a next sibling. If A has children A1 and A2 and is followed by
    // B, both A2 and A lead to B; null means nothing follows.
    for (const TdxTreeListNode *n = node; n; n = n->Parent())
        if (TdxTreeListNode *sibling = n->GetNextSibling())
            return sibling;
    return nullptr;
}

QString ErrorText(const Variant &broker)
{
    return broker.call(QStringLiteral("getBroker")).call(QStringLiteral("GetError")).toString();
}

// Kept as text because ErrorText returns the broker's error as a string and is compared with this.
const QString ConnectionLostError = QString::number(servercodes::ConnectionFailed);

} // namespace

TQelTreeListDeleteSession::TQelTreeListDeleteSession(TQelTreeList &tree) : m_tree(tree) {}

// MultiSelectDelete raises the node change itself, so it is raised here only for a single delete
// that succeeded.
void TQelTreeListDeleteSession::DeleteSelection()
{
    if (m_tree.SelectedCount() > 1) {
        MultiSelectDelete();
        return;
    }
    if (DeleteSelectedNode())
        raiseChangeNodeAfterDelete();
}

void TQelTreeListDeleteSession::raiseChangeNodeAfterDelete()
{
    if (!m_tree.NamingNewNode && m_tree.OnChangeNode)
        m_tree.OnChangeNode(nullptr, m_tree.FocusedNode(), m_tree.FocusedNode());
}

// Works on the focused node, so a caller must set the focus first. True means that DeleteElement
// or UnAssignElement succeeded; a refusal, a declined question and both handler exits give false.
bool TQelTreeListDeleteSession::DeleteSelectedNode()
{
    if (m_tree.InsertingNode || !CanDeleteNode)
        return false;
    bool canDelete = true;
    bool handled = false;
    TdxTreeListNode *node = m_tree.FocusedNode();
    if (!m_tree.Editable) {
        if (node)
            ShowServerError(servercodes::ItemCannotBeDeletedNow);
        return false;
    }
    // During a multiple delete several nodes are still selected, so MultiDeleting lifts this
    // check.
    if (!MultiDeleting && m_tree.SelectedCount() >= 2) {
        ShowServerError(servercodes::DeleteOneAtATime);
        return false;
    }
    // Deleting turns away a second call made by a handler while the first delete is still running.
    if (!node || Deleting)
        return false;

    TNodeWatch watch(m_tree);
    watch.Watch(node);
    // The parent is read and watched before any handler runs, because it can no longer be asked of
    // a node that is gone.
    TdxTreeListNode *parent = node->Parent();
    watch.Watch(parent);
    const auto parentOrNone = [&] { return watch.Alive(parent) ? parent : nullptr; };

    QString uid;
    GetNodeUid(node, uid);
    // Only one of the two handlers runs, the Ex form first. Setting handled ends the delete
    // silently, while clearing canDelete leads to the message below.
    if (m_tree.OverrideBeforeDeleteEx)
        m_tree.OverrideBeforeDeleteEx(&m_tree, uid, canDelete, handled);
    else if (m_tree.OverrideBeforeDelete)
        m_tree.OverrideBeforeDelete(&m_tree, uid, canDelete);
    if (handled)
        return false;

    // This handler replaces the confirmation and the broker request. The tree is still tidied
    // here, once the handler reports success or when AutoSubmit is off.
    if (m_tree.OverrideDeleteSelectedNode && canDelete) {
        m_tree.PostEdit();
        bool deleted = false;
        m_tree.OverrideDeleteSelectedNode(&m_tree, uid, deleted);
        SetBusyCursor(crDefault);
        if (deleted || !m_tree.AutoSubmit) {
            if (watch.Alive(node))
                m_tree.DeleteNode(node);
            RemoveDuplicateNodes(uid);
            NotifyAfterDelete(parentOrNone());
        }
        // False even if the node was removed, so DeleteSelection raises no node change after this
        // path.
        return false;
    }

    if (!m_tree.IsNodeDeletable(node)) {
        ShowServerError(servercodes::ItemsCannotBeDeleted);
        return false;
    }
    if (!canDelete) {
        ShowServerError(servercodes::ItemUnavailable);
        return false;
    }

    // Posting the open edit can run handlers, so the node is checked again before its text is
    // read.
    m_tree.PostEdit();
    if (!watch.Alive(node))
        return false;
    const QString name = node->Strings(0);
    // A single delete is asked about every time. In a multiple delete the question gains the two
    // "to all" buttons and is skipped once YesToAll is set.
    if (!MultiDeleting) {
        if (ConfirmDelete(name, QVNDialogs::mtConfirmation, {QVNDialogs::mbYes, QVNDialogs::mbNo}) !=
            QVNDialogs::mrYes)
            return false;
    } else if (!YesToAll) {
        const int answer = ConfirmDelete(
            name, QVNDialogs::mtConfirmation,
            {QVNDialogs::mbYes, QVNDialogs::mbNo, QVNDialogs::mbNoToAll, QVNDialogs::mbYesToAll});
        if (answer == QVNDialogs::mrNoToAll) {
            // The flag outlives this call: the loop in MultiSelectDelete reads it and stops.
            NoToAll = true;
            return false;
        }
        if (answer == QVNDialogs::mrYesToAll)
            YesToAll = true;
        else if (answer != QVNDialogs::mrYes)
            return false;
    }
    // The node may have been freed while the question was open.
    if (!watch.Alive(node))
        return false;

    RepaintMainWindow();
    // Lowers the flag on every way out, exceptions included; if it stayed up, all later deletes
    // would be turned away.
    const auto endDeleting = qScopeGuard([this] { Deleting = false; });
    Deleting = true;
    m_tree.Clipboard.RemoveUid(uid);
    if (m_tree.OnBeforeDeleteNode)
        m_tree.OnBeforeDeleteNode(&m_tree, node);
    // The handler just called may have freed the parent, so it is looked up again before its data
    // is read.
    parent = parentOrNone();

    QString parentId;
    // A node without a parent, or whose parent carries other data, falls back to GlobalID. If that
    // is empty too, parentId stays empty and DeleteElement sends null.
    if (const auto *parentData = parent ? dynamic_cast<const TQelNodeData *>(parent->Data()) : nullptr)
        parentId = parentData->Uid;
    else if (!m_tree.GlobalID().isEmptyOrNull())
        parentId = m_tree.GlobalID().toString();

    bool result = false;
    {
        TBusyCursorScope busy;
        result = m_tree.AssignMode ? UnAssignElement(uid, parentId)
                                   : DeleteElement(uid, parentId, QStringLiteral("X"));
    }
    // Without AutoSubmit the node leaves the tree even when the request failed, but the failure is
    // still returned.
    if (result || !m_tree.AutoSubmit) {
        if (watch.Alive(node))
            m_tree.DeleteNode(node);
        RemoveDuplicateNodes(uid);
    }
    // Runs after a failed request too, so OnAfterDelete by itself does not mean that something was
    // deleted.
    NotifyAfterDelete(parentOrNone());
    return result;
}

// Reduces the selection to its topmost nodes, then focuses and deletes them one by one, from last
// to first.
void TQelTreeListDeleteSession::MultiSelectDelete()
{
    if (m_tree.InsertingNode || !CanDeleteNode)
        return;
    if (!AllowMultiSelectDelete) {
        ShowServerError(servercodes::DeleteOneAtATime);
        return;
    }
    MultiDeleting = true;
    // All three flags belong to one run; a YesToAll left standing would let the next multiple
    // delete go ahead without a question.
    const auto endMulti = qScopeGuard([this] { MultiDeleting = YesToAll = NoToAll = false; });

    // The handler can set NoToAll to call off the whole run before a node is touched; the closing
    // notices are then skipped too.
    if (m_tree.OverrideBeforeMultiSelectDelete)
        m_tree.OverrideBeforeMultiSelectDelete(&m_tree, NoToAll);
    if (NoToAll)
        return;

    // A node below a selected node goes with that node and is not asked for.
    std::unordered_set<const TdxTreeListNode *> selected;
    for (int i = 0; i < m_tree.SelectedCount(); ++i)
        selected.insert(m_tree.SelectedNodes(i));
    std::vector<TdxTreeListNode *> nodes;
    TNodeWatch watch(m_tree);
    for (int i = 0; i < m_tree.SelectedCount(); ++i) {
        TdxTreeListNode *node = m_tree.SelectedNodes(i);
        bool underSelected = false;
        // With A and its child B both selected, B finds A among its ancestors and is left out, so
        // only A is listed.
        for (const TdxTreeListNode *p = node->Parent(); p && !underSelected; p = p->Parent())
            underSelected = selected.count(p) > 0;
        if (!underSelected) {
            nodes.push_back(node);
            watch.Watch(node);
        }
    }

    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        // An earlier round may have freed this node, for instance as a duplicate of the one
        // deleted then.
        if (!watch.Alive(*it))
            continue;
        m_tree.SetFocusedNode(*it);
        if (m_tree.FocusedNode() != *it)
            continue; // the focus was refused: never delete another node in its place
        DeleteSelectedNode();
        // Nodes deleted before this answer stay deleted, and the closing notices below still run.
        if (NoToAll)
            break;
    }

    if (m_tree.OverrideAfterMultiSelectDelete)
        m_tree.OverrideAfterMultiSelectDelete(&m_tree);
    raiseChangeNodeAfterDelete();
}

int TQelTreeListDeleteSession::ConfirmDelete(const QString &name, QVNDialogs::TMsgDlgType dialogType,
                                             QVNDialogs::TMsgDlgButtons buttons)
{
    QString text = QelTranslate(QStringLiteral("Are you sure you want to delete \"%s\"?"));
    // The placeholder is looked up after translation, so it may stand anywhere in the sentence; a
    // translation without it is shown without the name. The name is put in as plain text, so a "%"
    // in it has no effect.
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
    // No is the default: a stray Return deletes nothing.
    return QVNDialogs::MessageDlgDefault(text, dialogType, buttons, QVNDialogs::mbNo);
}

// Walks the whole tree and deletes every node that still carries the uid. An empty uid is refused,
// as it would match every node without one.
void TQelTreeListDeleteSession::RemoveDuplicateNodes(const QString &uid)
{
    if (m_tree.DontCheckForDuplicates || uid.isEmpty())
        return;
    TdxTreeListNode *node = m_tree.TopNode();
    while (node) {
        QString nodeUid;
        GetNodeUid(node, nodeUid);
        if (nodeUid == uid) {
            // Found before the deletion, because the node's children go with it and GetNext could
            // lead into them.
            TdxTreeListNode *next = NextOutsideSubtree(node);
            m_tree.DeleteNode(node);
            node = next;
        } else {
            node = node->GetNext();
        }
    }
}

// Selects the focused node again before the handlers run. parentNode may be null, for a top-level
// node or a parent that is gone.
void TQelTreeListDeleteSession::NotifyAfterDelete(TdxTreeListNode *parentNode)
{
    if (TdxTreeListNode *focused = m_tree.FocusedNode())
        m_tree.SelectNode(focused, true);
    if (m_tree.OnAfterDelete)
        m_tree.OnAfterDelete(&m_tree);
    if (m_tree.OnAfterDeleteEx)
        m_tree.OnAfterDeleteEx(&m_tree, parentNode);
}

// Sends the delete through the handler or the broker, then submits it if AutoSubmit is on. With
// AutoSubmit off, the answer of that first step is the result.
bool TQelTreeListDeleteSession::DeleteElement(const QString &uid, Variant parentId, const QString &deleteFlag)
{
    if (!CanDeleteNode)
        return true;
    // An empty parent is sent as null, not as an empty string.
    if (parentId.type() == VarType::String && parentId.toString().isEmpty())
        parentId = Variant::null();

    bool result = true;
    // A refusal of the broker's delete itself: its code, read before the submit renews the error state.
    bool brokerRefused = false;
    Variant refusedCode;
    QString refusedError;
    // result starts as true, so a handler that leaves it alone counts as successful. flag is a
    // local copy, and changes to it are not read back.
    if (m_tree.OverrideDelete) {
        QString flag = deleteFlag;
        m_tree.OverrideDelete(&m_tree, uid, parentId.toString(), flag, result);
    } else {
        m_tree.ConnectBroker();
        result = m_tree.Broker.call(QStringLiteral("Delete"), {uid, parentId, deleteFlag}).toBool();
        if (!result) {
            brokerRefused = true;
            refusedCode = m_tree.Broker.call(QStringLiteral("getRequestError"));
            refusedError = ErrorText(m_tree.Broker);
        }
    }
    if (m_tree.AutoSubmit) {
        // The submit's outcome replaces the earlier result, which is why brokerRefused is kept
        // apart.
        result = m_tree.SubmitChanges(uid);
        // The submit had nothing of the refused delete to send: the refusal is the failure to report.
        if (result && brokerRefused) {
            result = false;
            // Lowered along with result, so that the two agree.
            m_tree.LastSubmitOk = false;
            bool handled = false;
            if (m_tree.OverrideSubmitError)
                m_tree.OverrideSubmitError(&m_tree, uid, refusedCode.toString(), handled);
            // A lost connection is recognised by the saved error text and gets its own message;
            // otherwise the saved request code chooses it.
            if (!handled)
                ShowServerError(refusedError == ConnectionLostError ? servercodes::ConnectionLost
                                                                    : refusedCode.toInt());
        }
    }
    if (m_tree.ShowQelRowCount && result)
        m_tree.updateStatusBar();
    return result;
}

// Unlike DeleteElement, this passes an empty parentId on as it is.
bool TQelTreeListDeleteSession::UnAssignElement(const QString &uid, const QString &parentId)
{
    bool result = true;
    if (m_tree.OverrideUnAssign) {
        m_tree.OverrideUnAssign(&m_tree, uid, parentId, result);
    } else {
        m_tree.ConnectBroker();
        m_tree.Broker.call(QStringLiteral("UnAssign"), {uid, parentId});
    }
    // A refused un-assignment keeps the node; the failure has been shown.
    if (!m_tree.SubmitChanges(QString()))
        result = false;
    if (m_tree.AutoSubmit && m_tree.Broker.isObject() && ErrorText(m_tree.Broker) == ConnectionLostError)
        ShowServerError(servercodes::ConnectionLost);
    return result;
}

// Sends the uids of the list to the broker and hands its error text back in result, where "0"
// means no error.
void TQelTreeListDeleteSession::CopyNodes(const QString &target, TQelNodeDataList *sourceList, int bitflag,
                                          QString &result)
{
    TBusyCursorScope busy;
    Variant copyTarget(target);
    if (m_tree.OverrideCopy) {
        bool handled = false;
        QString eventResult;
        m_tree.OverrideCopy(&m_tree, copyTarget, sourceList, bitflag, handled, eventResult);
        // What the handler put in eventResult counts only if it also sets handled; otherwise the
        // normal copy goes on and result comes from the broker.
        if (handled) {
            result = eventResult;
            return;
        }
    }
    QString uids;
    // Without a list the request still goes out, with an empty uid string.
    if (sourceList)
        sourceList->ConcatUids(uids);
    m_tree.ConnectBroker();
    m_tree.Broker.call(QStringLiteral("Copy"), {copyTarget, uids, bitflag});
    result = ErrorText(m_tree.Broker);
    if (result != u"0")
        ShowServerError(m_tree.Broker.call(QStringLiteral("getRequestError")).toInt(),
                        ServerErrorDetail(m_tree.Broker));
    // Reached after success and error alike, but not when the handler did the copy.
    m_tree.Broker.call(QStringLiteral("ClearShadow"));
}

// Offers the move to two handlers in turn, asks the user if confirm is set, and only then calls
// the broker.
void TQelTreeListDeleteSession::MoveNodes(const QString &target, TQelNodeDataList *sourceList, int bitflag,
                                          bool confirm, QString &result)
{
    // Comes before the busy cursor and the question; a handler that takes the move over decides
    // result alone.
    if (m_tree.OnMoveWithoutBroker) {
        QString moveResult;
        bool withoutBroker = false;
        m_tree.OnMoveWithoutBroker(moveResult, withoutBroker);
        if (withoutBroker) {
            result = moveResult;
            return;
        }
    }

    TBusyCursorScope busy;
    Variant moveTarget(target);
    bool handled = false;
    if (m_tree.OverrideMove)
        m_tree.OverrideMove(&m_tree, moveTarget, sourceList, bitflag, handled);
    if (!handled && confirm) {
        const int answer = QVNDialogs::AppMessageBox(
            QelTranslate(GetServerErrorText(servercodes::MoveSelectedObjects)),
            QString::number(servercodes::MoveSelectedObjects), MB_YESNO | MB_ICONEXCLAMATION);
        // A "No" is treated like a move already handled, so both leave through the same exit with
        // "-1".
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
    m_tree.ConnectBroker();
    // Bit value 4 is always added for the broker: 1 becomes 5, and 4 stays 4. The handlers get
    // bitflag without this addition.
    m_tree.Broker.call(QStringLiteral("Move"), {moveTarget, uids, bitflag | 4});
    result = ErrorText(m_tree.Broker);
    if (result != u"0") {
        // Read before a handler can make further requests.
        const int code = m_tree.Broker.call(QStringLiteral("getRequestError")).toInt();
        const QString detail = ServerErrorDetail(m_tree.Broker);
        bool errorHandled = false;
        if (m_tree.OverrideMoveError)
            m_tree.OverrideMoveError(&m_tree, moveTarget, sourceList, bitflag, result, errorHandled);
        // result is tested again after the handler, and a "0" by then holds the message back just
        // as errorHandled does.
        if (!errorHandled && result != u"0")
            ShowServerError(code, detail);
    }
    m_tree.Broker.call(QStringLiteral("ClearShadow"));
}
