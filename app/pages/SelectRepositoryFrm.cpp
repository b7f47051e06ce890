/*
 * Lets the user move repositories from an upper list of those on offer to a lower list of those
 * chosen. SetupSelection fills both lists and reads SingleSelection, which therefore has to be set
 * before it is called. Double clicks and keys go through the clicks of Add and Remove, so the
 * checks in their handlers hold for every route. OK writes the lower list back to SelectedList as
 * names that each end in a semicolon.
 */
#include "app/pages/SelectRepositoryFrm.h"
#include "broker/include/ColumnNames.h"
#include "core/messages/QelServerCodes.h"
#include "treelist/QelGrid.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "app/dmMains.h"
#include "app/pages/ListReturnPressesButton.h"
#include "app/pages/RepositoryGrid.h"
#include "columns/typed/QelColumns.h"
#include "core/QelBusyCursor.h"
#include "core/messages/QelServerMessages.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/KeyChar.h"
#include "platform/window/Translation.h"
#include "ui/buttons/QelButtons.h"
#include "ui/buttons/QelSpeedButtons.h"
#include "ui/dialogs/QVNDialogs.h"
#include "ui/panels/QelPanels.h"

namespace
{

constexpr int ItemAlreadyAssigned = servercodes::ItemAlreadyAssigned;
constexpr int NoItemSelected = servercodes::NoItemSelected;

void setUpGrid(TRepositoryGrid *frame, const char *name)
{
    frame->setObjectName(QString::fromLatin1(name));
    TQelGrid *grid = frame->RepositoryGrid;
    // Without a data module the grid goes without these icons, but the column setup below still
    // applies.
    if (dmMain) {
        grid->QelDDButtonComponent = dmMain->Repository;
        // Icons are appended in their order in the global list, so an index means the same icon in
        // both as long as Images starts empty.
        for (int i = 0; i < dmMain->GlobalImageList->Count(); ++i)
            grid->Images << dmMain->GlobalImageList->Icon(i);
    }
    frame->colName->QelKey = QString(columnnames::ElementName);
    frame->colName->SetQelIsDefaultCol(true);
    frame->colHost->SetVisible(false);
    grid->CanDeleteNode = false;
}

// Delete in the chosen list, with no cell editor open, clicks Remove while it shows.
class TDeleteKeyRemoves : public QObject
{
public:
    // The list is the parent, so the filter goes when the list does; the button is only pointed
    // to, not owned.
    TDeleteKeyRemoves(TQelGrid *list, QAbstractButton *remove) : QObject(list), m_list(list), m_remove(remove)
    {
        list->View()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // A modifier lets the key through, so Shift+Delete is not taken. The visibility test
            // matters because click() works on a hidden button too, and Remove is hidden where the
            // choice may only be replaced.
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && !m_list->Editing() &&
                m_remove->isVisible()) {
                m_remove->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TQelGrid *m_list;
    QAbstractButton *m_remove;
};

// Return in the upper list, with no cell editor open, chooses its highlighted repository as a double
// click does; on one already chosen, or with none highlighted, the key goes on (it presses OK).
class TReturnAddsHighlighted : public QObject
{
public:
    TReturnAddsHighlighted(TSelectRepositoryFrm *picker) : QObject(picker), m_picker(picker)
    {
        picker->RepositoryGridTop->RepositoryGrid->View()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            TQelGrid *top = m_picker->RepositoryGridTop->RepositoryGrid;
            // Enter on the number pad arrives with KeypadModifier, which is masked out so that it
            // counts as a plain key; Ctrl+Return still goes on. The test for a focused node must
            // stay ahead of FindName, whose argument is read from that node.
            if (IsReturnOrEnter(key->key()) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
                !top->Editing() && top->FocusedNode() && m_picker->btnAdd->isEnabled() &&
                !m_picker->RepositoryGridBottom->FindName(
                    top->FocusedNode()->Strings(m_picker->RepositoryGridTop->colName->Index()))) {
                m_picker->btnAdd->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TSelectRepositoryFrm *m_picker;
};

// Splits the comma text of quoted items.
QStringList commaItems(const QString &commaText)
{
    QStringList items;
    QString item;
    bool quoted = false;
    for (QChar c : commaText) {
        // Quotes switch the quoted state and are dropped; a comma splits only outside them. So
        // "A,1","B" gives the two items A,1 and B.
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted) {
            items << item;
            item.clear();
        } else
            item += c;
    }
    // The last item has no comma after it and is added here. Empty text gives no items at all,
    // while a text ending in a comma gives an empty last item.
    if (!item.isEmpty() || !items.isEmpty())
        items << item;
    return items;
}

} // namespace

TSelectRepositoryFrm::TSelectRepositoryFrm(QWidget *owner) : TQelModalForm(owner)
{
    setObjectName(QStringLiteral("SelectRepositoryFrm"));
    setWindowTitle(TranslateText(QStringLiteral("Select Repository")));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    resize(321, 307);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    splitter = new TQelSplitter(this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setOrientation(Qt::Vertical);
    splitter->SetSplitterWidth(7);
    layout->addWidget(splitter, 1);

    auto *upper = new QVBoxLayout(splitter->UpperLeft());
    upper->setContentsMargins(0, 0, 0, 0);
    RepositoryGridTop = new TRepositoryGrid(splitter->UpperLeft());
    setUpGrid(RepositoryGridTop, "RepositoryGridTop");
    upper->addWidget(RepositoryGridTop, 1);
    auto *buttons = new QHBoxLayout;
    btnAdd = new TQelSpeedButton(splitter->UpperLeft());
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setText(TranslateText(QStringLiteral("Add")));
    btnRemove = new TQelSpeedButton(splitter->UpperLeft());
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnRemove->setText(TranslateText(QStringLiteral("Remove")));
    // Hidden until SetupSelection decides; the double click and the Delete key look at this
    // visibility as well.
    btnRemove->hide();
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnRemove);
    buttons->addStretch();
    upper->addLayout(buttons);

    auto *lower = new QVBoxLayout(splitter->LowerRight());
    lower->setContentsMargins(0, 0, 0, 0);
    RepositoryGridBottom = new TRepositoryGrid(splitter->LowerRight());
    setUpGrid(RepositoryGridBottom, "RepositoryGridBottom");
    lower->addWidget(RepositoryGridBottom);
    // Set here rather than where the buttons are made, because the lower grid does not exist until
    // now.
    btnAdd->TopTree = RepositoryGridTop->RepositoryGrid;
    btnAdd->BottomTree = RepositoryGridBottom->RepositoryGrid;
    btnRemove->TopTree = RepositoryGridTop->RepositoryGrid;
    btnRemove->BottomTree = RepositoryGridBottom->RepositoryGrid;
    splitter->setSizes({59, 41});

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    cmdOk = new TQelButton(this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setText(TranslateText(QStringLiteral("OK")));
    cmdOk->Default = true;
    cmdCancel = new TQelButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setText(TranslateText(QStringLiteral("Cancel")));
    cmdCancel->Cancel = true;
    bottom->addWidget(cmdOk);
    bottom->addWidget(cmdCancel);
    layout->addLayout(bottom);

    connect(btnAdd, &QAbstractButton::clicked, this, [this] { btnAddClick(); });
    connect(btnRemove, &QAbstractButton::clicked, this, [this] { btnRemoveClick(); });
    connect(cmdOk, &QAbstractButton::clicked, this, [this] { cmdOkClick(); });
    connect(cmdCancel, &QAbstractButton::clicked, this, [this] { done(QVNDialogs::mrCancel); });

    TQelGrid *top = RepositoryGridTop->RepositoryGrid;
    TQelGrid *chosen = RepositoryGridBottom->RepositoryGrid;
    top->OnDblClick = [this](TCustomdxTreeList *) { btnAdd->click(); };
    chosen->OnDblClick = [this](TCustomdxTreeList *) {
        // click() would fire on a hidden button too, so a double click has to ask first.
        if (btnRemove->isVisible())
            btnRemove->click();
    };
    top->OnLoadTree = [top](bool &, TdxTreeListNode *&) { top->ShowGrid = false; };
    // Only remote repositories ("FLAG" 0) are offered.
    top->OverrideInsertNode = [](const Variant &row, int, bool &insert) {
        // insert is only ever turned off here: a row with FLAG "0" keeps the value it came with,
        // and any other text drops the row.
        if (row.call(QStringLiteral("getColumn"), {QStringLiteral("FLAG")}).toString() != QLatin1String("0"))
            insert = false;
    };
    // The chosen list stays local: its inserts send nothing.
    chosen->OverrideInsert = [](QObject *, const QString &, const QString &, const QString &, int,
                                Variant &) {};
    // Both grids are bound to the same broker by TRepositoryGrid; this one is to show only the
    // rows that insertChosen puts in.
    chosen->DontAutoLoad = true;
    new TListReturnPressesButton(top, cmdOk);
    new TReturnAddsHighlighted(this); // asked before the button: the later filter comes first
    new TListReturnPressesButton(chosen, cmdOk);
    new TDeleteKeyRemoves(chosen, btnRemove);
}

TSelectRepositoryFrm::~TSelectRepositoryFrm() = default;

// Expects an empty lower grid, as it adds rows there and clears none.
void TSelectRepositoryFrm::SetupSelection(int elementType, const QString &list)
{
    // A single pick for a resource replaces its one repository by Add; a list is also taken back.
    btnRemove->setVisible(!(SingleSelection && elementType == pmeRESOURCE));
    RepositoryGridTop->RepositoryGrid->Refresh(nullptr);
    SelectedList = list;
    // A single pick takes list whole, as one bare name: it is not split, so a semicolon in it
    // would become part of the name. Otherwise list holds names that each end in a semicolon; an
    // empty one adds no rows.
    if (SingleSelection && !list.isEmpty())
        insertChosen(list);
    else
        FillSelectedList();
}

// Adds a row at the top level of the lower list. It does not look for a row of the same name;
// btnAddClick does so before calling it.
TdxTreeListNode *TSelectRepositoryFrm::insertChosen(const QString &name)
{
    return RepositoryGridBottom->RepositoryGrid->InsertNewNode(nullptr, Variant(name), Variant(int(pmeQUEUE)),
                                                               false, nullptr);
}

void TSelectRepositoryFrm::FillSelectedList()
{
    for (const QString &item : commaItems(ListToCommaText(SelectedList)))
        insertChosen(item);
}

QString TSelectRepositoryFrm::ListToCommaText(const QString &list)
{
    if (list.isEmpty())
        return {};
    // For A;B; the replacement gives "A","B"," and chop(2) takes off the comma and quote left by
    // the final semicolon, leaving "A","B". That semicolon is required: without it the cut would
    // fall into the last name.
    QString text = QStringLiteral("\"") + QString(list).replace(u';', QStringLiteral("\",\""));
    text.chop(2);
    return text;
}

void TSelectRepositoryFrm::btnAddClick()
{
    TBusyCursorScope busy;
    TQelGrid *chosen = RepositoryGridBottom->RepositoryGrid;
    chosen->PostEdit();
    TdxTreeListNode *focused = RepositoryGridTop->RepositoryGrid->FocusedNode();
    if (!focused)
        return;
    const QString name = focused->Strings(RepositoryGridTop->colName->Index());
    if (RepositoryGridBottom->FindName(name)) {
        ShowServerError(ItemAlreadyAssigned);
        return;
    }
    // Clearing comes after both checks above, so with nothing focused, or with a repository
    // already chosen, the present choice stays. A single pick is replaced, not refused.
    if (SingleSelection)
        chosen->ClearNodes(true);
    insertChosen(name);
}

void TSelectRepositoryFrm::btnRemoveClick()
{
    TQelGrid *chosen = RepositoryGridBottom->RepositoryGrid;
    // An open edit is posted before the focused row is read and deleted.
    chosen->PostEdit();
    if (TdxTreeListNode *focused = chosen->FocusedNode())
        chosen->DeleteNode(focused);
    else
        ShowServerError(NoItemSelected);
}

void TSelectRepositoryFrm::cmdOkClick()
{
    // Runs on every OK, even one refused below; the list is then empty, just as the grid is.
    CollectSelectedList();
    if (RepositoryGridBottom->RepositoryGrid->Count() == 0 && SelectionRequired) {
        QVNDialogs::MessageDlg(TranslateText(QStringLiteral("Select a Repository")),
                               QVNDialogs::mtInformation, {QVNDialogs::mbOK}, 0);
        return;
    }
    done(QVNDialogs::mrOk);
}

void TSelectRepositoryFrm::CollectSelectedList()
{
    // Cleared first, so a second OK does not append the names again. Rows A and B give A;B; with
    // the final semicolon that ListToCommaText relies on.
    SelectedList.clear();
    for (const QString &name : RepositoryGridBottom->Names())
        SelectedList += name + u';';
}
