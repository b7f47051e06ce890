/*
 * Runs the address book page: a tool bar to add, remove and refresh repositories above an editable
 * grid. The constructor hangs the page's methods on the grid, so adding goes from the button
 * through the grid's insertion back into the creation handler, which shows the dialog and stores
 * the element. An edited cell passes three handlers in turn: before editing the old path is kept,
 * the update sends the value and marks a changed FLAG, and the edited handler acts on both.
 * Descriptions edited in the note dialog are stored through a broker of their own.
 */
#include "app/pages/NameAndAddressBook.h"
#include "broker/include/ColumnNames.h"
#include "core/messages/QelServerCodes.h"
#include "treelist/QelGrid.h"

#include <QTimer>
#include <QVBoxLayout>

#include "app/GlobalFunctions.h"
#include "app/dmMains.h"
#include "app/pages/NabGrid.h"
#include "app/pages/NewRepositoryFrm.h"
#include "app/pages/TimeSheetNoteEditForm.h"
#include "broker/include/BrokerFailure.h"
#include "broker/include/CoQelBroker.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsPick.h"
#include "core/QelApplicationForm.h"
#include "core/checkin/QelCheckInControllerUnit.h"
#include "core/messages/QelServerMessages.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/Translation.h"
#include "ui/buttons/QelToolbars.h"
#include "ui/controls/QelEdits.h"
#include "ui/controls/QelSmallControls.h"

namespace
{

constexpr int WebServerPathRequired = servercodes::WebServerPathRequired;
constexpr int ConnectionLostMessage = servercodes::ConnectionLost;

// Redraws the main form at once, without waiting for the event loop, after a dialog has closed
// over it. Does nothing while there is no main form.
void repaintMain()
{
    if (AppFormX.MainForm)
        AppFormX.MainForm->repaint();
}

} // namespace

TNameAndAddressBook::TNameAndAddressBook(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("NameAndAddressBook"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolbarAdd = new TQelALGRToolbar(this);
    toolbarAdd->setObjectName(QStringLiteral("toolbarAdd"));
    toolbarAdd->SetAlignTButtonRight(false);
    toolbarAdd->SetColor(QColor(0xF5, 0xF5, 0xF5));
    cmdAdd = toolbarAdd->AddButton(TranslateText(QStringLiteral("Add")));
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdRemove = toolbarAdd->AddButton(TranslateText(QStringLiteral("Remove")));
    cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    spacer = new TQelLabel(toolbarAdd);
    spacer->setObjectName(QStringLiteral("spacer"));
    toolbarAdd->AddControl(spacer);
    btnRefresh = toolbarAdd->AddButton();
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setToolTip(TranslateText(QStringLiteral("Refresh")));
    if (dmMain)
        btnRefresh->setIcon(dmMain->GlobalImageList->Icon(10));
    layout->addWidget(toolbarAdd);
    connect(cmdAdd, &QToolButton::clicked, this, [this] { btnAddClick(); });
    connect(cmdRemove, &QToolButton::clicked, this, [this] { cmdRemoveClick(); });
    connect(btnRefresh, &QToolButton::clicked, this, [this] { btnRefreshClick(); });

    NabGrid = new TNabGrid(this);
    layout->addWidget(NabGrid, 1);
    TQelGrid *grid = NabGrid->NabGrid;
    grid->OverrideCreationEx = [this](QObject *, QString &, int, bool &created, TdxTreeListNode *) {
        NabGridNabGridOverrideCreationEx(created);
    };
    // The new row takes the focus, in the list, once the creation is done.
    grid->OverrideAftercreation = [this](QObject *, const QString &uid, int) {
        btnRefreshClick();
        // The row is looked up by uid after the refresh, from the event loop, when the insertion
        // has returned. The uid is captured by value because the parameter is gone by then, and
        // with this as context the call is dropped if the page is deleted first.
        QTimer::singleShot(0, this, [this, uid] {
            TQelGrid *grid = NabGrid->NabGrid;
            // An editor opened in the meantime keeps the focus.
            if (grid->Editing())
                return;
            if (focusRow(uid, -1) && isVisible())
                grid->View()->setFocus();
        });
    };
    grid->OverrideUpdate = [this](QObject *, const QString &uid, const QString &key, const Variant &value) {
        NabGridNabGridOverrideUpdate(uid, key, value);
    };
    grid->OverrideCellEditing = [this](QObject *, TdxTreeListNode *node, const QString &, int,
                                       const QString &key, int, bool &,
                                       bool &) { NabGridNabGridOverrideCellEditing(node, key); };
    grid->OnEdited = [this](TCustomdxTreeList *, TdxTreeListNode *node) { NabGridNabGridEdited(node); };
    NabGrid->colDescription->OnButtonClick = [this](TdxTreeListColumn *) {
        NabGridcolDescriptionEditButtonClick();
    };
}

// Adds a repository. The insertion calls back into NabGridNabGridOverrideCreationEx, so the whole
// dialog runs inside InsertNewNode. The focused row and column are noted before it, because the
// new row takes the focus; the row is noted by its uid, not by its node.
void TNameAndAddressBook::btnAddClick()
{
    TQelGrid *grid = NabGrid->NabGrid;
    grid->PostEdit();
    if (dmMain && dmMain->Nab)
        dmMain->Nab->BeginBatch();
    const QString focusedUid = grid->FocusedNodeData() ? grid->FocusedNodeData()->Uid : QString();
    const int focusedColumn = grid->FocusedColumn();
    // Cleared before the insertion, because the creation handler leaves it alone when it gives up
    // early, without a focused row or a controller.
    m_added = false;
    grid->InsertNewNode(nullptr, Variant(QString()), Variant(int(pmeQUEUE)), false, nullptr);
    if (!m_added)
        focusRow(focusedUid, focusedColumn); // cancelled: the focus stays on the row that had it
}

// Shows the new-repository dialog for the row just inserted, which is the focused one, and answers
// through created whether the creation goes on. Without that row's data or the module's controller
// it refuses at once.
void TNameAndAddressBook::NabGridNabGridOverrideCreationEx(bool &created)
{
    TQelGrid *grid = NabGrid->NabGrid;
    TQelNodeData *data = grid->FocusedNodeData();
    TQelCheckInController *nab = dmMain ? dmMain->Nab : nullptr;
    if (!data || !nab) {
        created = false;
        return;
    }
    TNewRepositoryFrm dialog(this);
    dialog.Controller = nab;
    nab->Open(&dialog, data->Uid, true, true, true, data, false, false);
    // The start values are queued after Open has bound the controller to the new element and
    // before the dialog runs.
    nab->BeginBatch();
    nab->UpdateField(QString(columnnames::ElementName), QStringLiteral("QELR"));
    nab->UpdateField(QStringLiteral("PORT"), QStringLiteral("8080"));
    nab->UpdateField(QStringLiteral("FLAG"), QStringLiteral("0"));
    created = ExecuteModal(&dialog) == QVNDialogs::mrOk;
    m_added = created;
    // The new element and its values are stored here, while the dialog still holds what was typed: a
    // refusal shows the store's message, queues the element and the values anew and shows the dialog
    // again. The grid's own submit then finds nothing left to send.
    const QString uid = data->Uid;
    const QString name = data->Name;
    // Each round submits once. Say the first submit is refused: the element is inserted anew, the
    // values the dialog sent are queued again and the dialog returns. OK leads to a second submit;
    // any other result makes created false, and the loop ends without submitting, since created is
    // tested first.
    while (created && !grid->SubmitChanges(uid)) {
        Variant treeNode;
        grid->InsertElement(uid, grid->GlobalID(), name, pmeQUEUE, nullptr, treeNode);
        nab->BeginBatch();
        for (const TQelBrokerUpdate &update : dialog.SentUpdates())
            nab->UpdateField(update.Column, update.Value);
        created = ExecuteModal(&dialog) == QVNDialogs::mrOk;
    }
    // A dialog closed in any other way leaves no queued value behind.
    if (nab->Batching())
        nab->EndBatch(false);
    repaintMain();
}

void TNameAndAddressBook::cmdRemoveClick()
{
    TQelGrid *grid = NabGrid->NabGrid;
    if (grid->FocusedNode())
        grid->DeleteSelectedNode();
}

void TNameAndAddressBook::btnRefreshClick()
{
    NabGrid->NabGrid->Refresh(nullptr);
}

// Sends one changed cell to the grid's broker under the broker's own type and notes whether the
// field was FLAG, which NabGridNabGridEdited reads later. Without a broker nothing is sent, but
// the note is still made.
void TNameAndAddressBook::NabGridNabGridOverrideUpdate(const QString &uid, const QString &key,
                                                       const Variant &value)
{
    Variant broker;
    NabGrid->NabGrid->GetBroker(broker);
    if (broker.isObject()) {
        // Copies, because ByRef needs variants it can refer to and the parameters are constant.
        Variant u(uid), k(key), v(value);
        broker.call(QStringLiteral("update"),
                    {ByRef(u), ByRef(k), ByRef(v), broker.get(QStringLiteral("brokerType"))});
    }
    FlagUpdated = key == QLatin1String("FLAG");
}

// Keeps the path as it was before the edit, so that NabGridNabGridEdited can put it back if the
// user empties it. The two flags of the grid's handler are not passed on, so this never forbids an
// edit.
void TNameAndAddressBook::NabGridNabGridOverrideCellEditing(TdxTreeListNode *node, const QString &key)
{
    if (key == QLatin1String("WEB_SERVER_PATH"))
        OldWebServerPath = node->Strings(NabGrid->colWebserverPath->Index());
}

void TNameAndAddressBook::NabGridNabGridEdited(TdxTreeListNode *node)
{
    TQelGrid *grid = NabGrid->NabGrid;
    const int pathColumn = NabGrid->colWebserverPath->Index();
    if (node->Strings(pathColumn).isEmpty()) {
        ShowServerError(WebServerPathRequired);
        node->SetStrings(pathColumn, OldWebServerPath);
        // The emptied path already reached the store: the old one is written back.
        if (TQelNodeData *data = GetNodeData(node); data && !OldWebServerPath.isEmpty())
            grid->UpdateValue(data->Uid, QStringLiteral("WEB_SERVER_PATH"), Variant(OldWebServerPath), true,
                              node, pathColumn);
    }
    // A changed FLAG reloads the whole grid. The mark is cleared before the reload, and the row is
    // remembered by its uid because its node may not outlive the Refresh.
    if (FlagUpdated) {
        FlagUpdated = false;
        const TQelNodeData *data = GetNodeData(node);
        const QString uid = data ? data->Uid : QString();
        const int column = grid->FocusedColumn();
        grid->Refresh(nullptr);
        focusRow(uid, column);
    }
}

// Focuses the row with this uid and tells whether there was one. A negative column means the
// column focused now. An empty uid matches nothing, so the focus stays where it is and the result
// is false.
bool TNameAndAddressBook::focusRow(const QString &uid, int column)
{
    TQelGrid *grid = NabGrid->NabGrid;
    if (column < 0)
        column = grid->FocusedColumn();
    for (TdxTreeListNode *row = grid->TopNode(); row && !uid.isEmpty(); row = row->GetNext())
        if (const TQelNodeData *data = GetNodeData(row); data && data->Uid == uid) {
            grid->ChangeFocus(row, column, true, false);
            return true;
        }
    return false;
}

// Edits the focused row's description in the note dialog and stores it at once. The new text goes
// into the cell first and is taken back if the store refuses it.
void TNameAndAddressBook::NabGridcolDescriptionEditButtonClick()
{
    TQelGrid *grid = NabGrid->NabGrid;
    TTimeSheetNoteEditForm note;
    // Comes before the cell is read, so that old holds a text still being typed in the cell.
    grid->PostEdit();
    TdxTreeListNode *node = grid->FocusedNode();
    TQelNodeData *data = GetNodeData(node);
    if (!data)
        return;
    const int column = NabGrid->colDescription->Index();
    const QString old = node->Strings(column);
    note.memo->SetText(old);
    note.memo->SetMaxLength(NabGrid->colDescription->MaxChar);
    ShowTextLimitInHint(note.memo, note.memo->MaxLength());
    if (ExecuteModal(&note) != QVNDialogs::mrOk)
        return;
    repaintMain();
    grid->PostEdit();
    const QString text = note.memo->Text();
    node->SetStrings(column, text);
    Variant gridBroker;
    grid->GetBroker(gridBroker);
    const int kind = gridBroker.isObject() ? gridBroker.get(QStringLiteral("brokerType")).toInt()
                                           : int(pebFINSYS_REPOSITORIES);
    // A broker of its own, so that the submit below carries this one change and not what the
    // grid's broker may have waiting. It takes the grid broker's type, or the repositories kind
    // when the grid has none.
    Variant broker = CoQelBroker::Create();
    broker.put(QStringLiteral("brokerType"), kind);
    Variant uid(data->Uid);
    bool stored = false;
    QString error, detail;
    // Failure comes in two ways: submit answers false, and the broker is asked for code and
    // detail, or a call throws, and both are taken from the exception's message. Either way stored
    // stays false.
    try {
        broker.call(QStringLiteral("update"), {ByRef(uid), QStringLiteral("DESCRIPTION"), text, kind});
        stored = broker.call(QStringLiteral("submit"), {ByRef(broker)}).toBool();
        if (!stored) {
            error = broker.call(QStringLiteral("getBroker")).call(QStringLiteral("getError")).toString();
            detail = ServerErrorDetail(broker);
        }
    } catch (const EOleException &e) {
        const int code = BrokerFailureCode(e.message());
        // A message without a code of its own gives 0 and counts as a failed connection.
        error = QString::number(code ? code : servercodes::ConnectionFailed);
        detail = BrokerFailureDetail(e.message());
    }
    if (!stored) {
        // The cell shows what the store holds.
        broker.call(QStringLiteral("ClearShadow"));
        node->SetStrings(column, old);
        // A failed connection or an empty error shows the connection-lost message; another code is
        // shown as itself, so an error of "57" calls for message 57.
        ShowServerError(error == QString::number(servercodes::ConnectionFailed) || error.isEmpty()
                            ? ConnectionLostMessage
                            : error.toInt(),
                        detail);
    }
    grid->View()->viewport()->update();
}
