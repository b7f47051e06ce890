/*
 * Lists the messages of one broker type in a grid and lets the user send them again or delete
 * them. LoadPivot copies the broker's rows into a memory data set, which is writable only during a
 * load or a delete, and the grid shows it through a data source. Send and delete take the UID of
 * the focused row, set flags through a new broker and submit them. A delete is followed by a full
 * reload that brings back the open groups and the focus by position. A sort rebuilds the nodes, so
 * hooks before and after it carry the focus across by record id.
 */
#include "app/pages/XMLMessagePivot.h"
#include "core/messages/QelServerCodes.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include "app/dmMains.h"
#include "broker/include/BrokerFailure.h"
#include "broker/include/CoQelBroker.h"
#include "core/QelBusyCursor.h"
#include "core/messages/QelServerMessages.h"
#include "platform/base/SysUtils.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/Translation.h"
#include "ui/buttons/QelToolbars.h"
#include "ui/dialogs/QVNDialogs.h"

namespace
{

constexpr int XmlMessagingBroker = 204;
constexpr int ConnectionLostMessage = servercodes::ConnectionLost;

QString dictionaryText(const char *text)
{
    return TranslateText(QString::fromLatin1(text));
}

// The data set's fields, their sizes and the broker row column each is read from (-1: the name rule).
struct TXmlField {
    const char *Name;
    int Size;
    // LoadPivot tests this number for 1 (the type) and 2 (the name), so a change to either has to
    // be made there too.
    int Column;
};
// A row added here gives the data set a field and makes LoadPivot read it, as the arrays there
// take their length from this table.
constexpr TXmlField XmlFields[] = {
    {"Name", 20, 2},          {"TollanAccountNo", 100, 3},
    {"State", 20, 4},         {"ProjectManager", 100, 5},
    {"ContactTelNo", 100, 6}, {"MessageDestination", 100, 7},
    {"ProjectName", 100, 10}, {"RecDateTime", 19, 11},
    {"Type", 20, 1},          {"UID", 20, 0},
};

// Each request makes its own broker. The type is put in here because the updates read it back from
// the broker as their last argument.
Variant xmlBroker()
{
    Variant broker = CoQelBroker::Create();
    broker.put(QStringLiteral("brokerType"), XmlMessagingBroker);
    return broker;
}

// A request that raised: its server message, or the lost connection's.
void showFailure(const EOleException &failure)
{
    // Code 0 and a failed connection are both shown as the lost connection; another code is shown
    // as it is.
    const int code = BrokerFailureCode(failure.message());
    ShowServerError(code == 0 || code == servercodes::ConnectionFailed ? ConnectionLostMessage : code);
}

// Shows the broker's error unless it is "0"; true when there was none.
bool reportBrokerError(const Variant &broker)
{
    // The broker also reports errors as a text without raising, so the callers need this check
    // besides their catch blocks.
    const QString error =
        broker.call(QStringLiteral("getBroker")).call(QStringLiteral("getError")).toString();
    if (error == QLatin1String("0"))
        return true;
    ShowServerError(error.toInt());
    return false;
}

} // namespace

// A plain Delete is used up here once a handler is set. With a modifier such as Shift, or without
// a handler, the key goes on to the base grid.
bool TXMLMessageGrid::KeyPress(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    if (key == Qt::Key_Delete && modifiers == Qt::NoModifier && OnDeleteKey) {
        OnDeleteKey();
        return true;
    }
    return TdxDBGrid::KeyPress(key, modifiers, text);
}

// The first hook runs while the old nodes still exist, the second after the base class has sorted.
// The page saves its focus in the one and restores it in the other.
void TXMLMessageGrid::DoSortColumn(int column, bool descending)
{
    if (OnColumnSorting)
        OnColumnSorting();
    TdxDBGrid::DoSortColumn(column, descending);
    if (OnColumnSorted)
        OnColumnSorted(column);
}

// Builds the page in the order its parts depend on each other: the fields are added before the
// data set opens, and the columns exist before the grid gets its data source. Toolbar buttons and
// menu items call the same methods.
TXMLMessagePivot::TXMLMessagePivot(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("XMLMessagePivot"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolbarXMLMessagerHandler = new TQelALGRToolbar(this);
    toolbarXMLMessagerHandler->setObjectName(QStringLiteral("toolbarXMLMessagerHandler"));
    toolbarXMLMessagerHandler->SetAlignTButtonRight(false);
    cmdSend = toolbarXMLMessagerHandler->AddButton(dictionaryText("Send"));
    cmdSend->setObjectName(QStringLiteral("cmdSend"));
    cmdDelete = toolbarXMLMessagerHandler->AddButton(dictionaryText("Delete"));
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    btnRefresh = toolbarXMLMessagerHandler->AddButton();
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setToolTip(dictionaryText("Refresh"));
    layout->addWidget(toolbarXMLMessagerHandler);

    menuXMLMesssageHandler = new QMenu(this);
    menuXMLMesssageHandler->setObjectName(QStringLiteral("menuXMLMesssageHandler"));
    mnSend = menuXMLMesssageHandler->addAction(dictionaryText("Send"));
    mnSend->setObjectName(QStringLiteral("mnSend"));
    mnDelete = menuXMLMesssageHandler->addAction(dictionaryText("Delete"));
    mnDelete->setObjectName(QStringLiteral("mnDelete"));
    // The page is built without dmMain too; it then has no icons.
    if (dmMain) {
        btnRefresh->setIcon(dmMain->GlobalImageList->Icon(10));
        mnSend->setIcon(dmMain->GlobalImageList->Icon(1));
        mnDelete->setIcon(dmMain->GlobalImageList->Icon(15));
    }
    connect(cmdSend, &QToolButton::clicked, this, [this] { mnSendClick(); });
    connect(mnSend, &QAction::triggered, this, [this] { mnSendClick(); });
    connect(cmdDelete, &QToolButton::clicked, this, [this] { cmdDeleteClick(); });
    connect(mnDelete, &QAction::triggered, this, [this] { cmdDeleteClick(); });
    connect(btnRefresh, &QToolButton::clicked, this, [this] { btnRefreshClick(); });

    XMLMemData = std::make_unique<TMemoryDataSet>();
    for (const TXmlField &f : XmlFields)
        XMLMemData->AddField(QString::fromLatin1(f.Name), ftString, f.Size);
    XMLMemData->Open();
    // LoadPivot and gridDeleteKey lift this for their own change and set it again afterwards.
    XMLMemData->ReadOnly = true;
    XMLDataSource = std::make_unique<TDataSource>();
    XMLDataSource->SetDataSet(XMLMemData.get());

    XMLMessagePivot = new TXMLMessageGrid(this);
    XMLMessagePivot->setObjectName(QStringLiteral("XMLMessagePivotGrid"));
    TXMLMessageGrid *grid = XMLMessagePivot;
    grid->KeyField = QStringLiteral("Name");
    grid->SetShowGroupPanel(true);
    grid->ShowGrid = false;
    grid->DefaultRowHeight = 18;
    grid->ShowNewItemRow = false;
    // A header click sorts by its column.
    grid->SetOptions(aoColumnSizing | aoColumnMoving | aoRowSelect | aoTabThrough | aoAutoSort);
    // The whole global list is copied in its order, so an index from MessageTypeIcon fits
    // grid->Images directly.
    if (dmMain)
        for (int i = 0; i < dmMain->GlobalImageList->Count(); ++i)
            grid->Images << dmMain->GlobalImageList->Icon(i);
    layout->addWidget(grid, 1);

    // A null caption gives an empty header, and a width of 0 leaves the column at the width it was
    // created with.
    const auto column = [grid](const char *name, const char *caption, const char *field, int width) {
        auto *c = static_cast<TdxDBGridColumn *>(grid->CreateColumn());
        c->SetName(QString::fromLatin1(name));
        c->Caption = caption ? dictionaryText(caption) : QString();
        c->FieldName = QString::fromLatin1(field);
        c->ReadOnly = true;
        if (width > 0)
            c->SetWidth(width);
        return c;
    };
    colName = column("colName", nullptr, "Name", 150);
    colMessageDestination = column("colMessageDestination", "Message Destination", "MessageDestination", 150);
    colTollanAccountNo = column("colTollanAccountNo", "Tollan Account No.", "TollanAccountNo", 150);
    colProjectName = column("colProjectName", "Project Name", "ProjectName", 150);
    // At least wide enough for a whole "yyyy-mm-dd hh:nn:ss" and the cell's margins in the grid's font.
    colRecDateTime = column(
        "colRecDateTime", "Date", "RecDateTime",
        std::max(125,
                 QFontMetrics(grid->font()).horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 8));
    colState = column("colState", nullptr, "State", 32);
    colState->Alignment = Qt::AlignCenter;
    colProjectManager = column("colProjectManager", "Project Manager", "ProjectManager", 150);
    colContactTelNo = column("colContactTelNo", "Contact Tel. No.", "ContactTelNo", 150);
    // This column and colIcon can stay hidden, since FocusedUid and drawName read their fields
    // from the data set and not from a column.
    colUID = column("colUID", nullptr, "UID", 0);
    colUID->SetVisible(false);
    colIcon = column("colIcon", nullptr, "Type", 100);
    colIcon->SetVisible(false);
    grid->SetDataSource(XMLDataSource.get());

    colName->OnCustomDrawCell = [this](TdxTreeListColumn *, QPainter &painter, const QRect &rect,
                                       TdxTreeListNode *node, bool, bool, QString &text, QColor &colour,
                                       QFont &font, QColor &, Qt::Alignment &, bool &done) {
        font.setBold(false);
        drawName(painter, rect, node, text, colour, done);
    };
    grid->OnDeleteKey = [this] { gridDeleteKey(); };
    grid->OnColumnSorting = [this] {
        // The rows are built anew by the sort: the focused row is remembered by a record it holds.
        TdxTreeListNode *focused = XMLMessagePivot->FocusedNode();
        // Cleared first, so that a sort with nothing focused does not pick up the id of an earlier
        // one.
        SortFocusRecId = 0;
        SortFocusLevel = focused ? focused->Level() : 0;
        // A focused node without a record index is a group row.
        SortFocusIsGroup = focused && XMLMessagePivot->RecordIndexOf(focused) < 0;
        // Goes down by the first child until a node carries a record id. From a group at level 0
        // with subgroups at level 1 that is the first data row at level 2; a focused data row ends
        // the walk at once.
        for (TdxTreeListNode *n = focused; n; n = n->Count() > 0 ? n->Items(0) : nullptr)
            if (auto *data = dynamic_cast<TdxDBGridNodeData *>(n->Data()); data && data->RecId > 0) {
                SortFocusRecId = data->RecId;
                break;
            }
    };
    grid->OnColumnSorted = [this](int column) { restoreSortFocus(column); };
    // A column taken to or from the group panel leaves the grid at its first row.
    grid->OnEndDragGroupColumn = [](TCustomdxDBGrid *sender) { sender->SetTopIndex(0); };
    // The data set's own delete (the grid's delete key): the message goes on the server first.
    XMLMemData->BeforeDelete = [this](TMemoryDataSet *) {
        TBusyCursorScope busy;
        // No reload here: the data set is in the middle of its own delete and must not be refilled
        // under it. gridDeleteKey queues the reload instead.
        DeleteMessage(false);
    };
    grid->View()->viewport()->installEventFilter(this);
    grid->View()->installEventFilter(this); // the menu key asks the focused view
}

// Members are destroyed before QWidget deletes its children, so without the explicit delete the
// grid would outlive XMLDataSource and XMLMemData.
TXMLMessagePivot::~TXMLMessagePivot()
{
    // The grid goes before the data source it observes.
    delete XMLMessagePivot;
    XMLMessagePivot = nullptr;
}

QString TXMLMessagePivot::MessageTypeCaption(int type)
{
    static const char *const captions[] = {"Resource", "Organization", "Activity Code", "Currency",
                                           "Project",  "Work Item",    "Financial"};
    // Types count from 1, the array from 0: type 1 gives "Resource", 7 gives "Financial", and 0 or
    // 8 gives a null text.
    if (type < 1 || type > 7)
        return {};
    return dictionaryText(captions[type - 1]);
}

int TXMLMessagePivot::MessageTypeIcon(const QString &type)
{
    // The key is the type's exact text: "2" gives 7, while an empty text or "02" gives -1. The
    // table is built on the first call and kept.
    static const QHash<QString, int> icons = {{"4", 0},  {"2", 7},  {"5", 8}, {"1", 11},
                                              {"3", 12}, {"6", 13}, {"7", 14}};
    return icons.value(type, -1);
}

// Fetches the rows, refills the data set from them, then closes the groups and focuses the first
// row. When the request fails or brings no row set the result is false, and the grid has already
// been cleared by then.
bool TXMLMessagePivot::LoadPivot()
{
    XMLMessagePivot->ClearNodes();
    Variant rows;
    try {
        Variant broker = xmlBroker();
        rows = broker.call(QStringLiteral("getBroker")).call(QStringLiteral("selectNoCache"), {Variant(), 0});
    } catch (const EOleException &e) {
        showFailure(e);
        return false;
    }
    if (rows.isEmptyOrNull())
        return false;
    // One pass over the rows read, values set as values: no text of a server value is parsed again.
    TMemoryDataSet &data = *XMLMemData;
    // Keeps the grid from following each Append and Post; the guard below enables it again once
    // the filling is over.
    data.DisableControls();
    data.ReadOnly = false;
    {
        // A load that stops part-way drops the row it was filling; the set ends read-only either way.
        bool filled = false;
        // Runs however the block is left, an exception included. The order counts: a half-filled
        // row is cancelled while the set is still writable, then writing is closed, and only then
        // does the grid get to see the result.
        const auto restore = qScopeGuard([&data, &filled] {
            if (!filled && data.State() != dsBrowse)
                data.Cancel();
            data.ReadOnly = true;
            data.EnableControls();
        });
        data.EmptyTable();
        // The fields are looked up by name once, so the row loop can set them by index.
        TField *fields[std::size(XmlFields)];
        for (size_t f = 0; f < std::size(XmlFields); ++f)
            fields[f] = data.FieldByName(QString::fromLatin1(XmlFields[f].Name));
        const QString getString = QStringLiteral("getString");
        const QString next = QStringLiteral("next");
        QString captions[8]; // by message type, 0 for a type without caption; translated once a load
        while (rows.call(next).toBool()) {
            data.Append();
            QString values[std::size(XmlFields)];
            QString type;
            // The whole row is read before a field is set, because the name rule below needs the
            // type, which comes after Name in XmlFields.
            for (size_t f = 0; f < std::size(XmlFields); ++f) {
                values[f] = rows.call(getString, {XmlFields[f].Column}).toString();
                if (XmlFields[f].Column == 1)
                    type = values[f];
            }
            for (size_t f = 0; f < std::size(XmlFields); ++f) {
                // A message without a name gets the caption of its type: type "5" gives "Project",
                // translated. A type that is not a number, or lies outside 1 to 7, uses slot 0 and
                // the name stays empty.
                if (XmlFields[f].Column == 2 && values[f].isEmpty()) {
                    const int t = type.toInt();
                    const int slot = t >= 1 && t <= 7 ? t : 0;
                    // Null marks a slot not translated yet. Slot 0 stays null, as
                    // MessageTypeCaption has no text for it.
                    if (captions[slot].isNull())
                        captions[slot] = MessageTypeCaption(t);
                    values[f] = captions[slot];
                }
                fields[f]->SetAsString(values[f]);
            }
            data.Post();
        }
        filled = true;
    }
    // The nodes have to be up to date here, as the code below walks them.
    XMLMessagePivot->ApplyPendingRefresh();

    TXMLMessageGrid *grid = XMLMessagePivot;
    // A load closes the groups; reloadAfterDelete opens the former ones again afterwards.
    for (int i = 0; i < grid->Count(); ++i)
        grid->Items(i)->Collapse(true);
    grid->ClearSelection();
    grid->SetTopIndex(0);
    // An empty list has no top node; it still counts as loaded.
    if (TdxTreeListNode *first = grid->TopNode()) {
        grid->SetFocusedNode(first);
        grid->SelectNode(first, true);
    }
    return true;
}

void TXMLMessagePivot::btnRefreshClick()
{
    TBusyCursorScope busy;
    LoadPivot();
}

QString TXMLMessagePivot::FocusedUid() const
{
    // Group rows have a negative index, which is how the callers come to get an empty UID for
    // them.
    const int record = XMLMessagePivot->RecordIndexOf(XMLMessagePivot->FocusedNode());
    if (record < 0)
        return {};
    return XMLMemData->RecordText(record, XMLMemData->FieldByName(QStringLiteral("UID"))->Index());
}

// Makes two updates for the same UID, MSG_ID and then FLAG "M", and hands them over with one
// Submit. The list is not read again, so the row keeps the values of the last load.
void TXMLMessagePivot::mnSendClick()
{
    const QString focused = FocusedUid();
    if (focused.isEmpty())
        return;
    try {
        Variant broker = xmlBroker();
        // ByRef needs variables of its own, so the UID is copied into two variants and focused
        // stays as it was.
        Variant uid(focused), msgId(focused);
        broker.call(QStringLiteral("update"), {ByRef(uid), QStringLiteral("MSG_ID"), ByRef(msgId),
                                               broker.get(QStringLiteral("brokerType"))});
        broker.call(QStringLiteral("update"), {ByRef(uid), QStringLiteral("FLAG"), QStringLiteral("M"),
                                               broker.get(QStringLiteral("brokerType"))});
        broker.call(QStringLiteral("Submit"));
        reportBrokerError(broker);
    } catch (const EOleException &e) {
        showFailure(e);
    }
}

void TXMLMessagePivot::cmdDeleteClick()
{
    // Tested before the question, so a group row brings up no prompt.
    if (FocusedUid().isEmpty())
        return;
    if (QVNDialogs::MessageDlg(dictionaryText("Delete record?"), QVNDialogs::mtConfirmation,
                               {QVNDialogs::mbYes, QVNDialogs::mbNo}, 0) != QVNDialogs::mrYes)
        return;
    // Starts only after the answer, so the question does not appear under a busy cursor.
    TBusyCursorScope busy;
    DeleteMessage();
}

// Sets DELETE_FLAG for the message on the server and does not take the row out of the data set
// itself; that is left to the reload or, when called from BeforeDelete, to the running delete. The
// reload also follows a failed request, so the list shows what the server holds.
void TXMLMessagePivot::DeleteMessage(bool reload)
{
    const QString focused = FocusedUid();
    if (!focused.isEmpty()) {
        try {
            Variant broker = xmlBroker();
            Variant uid(focused);
            broker.call(QStringLiteral("update"),
                        {ByRef(uid), QStringLiteral("DELETE_FLAG"), QStringLiteral("X"),
                         broker.get(QStringLiteral("brokerType"))});
            broker.call(QStringLiteral("Submit"), {ByRef(broker)});
            reportBrokerError(broker);
        } catch (const EOleException &e) {
            showFailure(e);
        }
    }
    // Both arguments are taken before the call, while the old nodes still exist; LoadPivot begins
    // by clearing them.
    if (reload)
        reloadAfterDelete(XMLMessagePivot->ExpandedGroupPaths(), XMLMessagePivot->FocusedAbsoluteIndex());
}

void TXMLMessagePivot::reloadAfterDelete(const QSet<QString> &expanded, int focused)
{
    TXMLMessageGrid *grid = XMLMessagePivot;
    // A negative place means no row had the focus, so the first row chosen by LoadPivot stands.
    if (!LoadPivot() || focused < 0)
        return;
    // The place was taken with these groups open, so they are opened before the rows are counted.
    grid->RestoreGroupExpansion(expanded);
    TdxTreeListNode *place = grid->TopNode();
    // Goes down by the old index and stops early at the end. With rows 0 to 4 and row 4 deleted,
    // the walk ends on row 3, the new last one; after deleting row 2 it ends on the row that moved
    // up to 2.
    for (int i = 0; place && i < focused && place->GetNext(); ++i)
        place = place->GetNext();
    if (!place)
        return;
    grid->ClearSelection();
    grid->SetFocusedNode(place);
    grid->SelectNode(place, true);
}

// Deletes through the data set, whose BeforeDelete flags the message on the server before the
// local row goes. The focus must stay put until then: DeleteMessage takes the UID from the focused
// row, while Delete removes the data set's current record.
void TXMLMessagePivot::gridDeleteKey()
{
    TdxTreeListNode *focused = XMLMessagePivot->FocusedNode();
    const int record = XMLMessagePivot->RecordIndexOf(focused);
    if (record < 0)
        return;
    if (QVNDialogs::MessageDlg(dictionaryText("Delete record?"), QVNDialogs::mtConfirmation,
                               {QVNDialogs::mbYes, QVNDialogs::mbNo}, 0) != QVNDialogs::mrYes)
        return;
    // Taken now, because the delete changes the rows before the queued reload runs.
    const QSet<QString> expanded = XMLMessagePivot->ExpandedGroupPaths();
    const int place = XMLMessagePivot->FocusedAbsoluteIndex();
    TMemoryDataSet &data = *XMLMemData;
    // Makes the focused row the current record, the one Delete removes.
    data.MoveTo(record);
    data.ReadOnly = false;
    data.Delete();
    data.ReadOnly = true;
    // The list is read again once the delete has finished.
    QTimer::singleShot(0, this, [this, expanded, place] { reloadAfterDelete(expanded, place); });
}

// Puts the focus back after a sort by finding the remembered record among the new nodes. Without
// groups, after a sort by the first group column, or when the record is not found, the focus goes
// to the top row.
void TXMLMessagePivot::restoreSortFocus(int column)
{
    TXMLMessageGrid *grid = XMLMessagePivot;
    if (grid->Count() == 0)
        return;
    grid->ClearSelection();
    const std::vector<int> groups = grid->GroupColumns();
    TdxTreeListNode *remembered = SortFocusRecId > 0 ? grid->NodeOfRecId(SortFocusRecId) : nullptr;
    // Used up here, so the id serves one sort only.
    SortFocusRecId = 0;
    if (groups.empty() || groups.front() == column || !remembered) {
        grid->SetTopIndex(0);
        grid->SetFocusedNode(grid->TopNode());
        grid->SelectNode(grid->TopNode(), true);
        return;
    }
    // A group row keeps the focus; a data row hands it to its group row.
    const int level = SortFocusIsGroup ? SortFocusLevel : SortFocusLevel - 1;
    // Climbs from the remembered data row to the wanted level. With two group columns data rows
    // are at level 2: a focused data row asks for level 1, one parent up, and a focused group at
    // level 0 is two parents up.
    TdxTreeListNode *target = remembered;
    while (target && target->Level() > level)
        target = target->Parent();
    // A data row at level 0 has no group above it; the wanted level is then -1 and no focus is
    // set.
    if (!target || level < 0)
        return;
    grid->SetFocusedNode(target);
    grid->SelectNode(target, true);
}

// Paints the background, the type's icon and the text of a Name cell itself, and sets done to tell
// the grid that the cell is drawn.
void TXMLMessagePivot::drawName(QPainter &painter, const QRect &rect, TdxTreeListNode *node, QString &text,
                                QColor &colour, bool &done)
{
    TXMLMessageGrid *grid = XMLMessagePivot;
    TdxTreeListNode *row = node;
    // A group row takes the type of its first data row.
    while (row && grid->RecordIndexOf(row) < 0)
        row = row->Count() > 0 ? row->Items(0) : nullptr;
    // The walk left the node, so the node is a group row; this holds too when the group has no
    // data row and row ended as null.
    const bool group = row != node;
    int icon = -1;
    if (row)
        icon = MessageTypeIcon(XMLMemData->RecordText(
            grid->RecordIndexOf(row), XMLMemData->FieldByName(QStringLiteral("Type"))->Index()));
    // A group whose type has no icon falls back to image 0, while such a data row goes without a
    // picture.
    if (group && icon < 0)
        icon = 0;
    // The list is empty when the page was built without dmMain, so the index is checked; a null
    // picture leaves the text at the cell's left edge.
    const QIcon picture = icon >= 0 && icon < grid->Images.size() ? grid->Images[icon] : QIcon();
    painter.fillRect(rect, colour);
    int left = rect.left();
    if (!picture.isNull()) {
        const QPixmap pixmap = picture.pixmap(QSize(24, 18));
        painter.drawPixmap(rect.left(), rect.top() + 1, pixmap);
        // Leaves 3 pixels after the picture: with the cell starting at 10 and a picture 24 wide,
        // the text starts at 37.
        left += pixmap.width() + 3;
    }
    painter.drawText(QRect(left, rect.top(), rect.right() - left, rect.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text);
    done = true;
}

// Handles menu requests from the keyboard on the view and from the mouse on its viewport. Both are
// used up even where no menu opens, so the request goes no further; other events pass to QWidget.
bool TXMLMessagePivot::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu && XMLMessagePivot && watched == XMLMessagePivot->View() &&
        static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        // From the keyboard: the focused message's menu at its cell.
        TdxTreeListNode *node = XMLMessagePivot->FocusedNode();
        if (node && XMLMessagePivot->RecordIndexOf(node) >= 0)
            XMLMessagePivot->PopupByKeys(menuXMLMesssageHandler);
        return true;
    }
    if (event->type() == QEvent::ContextMenu && XMLMessagePivot &&
        watched == XMLMessagePivot->View()->viewport()) {
        auto *e = static_cast<QContextMenuEvent *>(event);
        // The event's position is relative to the viewport, but the hit test is made on the grid,
        // so the point is mapped through the screen.
        const QPoint at =
            XMLMessagePivot->mapFromGlobal(XMLMessagePivot->View()->viewport()->mapToGlobal(e->pos()));
        const TdxTreeListHitInfo hit = XMLMessagePivot->GetHitInfo(at);
        // Group rows have no menu.
        if (hit.node && XMLMessagePivot->RecordIndexOf(hit.node) >= 0) {
            // Send and Delete act on the focused row, so the row under the pointer has to get the
            // focus before the menu opens.
            XMLMessagePivot->SetFocusedNode(hit.node);
            menuXMLMesssageHandler->popup(e->globalPos());
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
