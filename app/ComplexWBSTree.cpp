/*
 * Shows complex WBS elements and their categories as a broker-backed tree and puts it on a page
 * with a search toolbar. TComplexWBSTree overrides the tree list's select, creation and
 * cell-editing steps, and its menu commands work on the focused row. TComplexWbsDragFrame drives
 * searching: it stores the text in SearchName, reloads the tree, whose select handler reads that
 * text, and focuses the best match. m_showingResults records that a search filled the tree, so
 * that closing the find bar brings the whole tree back, and m_lastFind feeds F3.
 */
#include "app/ComplexWBSTree.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "app/AssignFerrowACCFrm.h"
#include "app/FinsysTreeSetup.h"
#include "app/GlobalFunctions.h"
#include "app/ProjectCreation.h"
#include "app/dmMains.h"
#include "broker/include/ColumnNames.h"
#include "columns/inspector/QelInspector.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsPick.h"
#include "core/Kx7DateUtils.h"
#include "platform/base/Clock.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/Translation.h"
#include "treelist/QelTreeList.h"
#include "treelist/filter/QelTreeFilter.h"
#include "treelist/toolbar/QelDDMenuToolbar.h"
#include "treelist/toolbar/QelQuickEditView.h"
#include "ui/controls/QelDataFieldLists.h"

namespace
{

QString nodeUid(TdxTreeListNode *node)
{
    QString uid;
    GetNodeUid(node, uid);
    return uid;
}

} // namespace

// The position of a text is the stored state value, so texts that occur twice must stay: 2 and 8
// both read "Pending", 6 and 7 both "Do Not Synchronize". Dropping one would shift the later
// states. The texts are untranslated here; createColumns translates them.
const QStringList &TComplexWBSTree::StateItems()
{
    static const QStringList items{"Synchronizable",
                                   "Synchronize Required",
                                   "Pending",
                                   "Pending (Synchronize Required)",
                                   "Accepted",
                                   "Rejected",
                                   "Do Not Synchronize",
                                   "Do Not Synchronize",
                                   "Pending"};
    return items;
}

// Expects the index from NodeStateIndex and a trimmed project id. State 1 with an empty id is
// editable, state 1 with "P10" isn't, and the -1 of an unreadable state is refused with or without
// an id.
bool TComplexWBSTree::CanEditProperties(int stateIndex, const QString &projectId)
{
    return stateIndex == 0 || (stateIndex == 1 && projectId.isEmpty());
}

TComplexWBSTree::TComplexWBSTree(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("ComplexWBSTree"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ComplexWbsTree = new TQelTreeList(this);
    ComplexWbsTree->setObjectName(QStringLiteral("ComplexWbsTree"));
    layout->addWidget(ComplexWbsTree);

    TQelTreeList *t = ComplexWbsTree;
    t->SetQelBroker(pebFINSYS_COMPLEXWBS);
    t->TableType = pttWBS;
    t->MaxLevels = 30;
    t->AutoSubmit = true;
    t->CanDeleteNode = true;
    t->CopyAllowed = true;
    t->QelMultiSelectMove = true;
    t->ShowContextMenuOnMultiSelect = true;
    t->ConsiderGlobalID = true;
    t->SortNodeOnly = true;
    t->ShowSaveToExcel = true;
    t->Filter.SetActive(true);
    t->Editable = false;
    t->SaveSetting = false;
    t->ShowLayoutFilter = false;
    t->UseSecurity = false;
    t->SetDefaultLayout(false);
    t->ImmediateEdit = false;
    t->SetInfiniteScroll(false);
    // dmMain may be null; the tree is then built without its button component and icons. The icons
    // are copied in list order, which keeps GlobalImgList's indexes usable for Images.
    if (dmMain) {
        t->QelDDButtonComponent = dmMain->ComplexWBS;
        for (int i = 0; i < dmMain->GlobalImgList->Count(); ++i)
            t->Images << dmMain->GlobalImgList->Icon(i);
    }
    createColumns();
    t->ResetOptions();

    mnCW = new QMenu(this);
    mnCW->setObjectName(QStringLiteral("mnCW"));
    AssociateAccount1 = mnCW->addAction(TranslateText(QStringLiteral("Associate Shared Ferrow Account")));
    AssociateAccount1->setObjectName(QStringLiteral("AssociateAccount1"));
    mnEdit = mnCW->addAction(TranslateText(QStringLiteral("Edit Complex WBS Properties")));
    mnEdit->setObjectName(QStringLiteral("mnEdit"));
    mnCW->addSeparator();
    SenttoQELR1 = mnCW->addAction(TranslateText(QStringLiteral("Send to QELR")));
    SenttoQELR1->setObjectName(QStringLiteral("SenttoQELR1"));
    if (dmMain) {
        AssociateAccount1->setIcon(dmMain->GlobalImgList->Icon(370));
        mnEdit->setIcon(dmMain->GlobalImgList->Icon(65));
        SenttoQELR1->setIcon(dmMain->GlobalImgList->Icon(93));
    }
    connect(AssociateAccount1, &QAction::triggered, this, &TComplexWBSTree::AssociateAccount1Click);
    connect(mnEdit, &QAction::triggered, this, &TComplexWBSTree::mnEditClick);
    connect(SenttoQELR1, &QAction::triggered, this, &TComplexWBSTree::SenttoQELR1Click);
    t->SetPopupMenu(mnCW);
    bindEvents();
    // Runs before the tree list's own handling of the menu key and the right button.
    t->View()->viewport()->installEventFilter(this);
    t->View()->installEventFilter(this); // the menu key asks the focused view
}

TComplexWBSTree::~TComplexWBSTree() = default;

void TComplexWBSTree::createColumns()
{
    TQelTreeList *t = ComplexWbsTree;
    AddFinsysBands(t);

    colName = AddFinsysColumn<QelTreelistColumn>(t, "colName", "Name", columnnames::ElementName.data(), 0);
    colName->ReadOnly = false;
    colName->EditLimit = 240;
    colName->BoldBestFit = true;
    colFS_STATE = AddFinsysColumn<QelTreeListPickColumn>(t, "colFS_STATE", "State", "FS_STATE", 1);
    for (const QString &state : StateItems())
        colFS_STATE->Items << TranslateText(state);
    colStart = AddFinsysColumn<QelTreeListDateColumn>(t, "colStart", "Start", "START_DT", 1);
    colStart->Alignment = Qt::AlignCenter;
    colStart->SetWidth(80);
    colStart->calculationType = ccMin;
    colFinish = AddFinsysColumn<QelTreeListDateColumn>(t, "colFinish", "Finish", "FINISH_DT", 1);
    colFinish->Alignment = Qt::AlignCenter;
    colFinish->SetWidth(80);
    colFinish->calculationType = ccMax;
    colCurrency = AddFinsysColumn<QelTreeListDataFieldColumn>(t, "colCurrency", "Currency", "CURRENCY_ID", 1);
    colCurrency->SetWidth(70);
    colCurrency->SetQelDataFieldType(pdfCURRENCY);
    colRepository =
        AddFinsysColumn<QelTreelistColumn>(t, "colRepository", "Repository", "TARGET_REPOSITORY", 1);
    colRepository->SetWidth(78);
    colPM = AddFinsysColumn<QelTreelistColumn>(t, "colPM", "Project Manager", "FULL_NAME", 1);
    colPM->SetWidth(102);
    colProjectID = AddFinsysColumn<QelTreelistColumn>(t, "colProjectID", "Project ID", "REFERENCE_NUMBER", 1);
    colProjectID->ReadOnly = false;
}

void TComplexWBSTree::bindEvents()
{
    TQelTreeList *t = ComplexWbsTree;
    // Reads SearchName at the moment of the select, so a search has to set it before asking for
    // the reload.
    t->OverrideSelect = [this](QObject *, const Variant &uid, int, int, int, Variant &treeNode) {
        treeNode =
            SelectFinsysNodes(ComplexWbsTree->Broker.call(QStringLiteral("getBroker")), uid, SearchName);
    };
    // Types other than pmePROJECT are accepted at once. A project opens TProjectCreation on the
    // new uid, with currency and start date written to the broker beforehand, and counts as
    // created only if the dialog is accepted. PostEdit follows either way.
    t->OverrideCreation = [this](QObject *, const QString &uid, int elementType, bool &created,
                                 TdxTreeListNode *) {
        created = true;
        if (elementType == pmePROJECT) {
            auto dialog = std::make_unique<TProjectCreation>(this);
            dialog->ProJDetailInsp->Uid = uid;
            Variant inner = ComplexWbsTree->Broker.call(QStringLiteral("getBroker"));
            const Variant kind = inner.get(QStringLiteral("brokerType"));
            Variant id(uid);
            // Finds the currency by its name "USD" but writes the entry's key. Without the list or
            // a usable entry no currency is written, and the dialog still opens.
            if (const TQelDataFieldEntries *items = GetDataFieldLookupList(QString::number(pdfCURRENCY)))
                for (const auto &item : *items)
                    if (item.first == u"USD" && item.second) {
                        Variant currency(item.second->Key);
                        inner.call(QStringLiteral("Update"),
                                   {ByRef(id), QStringLiteral("CURRENCY_ID"), ByRef(currency), kind});
                        break;
                    }
            inner.call(QStringLiteral("Update"),
                       {ByRef(id), QStringLiteral("START_DT"),
                        DateTimeToKx7(EncodeDateTime(Now().date(), Now().time())), kind});
            created = ExecuteModal(dialog.get()) == QDialog::Accepted;
        }
        ComplexWbsTree->PostEdit();
    };
    t->OverrideCellEditing = [this](QObject *, TdxTreeListNode *node, const QString &, int, const QString &,
                                    int, bool &handled, bool &editable) {
        handled = false;
        editable = true;
        // Cells can be edited in state 0 alone, and a blank state counts as 0. This is stricter
        // than CanEditProperties, which also admits state 1 while there is no project id.
        if (NodeStateIndex(node) != 0) {
            handled = true;
            editable = false;
        }
    };
    t->OnCustomDrawCell = [this](TCustomdxTreeList *, QPainter &, const QRect &, TdxTreeListNode *node,
                                 int column, bool, bool, QString &text, QColor &, QFont &, Qt::Alignment &,
                                 bool &) {
        if (column == colFS_STATE->Index() && GetNodeType(node) == pmeFOLDER)
            text.clear();
    };
    // Categories and complex WBS are dragged; a drop follows the catalogue's rules.
    t->OnCanDrag = [](QObject *, const QString &, TQelElementType type, TdxTreeListNode *, bool &can) {
        can = type == pmeFOLDER || type == pmePROJECT;
    };
    // Judges the drop by the node's future parent. As a child it is checked against the target's
    // type and level, otherwise against those of the target's parent. Beside a node whose parent
    // is a level 1 folder, the check gets that folder's type and level 1; beside a top-level node
    // it gets level 0.
    t->OnCanDrop = [this](QObject *, const QString &, int sourceType, const QString &, int destType, int,
                          bool child, TdxTreeListNode *, TdxTreeListNode *target, bool &can) {
        if (!target) {
            can = false;
            return;
        }
        if (child) {
            can = ComplexWbsTree->CanDropType(quint16(destType), quint16(sourceType), target->Level(), 1,
                                              QString(), QString(), 0);
            return;
        }
        TdxTreeListNode *parent = target->Parent();
        can = ComplexWbsTree->CanDropType(GetNodeType(parent), quint16(sourceType),
                                          parent ? parent->Level() : 0, 1, QString(), QString(), 0);
    };
}

// Asks the broker for the stored value instead of reading the colFS_STATE cell. A missing uid,
// broker, row or value yields 0, the first state. The text is trimmed and parsed: " 3 " gives 3,
// while "abc" gives -1, which the callers here treat as not editable.
int TComplexWBSTree::NodeStateIndex(TdxTreeListNode *node) const
{
    const QString uid = nodeUid(node);
    if (uid.isEmpty() || !ComplexWbsTree->Broker.isObject())
        return 0;
    const Variant row = ComplexWbsTree->Broker.call(QStringLiteral("Find"), {uid});
    if (!row.isObject())
        return 0;
    const Variant state = row.call(QStringLiteral("getColumn"), {QStringLiteral("FS_STATE")});
    const QString text = state.isEmptyOrNull() ? QString() : state.toString().trimmed();
    bool whole = false;
    const int value = text.toInt(&whole);
    return text.isEmpty() ? 0 : whole ? value : -1;
}

// Lets ComplexWbsTreeContextPopup prepare the menu before the tree list sees the event. Returning
// true swallows the event, so no menu opens; false lets it travel on to the tree list's own
// handling. The view itself is matched for the keyboard reason alone, since a right click arrives
// at the viewport and would otherwise be handled twice.
bool TComplexWBSTree::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl with the menu key asks for the header menu, which every row has.
    if (event->type() == QEvent::ContextMenu &&
        !static_cast<QContextMenuEvent *>(event)->modifiers().testFlag(Qt::ControlModifier) &&
        (watched == ComplexWbsTree->View()->viewport() ||
         (watched == ComplexWbsTree->View() &&
          static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard))) {
        bool suppressed = false;
        ComplexWbsTreeContextPopup(suppressed);
        return suppressed;
    }
    return QWidget::eventFilter(watched, event);
}

// The menu is meant for complex WBS rows: with no focused row or one of another type, handled
// becomes true and eventFilter drops the event. Otherwise handled stays as passed in, and the edit
// command's visibility is worked out anew, because one mnCW serves all rows.
void TComplexWBSTree::ComplexWbsTreeContextPopup(bool &handled)
{
    TdxTreeListNode *node = ComplexWbsTree->FocusedNode();
    if (!node || GetNodeType(node) != pmePROJECT) {
        handled = true;
        return;
    }
    const QString projectId = node->Strings(colProjectID->Index()).trimmed();
    mnEdit->setVisible(CanEditProperties(NodeStateIndex(node), projectId));
}

void TComplexWBSTree::mnEditClick()
{
    TdxTreeListNode *node = ComplexWbsTree->FocusedNode();
    if (!node)
        return;
    auto dialog = std::make_unique<TProjectCreation>(this);
    // Opened on an existing complex WBS, the form is titled as the command that opened it.
    dialog->setWindowTitle(TranslateText(QStringLiteral("Edit Complex WBS Properties")));
    dialog->ProJDetailInsp->Uid = nodeUid(node);
    // The submit comes before the refresh, so that the row is read back after the accepted changes
    // have been sent.
    if (ExecuteModal(dialog.get()) == QDialog::Accepted) {
        ComplexWbsTree->SubmitChanges(QString());
        ComplexWbsTree->RefreshNode(node, false, true, true);
    } else {
        // What the dialog queued must not ride along with a later submit.
        ComplexWbsTree->Broker.call(QStringLiteral("ClearShadow"));
    }
}

void TComplexWBSTree::AssociateAccount1Click()
{
    TdxTreeListNode *node = ComplexWbsTree->FocusedNode();
    if (!node)
        return;
    auto dialog = std::make_unique<TAssignFerrowACCFrm>(this);
    // Must be set before ExecuteModal, because the dialog loads both trees on its first show. Add
    // and Remove make their own calls inside the dialog, so accepting it needs a refresh of the
    // row but no submit.
    dialog->SharedFerrowAccTree2->SharedFerrowAccTree->SetGlobalID(nodeUid(node));
    if (ExecuteModal(dialog.get()) == QDialog::Accepted)
        ComplexWbsTree->RefreshNode(node, true, true, true);
}

void TComplexWBSTree::SenttoQELR1Click()
{
    TdxTreeListNode *node = ComplexWbsTree->FocusedNode();
    if (!node)
        return;
    // Connects first, because the inner broker is fetched from Broker right after. Update records
    // the state change and SubmitChanges sends it; the row is refreshed only when that succeeds.
    ComplexWbsTree->ConnectBroker();
    Variant inner = ComplexWbsTree->Broker.call(QStringLiteral("getBroker"));
    Variant uid(nodeUid(node));
    inner.call(QStringLiteral("Update"),
               {ByRef(uid), QStringLiteral("STATE_TO"), Variant(9), inner.get(QStringLiteral("brokerType"))});
    if (ComplexWbsTree->SubmitChanges(QString()))
        ComplexWbsTree->RefreshNode(node, false, true, true);
}

void TComplexWBSTree::ReloadTree()
{
    ComplexWbsTree->Refresh(nullptr);
}

// ---------------------------------------------------------------- the page frame

TComplexWbsDragFrame::TComplexWbsDragFrame(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("ComplexWbsDragFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tbComplexWBS = new TDDMenuToolbar(this);
    tbComplexWBS->setObjectName(QStringLiteral("tbComplexWBS"));
    ComplexWBSTree = new TComplexWBSTree(this);
    layout->addWidget(tbComplexWBS);
    layout->addWidget(ComplexWBSTree, 1);

    tbComplexWBS->SetColor(Qt::white);
    tbComplexWBS->SetFlat(true);
    tbComplexWBS->SetShowCaption(true);
    if (dmMain) {
        tbComplexWBS->SetImages(dmMain->GlobalImgList);
        tbComplexWBS->SetDisabledImages(dmMain->GlobalImgList);
        tbComplexWBS->SetQelDDButtons(dmMain->ComplexWBS);
    }
    tbComplexWBS->SetQelTreeList(ComplexWBSTree->ComplexWbsTree);
    tbComplexWBS->SetMenuBtnSet(ddMenuBtnSet({ddDelete, ddRefresh, ddSearch}));
    tbComplexWBS->AlwaysEnableLayoutButton = false;
    tbComplexWBS->OnSearchByName = [this](QObject *) { tbComplexWBSSearchByName(); };
    tbComplexWBS->OnAfterToolButtonClick = [this](QObject *button) { toolButtonClicked(button); };

    // The tool buttons take no focus: the page's keys reach them.
    const auto key = [this](const QKeySequence &sequence, auto step) {
        auto *shortcut = new QShortcut(sequence, this);
        // The keys work while the focus is on this page or one of its child widgets, which leaves
        // them free for other parts of the window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, step);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { OpenFind(); });
    key(QKeySequence(Qt::Key_F3), [this] { FindNext(); });
    // Clicks the toolbar button rather than reloading directly, so the key obeys the button's
    // visible and enabled state and takes the same path as the mouse.
    key(QKeySequence(Qt::CTRL | Qt::Key_R), [this] {
        if (TQelBarMenuButton *refresh = tbComplexWBS->GetMenuButton(mbRefreshAll);
            refresh && refresh->isVisible() && refresh->isEnabled())
            refresh->click();
    });
}

void TComplexWbsDragFrame::OpenFind()
{
    TQelBarMenuButton *find = tbComplexWBS->GetMenuButton(mbFind);
    if (!find || !find->isVisible() || !find->isEnabled())
        return;
    // The button is a toggle, so it is clicked only while up; clicking a pressed one would close
    // the find bar.
    if (!find->Down())
        find->click();
    if (TQelQuickEdit *window = tbComplexWBS->QuickEditWindow(); window && window->NameBox()->isEnabled())
        window->NameBox()->setFocus(Qt::ShortcutFocusReason);
}

void TComplexWbsDragFrame::FindNext()
{
    const QStringList words = m_lastFind.simplified().split(u' ', Qt::SkipEmptyParts);
    TQelTreeList *tree = ComplexWBSTree->ComplexWbsTree;
    if (words.isEmpty() || !tree->TopNode()) {
        OpenFind();
        return;
    }
    const int name = ComplexWBSTree->colName->Index();
    // One word is enough, and parts of words count: "north pipe" accepts "Pipeline 4".
    const auto holds = [&](TdxTreeListNode *n) {
        const QString shown = n->Strings(name);
        return std::any_of(words.begin(), words.end(),
                           [&](const QString &word) { return shown.contains(word, Qt::CaseInsensitive); });
    };
    // From the row after the focused one, round to the top again.
    TdxTreeListNode *start = tree->FocusedNode() ? tree->FocusedNode() : tree->TopNode();
    // The start row is tested last. With rows A, B, C and B focused, the order is C, A, B, so a
    // lone match on B is found again, and without a match the walk ends after one round with the
    // focus unchanged.
    for (TdxTreeListNode *n = start->GetNext() ? start->GetNext() : tree->TopNode();;
         n = n->GetNext() ? n->GetNext() : tree->TopNode()) {
        if (holds(n)) {
            tree->SetFocusedNode(n);
            tree->ClearSelection();
            tree->SelectNode(n, true);
            tree->MakeNodeVisible(n);
            return;
        }
        if (n == start)
            return;
    }
}

TComplexWbsDragFrame::~TComplexWbsDragFrame() = default;

// The order matters: SearchName has to be set before the reload, and BestMatch needs the freshly
// loaded rows. GetSearchText supplies the query, while the name box's own text serves for F3 and
// for the ranking. With no quick-edit window or an empty search text, tree and flags stay as they
// are.
void TComplexWbsDragFrame::tbComplexWBSSearchByName()
{
    TQelQuickEdit *window = tbComplexWBS->QuickEditWindow();
    const QString text = window ? window->GetSearchText() : QString();
    if (text.isEmpty())
        return;
    ComplexWBSTree->SearchName = text;
    m_lastFind = window->NameBox()->text();
    ComplexWBSTree->ReloadTree();
    m_showingResults = true;
    TQelTreeList *tree = ComplexWBSTree->ComplexWbsTree;
    if (TdxTreeListNode *best = BestMatch(window->NameBox()->text())) {
        tree->SetFocusedNode(best);
        tree->ClearSelection();
        tree->SelectNode(best, true);
        tree->MakeNodeVisible(best);
    }
}

// An equal name wins at once, even over an earlier row that holds some of the words. Otherwise a
// row scores one point for each word it contains. For "north gas pipe", "Gas store" scores 1,
// "North pipe" and "Pipe north" score 2, and whichever of those two comes first is returned. Case
// and repeated blanks make no difference.
TdxTreeListNode *TComplexWbsDragFrame::BestMatch(const QString &text) const
{
    const QString whole = text.simplified();
    const QStringList words = whole.split(u' ', Qt::SkipEmptyParts);
    TQelTreeList *tree = ComplexWBSTree->ComplexWbsTree;
    const int name = ComplexWBSTree->colName->Index();
    TdxTreeListNode *best = nullptr;
    qsizetype bestScore = 0;
    for (TdxTreeListNode *n = tree->TopNode(); n; n = n->GetNext()) {
        const QString shown = n->Strings(name).simplified();
        if (shown.compare(whole, Qt::CaseInsensitive) == 0)
            return n;
        qsizetype score = 0;
        for (const QString &word : words)
            if (shown.contains(word, Qt::CaseInsensitive))
                ++score;
        // The strict comparison keeps the first of equal scores, and the start at 0 keeps out rows
        // without a hit, so the result is null when nothing matches.
        if (score > bestScore) {
            best = n;
            bestScore = score;
        }
    }
    return best;
}

// Runs after the click, so Down() already gives the new state: a find button that is up has just
// been closed. The tree is then reloaded only if a search had filled it. For refresh-all the flag
// is cleared and no reload is started here.
void TComplexWbsDragFrame::toolButtonClicked(QObject *button)
{
    auto *menuButton = qobject_cast<TQelBarMenuButton *>(button);
    if (!menuButton)
        return;
    const int index = menuButton->property("Tag").toInt();
    if (index == mbRefreshAll) {
        m_showingResults = false;
    } else if (index == mbFind && !menuButton->Down() && m_showingResults) {
        m_showingResults = false;
        ReloadTree();
    }
}

// Clears the flag along with the reload, so closing the find bar later doesn't load the whole tree
// a second time.
void TComplexWbsDragFrame::ReloadTree()
{
    m_showingResults = false;
    ComplexWBSTree->ReloadTree();
}
