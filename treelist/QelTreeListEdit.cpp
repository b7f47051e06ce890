// Editing through the broker: new nodes under temporary uids, their naming and creation on the
// server, cell values converted by the column's own rule and sent as updates, and the submit with
// its server messages.
#include "core/messages/QelServerCodes.h"
#include "treelist/QelTreeList.h"

#include "columns/typed/QelColumnValues.h"
#include "core/Kx7DateUtils.h"
#include "core/QelApplicationForm.h"
#include "core/QelBusyCursor.h"
#include "core/QelElementUtils.h"
#include "core/messages/QelServerMessages.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/Application.h"
#include "platform/window/ScreenCursors.h"
#include "platform/window/WindowSystem.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

// Static, so one flag serves the tree lists together: InsertNewNode clears it and PostNode sets it
// when a creation is refused. Read it before another insert starts.
bool TQelTreeList::InsertFailed = false;

namespace
{
// The broker's GetError answer is compared as text, so the code is kept here as its decimal
// string.
const QString ConnectionLost = QString::number(servercodes::ConnectionFailed);

// The tree lists posting a new node now. A hook of that post may run an event loop (a dialog) in which
// an editor opens again; posting that editor must not post, and maybe free, the same node a second time.
std::vector<const TQelTreeList *> &treesPostingNewNode()
{
    static std::vector<const TQelTreeList *> trees;
    return trees;
}

// The first node of the list whose data has uid; nil when none has.
TdxTreeListNode *nodeOfUid(const TQelTreeList &tree, const QString &uid)
{
    // The test on uid stands in the loop condition, so an empty uid finds nothing instead of
    // matching a node that has no uid either.
    for (TdxTreeListNode *node = tree.TopNode(); node && !uid.isEmpty(); node = node->GetNext()) {
        QString nodeUid;
        GetNodeUid(node, nodeUid);
        if (nodeUid == uid)
            return node;
    }
    return nullptr;
}
} // namespace

// ---------------------------------------------------------------- new nodes

QString TQelTreeList::namedNodeText(TdxTreeListNode *node) const
{
    // Without a usable default column the text is empty, which PostNode takes as "nothing typed"
    // and keeps the name already in the node's data.
    const int column = DefaultColumnIndex();
    return column < ColumnCount() ? node->Strings(column) : QString();
}

// Adds the node locally first and leaves its creation on the server to PostNode. When an editor
// opens, the returned node is not yet posted: InsertingNode stays set and EndCellEdit posts it
// later. Otherwise PostNode has run on return, and the result is null if it refused the node.
TdxTreeListNode *TQelTreeList::InsertNewNode(TdxTreeListNode *parentNode, const Variant &name,
                                             const Variant &elementType, bool edit,
                                             TdxTreeListNode *insertBefore)
{
    // Each insert tells only its own refusal.
    InsertFailed = false;
    // A hook that handles the insert gives null with InsertFailed still false, which tells this
    // case from a refusal by PostNode.
    bool handled = false;
    if (OverrideBeforeAdd)
        OverrideBeforeAdd(this, parentNode, elementType, handled);
    if (handled)
        return nullptr;

    // From here until the post ends, EndCellEdit and PostNode treat the node as new instead of
    // saving a cell. It is set after the hook, so a handled insert leaves no such state.
    InsertingNode = true;
    QString uid;
    NewTemporaryUid(uid);
    if (parentNode && !parentNode->Expanded())
        ExpandNode(parentNode);
    // Read after the parent is expanded and before the node is added, so this is the scroll
    // position the naming below tries to return to.
    const int topRow = TopIndex();

    const QString nameText = name.isEmptyOrNull() ? QString() : name.toString();
    const int type = elementType.isEmptyOrNull() ? 0 : elementType.toInt();
    TdxTreeListNode *node = AddNode(parentNode, uid, nameText, type, 0, uid, insertBefore, true, false, 0);
    const int defaultColumn = DefaultColumnIndex();
    if (defaultColumn > 0 && defaultColumn < ColumnCount())
        node->SetStrings(defaultColumn, nameText);

    MakeNodeVisible(node);
    {
        // The new node takes the focus at once, whatever a pending press defers.
        const auto restoreDefer =
            qScopeGuard([this, defer = std::exchange(DeferFocus, false)] { DeferFocus = defer; });
        SetFocusedNode(node);
    }
    // If focusing did not select the node, it becomes the only selected one; if it did, the
    // selection is left as it is.
    if (!node->Selected()) {
        ClearSelection();
        SelectNode(node, true);
    }

    if (edit && Editable) {
        NamingNewNode = true;
        const int row = VisibleRowIndex(node);
        // Undoes the scrolling of MakeNodeVisible when the node also fits in the earlier page.
        // With topRow 10 and 20 rows per page, rows 10 to 29 scroll back, while row 30 keeps the
        // new position.
        if (TopIndex() != topRow && row >= topRow && row < topRow + RowsPerPage())
            SetTopIndex(topRow);
        if (defaultColumn < ColumnCount()) {
            if (FocusedColumn() != defaultColumn)
                SetFocusedColumn(defaultColumn);
            TdxTreeListColumn *column = Columns(defaultColumn);
            // TempWritableColumn remembers a single column. One still open from an earlier naming
            // is made read-only first, since overwriting the index would leave it writable.
            if (column->ReadOnly) {
                if (TempWritableColumn >= 0 && TempWritableColumn < ColumnCount())
                    Columns(TempWritableColumn)->ReadOnly = true;
                TempWritableColumn = defaultColumn;
                column->ReadOnly = false;
            }
        }
        QString proposed = nameText;
        bool showEditor = edit;
        // The hook can change the proposed name and can also turn the editor off, in which case
        // the node is posted at once under that name.
        if (OverrideDropEditing)
            OverrideDropEditing(this, type, proposed, showEditor);
        if (defaultColumn < ColumnCount())
            node->SetStrings(defaultColumn, proposed);
        if (showEditor) {
            Editable = true;
            if (ShowEditor())
                return node; // PostNode runs when the edit ends
            // No editor could open: the node is created under the proposed name.
        } else {
            PostEdit();
        }
        // No edit was posted: the column made writable for the naming is read-only again.
        if (TempWritableColumn >= 0) {
            if (TempWritableColumn < ColumnCount())
                Columns(TempWritableColumn)->ReadOnly = true;
            TempWritableColumn = -1;
        }
        PostNode(node);
        return node;
    }
    PostNode(node);
    return node;
}

// Ends an edit in one of two ways: a new node goes to PostNode for creation, while a changed cell
// of an existing node goes to SaveCellValue. PostNode may delete a refused node, and the caller's
// own pointer is not reset, so it must not be used after a new node was posted.
void TQelTreeList::EndCellEdit(TdxTreeListNode *node)
{
    // Clears the start value on each way out, so the next edit is not compared with this one's
    // text.
    const auto clearStart = qScopeGuard([this] { EditStartValue = Variant(); });
    if (InsertingNode) {
        PostNode(node);
        return;
    }
    const int column = FocusedColumn();
    if (!node || column < 0 || column >= ColumnCount())
        return;
    // Text equal to what the edit started with sends no update and raises no OnEdited.
    if (Variant(node->Strings(column)) == EditStartValue)
        return;
    if (!IgnoreUpdate) {
        // Taken before the save, because SaveCellValue may replace the cell's text with the
        // converted one or, after a refusal, with the server's value. The reopened editor needs
        // what the user typed.
        const QString typed = node->Strings(column);
        if (!SaveCellValue(node, Columns(column), true))
            reopenRefusedEdit(node, Columns(column), typed);
    }
    // Raised after a refused save as well, so a handler must not take it as proof that the server
    // has the value.
    if (OnEdited)
        OnEdited(this, node);
}

// With InsertingNode set, creates the node on the server; otherwise saves the focused cell unless
// IgnoreUpdate is set. The pointer is a reference because it can change: it is null after a
// refusal, and after OverrideAftercreation it is whatever node now carries the uid, or null when
// none does.
void TQelTreeList::PostNode(TdxTreeListNode *&node)
{
    // Starts as true so that the cell-saving branch, which never changes it, cannot reach the
    // removal of a refused node below.
    bool created = true;
    QString uid;
    Variant parentId;
    if (InsertingNode && node) {
        std::vector<const TQelTreeList *> &posting = treesPostingNewNode();
        // A nested call returns without touching the flags, which still belong to the outer post.
        if (std::find(posting.begin(), posting.end(), this) != posting.end())
            return;
        posting.push_back(this);
        // Also when a broker call of the post raises: a later edit must not post a stored node as new.
        const auto donePosting = qScopeGuard([&posting, this] {
            // Runs on the normal way out too. The two naming flags are reset here only while an
            // exception passes, because the lines after this block that normally reset them are
            // then skipped.
            std::erase(posting, this);
            InsertingNode = false;
            if (std::uncaught_exceptions() > 0)
                NamingNewNode = PositionAfterInsert = false;
        });
        TQelNodeData *data = GetNodeData(node);
        if (NamingNewNode) {
            // The name the user typed in the editor.
            const QString typed = namedNodeText(node).trimmed();
            if (!typed.isEmpty())
                data->Name = typed;
        }
        // Uid and parent id are kept outside this block because DeleteDiscardedElement needs them
        // after the node and its data are gone.
        uid = data->Uid;
        const int elementType = data->ElementType;
        const QString name = data->Name;
        TdxTreeListNode *parent = node->Parent();
        if (parent) {
            QString parentUid;
            GetNodeUid(parent, parentUid);
            parentId = parentUid;
        } else {
            // A node without a parent is created under the list's GlobalID, which may be empty.
            parentId = GlobalID();
        }

        Variant treeNode;
        if (AssignMode)
            AssignElement(uid, parentId, GlobalID().isEmptyOrNull() ? QString() : GlobalID().toString(), name,
                          elementType, treeNode);
        else
            InsertElement(uid, parentId, name, elementType, parent, treeNode);

        QString returnedUid = uid;
        // Only one of the two hooks runs, the Ex one first. Either can refuse the node through
        // created, and the Ex one can also supply the uid used below.
        if (OverrideCreationEx)
            OverrideCreationEx(this, returnedUid, elementType, created, node);
        else if (OverrideCreation)
            OverrideCreation(this, uid, elementType, created, node);

        // Without AutoSubmit this sends nothing and returns true, so the node keeps its temporary
        // uid and the block below is skipped.
        if (created)
            created = SubmitChanges(QString());

        if (created && AutoSubmit) {
            QString serverUid;
            // The final uid is chosen in this order: the Ex hook's, if it has exactly 32
            // characters and no '%'; then getUid of the object the broker returned; then the uid
            // the node was inserted under. A hook uid of 31 characters thus falls through to the
            // second choice.
            if (OverrideCreationEx && !returnedUid.contains(QLatin1Char('%')) && returnedUid.size() == 32)
                serverUid = returnedUid;
            else if (treeNode.isObject())
                serverUid = treeNode.call(QStringLiteral("getUid")).toString();
            else
                serverUid = uid;
            data->Uid = serverUid;
            if (InitOriginalID)
                data->OriginalId = serverUid;
            if (!DontRefreshOnInsert) {
                Variant discarded;
                Select(serverUid, elementType, -2, 0, false, nullptr, discarded);
            }
            Broker.call(QStringLiteral("getData"));
            Variant row;
            FindBrokerNodeByUid(serverUid, elementType, row);
            // Runs before FillNodeColumns so that the hook sees the row before the cells are
            // filled from it.
            if (DontRefreshOnInsert && OverrideCacheInitialization)
                OverrideCacheInitialization(this, serverUid, elementType, row, node);
            prepareColumnInfo();
            FillNodeColumns(node, row);
        }
        // A sibling dropped from the toolbar goes before the node it was dropped on, which follows it.
        // Both are taken before the after-creation hook, which may reload the list and free them.
        TQelNodeDataList moved;
        QString moveTarget;
        if (created && PositionAfterInsert) {
            moved.AddCopy(data);
            // With no focused node, or none after it, moveTarget stays empty and the new node
            // stays where it was added.
            TdxTreeListNode *focused = FocusedNode();
            if (const TQelNodeData *target = focused ? GetNodeData(focused->GetNext()) : nullptr)
                moveTarget = target->Uid;
        }
        if (created && AutoSubmit && OverrideAftercreation) {
            // Copied first, because a reload in the hook may free the data that holds the uid.
            const QString createdUid = data->Uid;
            OverrideAftercreation(this, createdUid, elementType);
            // The hook may have reloaded the list: the new node is found again by its key.
            node = nodeOfUid(*this, createdUid);
        }
        // Uses only the copies taken before the hook, so it works after a reload. The confirm
        // argument is false, and the result text is not looked at.
        if (!moveTarget.isEmpty()) {
            QString result;
            MoveNodes(moveTarget, &moved, 1, false, result);
        }
        InsertingNode = false;
    } else if (node && !IgnoreUpdate) {
        // The save's outcome is not used here; a refused edit is reopened only when it comes
        // through EndCellEdit.
        const int column = FocusedColumn();
        if (column >= 0 && column < ColumnCount())
            SaveCellValue(node, Columns(column), true);
    }
    NamingNewNode = false;
    PositionAfterInsert = false;

    // A refused node is removed from the list first and then withdrawn from the broker. PostEdit
    // comes before DeleteNode so that an open edit ends while its node still exists.
    if (!created) {
        PostEdit();
        DeleteNode(node);
        node = nullptr;
        InsertFailed = true;
        // Whichever node has the focus after the deletion becomes the only selected one, with
        // deferral off so that it happens at once.
        if (TdxTreeListNode *focused = FocusedNode()) {
            const auto restoreDefer =
                qScopeGuard([this, defer = std::exchange(DeferFocus, false)] { DeferFocus = defer; });
            ChangeFocus(focused, FocusedColumn(), true, false);
            ClearSelection();
            SelectNode(focused, true);
        }
        // A creation hook may refuse after Insert or Assign was already called, so the element is
        // taken back by the uid and parent id kept above.
        DeleteDiscardedElement(uid, parentId);
    }
    if (ShowQelRowCount)
        updateStatusBar();
}

// Withdraws an element whose creation was refused. OverrideDelete replaces both the broker's
// Delete and the submit, and its deleted answer is ignored because the node is already gone.
void TQelTreeList::DeleteDiscardedElement(const QString &uid, const Variant &parentId)
{
    QString flag = QStringLiteral("X");
    const QString parent = parentId.isEmptyOrNull() ? QString() : parentId.toString();
    if (OverrideDelete) {
        bool deleted = false;
        OverrideDelete(this, uid, parent, flag, deleted);
        return;
    }
    if (!Broker.isObject())
        return;
    Broker.call(QStringLiteral("Delete"), {uid, parentId, flag});
    // Without AutoSubmit the delete waits with the page's other changes for the page's submit.
    if (!AutoSubmit)
        return;
    // The element may never have reached the server: a refusal here is no news for the user.
    if (!Broker.call(QStringLiteral("Submit"), {ByRef(Broker)}).toBool())
        Broker.call(QStringLiteral("clearShadow"));
}

// ---------------------------------------------------------------- server calls

void TQelTreeList::InsertElement(const QString &uid, Variant parentId, QString name, int elementType,
                                 TdxTreeListNode *parentNode, Variant &treeNode)
{
    // An empty parent id is sent to the broker as Null, while the hooks get an empty string in
    // both cases. parentId and name are this method's own copies, so changing them does not touch
    // the node's data.
    if (parentId.type() == VarType::String && parentId.toString().isEmpty())
        parentId = Variant::null();
    if (OverrideBeforeInsert)
        OverrideBeforeInsert(this, elementType, uid, name);
    const QString parentText = parentId.isEmptyOrNull() ? QString() : parentId.toString();
    // Exactly one of the three runs, with the Ex hook before the plain one and the broker last. A
    // hook that leaves treeNode empty makes PostNode keep the uid it inserted under, unless
    // OverrideCreationEx supplies one.
    if (OverrideInsertEx)
        OverrideInsertEx(this, uid, parentText, parentNode ? parentNode->Level() : 0, name, elementType,
                         treeNode);
    else if (OverrideInsert)
        OverrideInsert(this, uid, parentText, name, elementType, treeNode);
    else
        treeNode = Broker.call(QStringLiteral("Insert"), {uid, parentId, name, elementType});
    if (AutoSubmit && Broker.isObject() &&
        Broker.call(QStringLiteral("getBroker")).call(QStringLiteral("GetError")).toString() ==
            ConnectionLost)
        ShowServerError(servercodes::ConnectionLost);
}

void TQelTreeList::AssignElement(const QString &uid, const Variant &parentId, const QString &destinationId,
                                 const QString &name, int elementType, Variant &treeNode)
{
    // With pebNONE nothing is sent and this true is the answer. It is no object, so PostNode does
    // not ask it for getUid.
    treeNode = Variant(true);
    if (QelBroker() != pebNONE) {
        const QString parentText = parentId.isEmptyOrNull() ? QString() : parentId.toString();
        // Here the plain hook goes before the Ex one, the reverse of InsertElement; with both set,
        // OverrideAssignEx is not called.
        if (OverrideAssign)
            OverrideAssign(this, uid, parentText, destinationId, name, treeNode);
        else if (OverrideAssignEx)
            OverrideAssignEx(this, uid, parentText, destinationId, name, elementType, treeNode);
        else
            treeNode =
                Broker.call(QStringLiteral("Assign"), {uid, parentId, name, elementType, destinationId});
        // A refused submit leaves treeNode empty instead of true or the broker's answer.
        if (!SubmitChanges(QString()))
            treeNode = Variant();
    }
    if (AutoSubmit && Broker.isObject() &&
        Broker.call(QStringLiteral("getBroker")).call(QStringLiteral("GetError")).toString() ==
            ConnectionLost)
        ShowServerError(servercodes::ConnectionLost);
}

// Converts the cell's text by the column's rule and sends it as an update. False means the submit
// was refused; true also covers the cases where nothing was sent, such as a column without
// conversion rules, one that is not secured, or a text that yields no value.
bool TQelTreeList::SaveCellValue(TdxTreeListNode *node, TdxTreeListColumn *column, bool useOverrides)
{
    TQelSecuredColumnInfo info;
    const auto *rules = dynamic_cast<const IQelColumnValues *>(column);
    if (!node || !rules || !GetSecuredColumn(column, info))
        return true;
    const int index = column->Index();
    QString text = node->Strings(index);
    TQelCellValueContext context;
    context.Node = node;
    // The lookup is passed as a function, so the broker is asked for the row only if the column's
    // rule calls it.
    const std::optional<Variant> value = rules->CellToServer(context, text, [this, node] {
        QString uid;
        GetNodeUid(node, uid);
        return Broker.call(QStringLiteral("Find"), {uid});
    });
    // The rule may have rewritten the text, so the cell takes over that form before the update is
    // sent.
    if (text != node->Strings(index))
        node->SetStrings(index, text);
    if (!value || !dynamic_cast<TQelNodeData *>(node->Data()))
        return true;
    QString uid;
    GetNodeUid(node, uid);
    const bool ok = UpdateValue(uid, info.Key, *value, useOverrides, node, index);
    // Set after each update sent, so an accepted save undoes what a refused one set.
    SetNoFocusReturnOnClick(!ok);
    // The cell goes back to the broker's value; the user's text survives only in EndCellEdit's
    // copy, which the reopened editor receives.
    if (!ok)
        showServerValue(node, column, info.Key);
    return ok;
}

void TQelTreeList::reopenRefusedEdit(TdxTreeListNode *node, TdxTreeListColumn *column, const QString &typed)
{
    if (m_goingAway || !isVisible())
        return;
    // There is one slot for a refused edit. If two are refused before the event loop runs, the
    // first timer takes the second edit and the second timer finds an empty slot and returns.
    m_refusedEdit = {node, column, typed};
    // The refusal is found inside the post: the editor opens once the post and its event are done.
    QTimer::singleShot(0, this, [self = QPointer<TQelTreeList>(this)] {
        if (!self || self->m_goingAway)
            return;
        const TRefusedEdit refused = std::exchange(self->m_refusedEdit, {});
        // Forgotten when the node is freed meanwhile.
        self->m_reopeningNode = refused.Node;
        const auto done = qScopeGuard([&self] { self->m_reopeningNode = nullptr; });
        // True only while the node still exists and the focus is on the refused cell.
        // m_reopeningNode is tested first because posting, focusing or opening an editor below can
        // free the node.
        const auto onTheCell = [&] {
            return self->m_reopeningNode && refused.Column && self->FocusedNode() == refused.Node &&
                   self->FocusedColumn() == refused.Column->Index();
        };
        if (!refused.Node || !refused.Column || !self->isVisible())
            return;
        // An editor opened since on another cell is the user's too: it is posted, and kept when refused.
        if (self->Editing() && !onTheCell())
            self->PostEdit();
        if (self->Editing() && !onTheCell())
            return;
        if (!self->Editing()) {
            if (!self->m_reopeningNode || !refused.Column)
                return;
            {
                const auto restoreDefer = qScopeGuard(
                    [&self, defer = std::exchange(self->DeferFocus, false)] { self->DeferFocus = defer; });
                self->ChangeFocus(refused.Node, refused.Column->Index(), true, false);
            }
            // The focus change may not have taken effect or may have freed the node, so the cell
            // is checked again before the editor opens.
            if (!onTheCell() || !self->ShowEditor())
                return;
        }
        TdxInplaceEdit *editor = self->InplaceEditor();
        // The cell may show the server's value by now, so the typed text is put back into the
        // editor for the user to correct.
        editor->SetText(refused.Typed);
        editor->MoveCursorToEnd();
    });
}

// Puts the broker's value back into a cell after a refused update. If the uid is empty or Find
// returns no IQelServerRow, the cell is left as it is.
void TQelTreeList::showServerValue(TdxTreeListNode *node, TdxTreeListColumn *column, const QString &key)
{
    QString uid;
    GetNodeUid(node, uid);
    if (uid.isEmpty() || !Broker.isObject())
        return;
    try {
        const Variant row = Broker.call(QStringLiteral("Find"), {uid});
        if (const auto serverRow = row.as<IQelServerRow>())
            SetCellValue(node, serverRow->rowString(key), row, column);
    } catch (const std::exception &) {
        // The server cannot be read now: the cell keeps the refused text, the failure was shown.
    }
}

bool TQelTreeList::UpdateValue(const QString &uid, const QString &key, Variant value, bool useOverrides,
                               TdxTreeListNode *node, int columnIndex)
{
    // Either hook takes the place of the broker's Update, and both run when both are set, unlike
    // the insert and assign hooks. The submit below follows in each case.
    if (useOverrides && (OverrideUpdate || OverrideUpdateEx)) {
        if (OverrideUpdate)
            OverrideUpdate(this, uid, key, value);
        if (OverrideUpdateEx && node && columnIndex != -1)
            OverrideUpdateEx(this, uid, key, value, node, columnIndex);
    } else {
        Broker.call(QStringLiteral("Update"), {uid, key, value, Broker.get(QStringLiteral("brokerType"))});
    }
    const bool ok = SubmitChanges(QString());
    // Both events are raised after a refused submit too and carry the outcome; without AutoSubmit
    // that outcome is true although nothing was sent yet.
    if (OnAfterUpdate)
        OnAfterUpdate(ok);
    if (OnAfterUpdateEx)
        OnAfterUpdateEx(ok, uid, key, value);
    if (DrawCellUseQelStyle)
        View()->viewport()->update();
    return ok;
}

// Submits the broker's pending changes if AutoSubmit is set and otherwise reports success without
// sending. The uid is only handed on to OverrideSubmitError.
bool TQelTreeList::SubmitChanges(const QString &uid)
{
    bool success = true;
    if (AutoSubmit) {
        ConnectBroker();
        // The submit's own busy level; the caller's levels are the caller's to end.
        TBusyCursorScope busy;
        success = Broker.call(QStringLiteral("Submit"), {ByRef(Broker)}).toBool();
    }
    LastSubmitOk = success;
    if (success)
        return true;

    // The main form is enabled before it is raised and activated, since a disabled window takes no
    // input. The busy level has already ended with the block above.
    if (QWidget *mainForm = AppFormX.MainForm)
        TheWindowSystem().enableWindow(mainForm, true);
    // Code and detail are read before clearShadow and the error hook, both of which come after the
    // last use of this request's error state.
    const int code = Broker.call(QStringLiteral("getRequestError")).toInt();
    const QString detail = ServerErrorDetail(Broker);
    if (QWidget *mainForm = AppFormX.MainForm) {
        mainForm->raise();
        mainForm->activateWindow();
    }
    Broker.call(QStringLiteral("clearShadow"));
    bool handled = false;
    // A hook that sets handled only suppresses the message; the caller still gets false.
    if (OverrideSubmitError)
        OverrideSubmitError(this, uid, QString::number(code), handled);
    if (!handled)
        ShowServerError(code, detail);
    return false;
}
