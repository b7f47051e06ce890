/*
 * Lets the user assign shared Ferrow accounts to the element whose uid the caller stores as
 * GlobalID of the lower tree. The constructor builds and wires the widgets; the first show loads
 * both trees, so GlobalID has to be set between the two. The Add button, a double click and a drop
 * from the upper tree end in assignAccount, while Remove and the lower tree's delete end in
 * btnRemoveClick. Close merely accepts the dialog, as the assignments have been made by then.
 */
#include "app/AssignFerrowACCFrm.h"
#include "core/messages/QelServerCodes.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "columns/typed/QelColumns.h"
#include "core/QelBusyCursor.h"
#include "core/messages/QelServerMessages.h"
#include "platform/window/Translation.h"
#include "treelist/QelTreeList.h"
#include "ui/controls/QelComboBoxes.h"
#include "ui/controls/QelEdits.h"

// Indexed by the position in cboKeywordSearch, so reordering the items added in buildSearchBar
// needs the same change here. Position 3, all of the words, gives "0".
const char *const TAssignFerrowACCFrm::SearchPrefixes[6] = {"7", "8", "2", "0", "1", "3"};

namespace
{

QString uidOf(TdxTreeListNode *node)
{
    QString uid;
    GetNodeUid(node, uid);
    return uid;
}

} // namespace

TAssignFerrowACCFrm::TAssignFerrowACCFrm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AssignFerrowACCFrm"));
    setWindowTitle(TranslateText(QStringLiteral("Select Shared Ferrow Account")));
    resize(672, 513);
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter, 1);

    auto *upper = new QWidget(splitter);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    QWidget *search = buildSearchBar(upper);
    upperLayout->addWidget(search);
    SharedFerrowAccTree1 = new TSharedFerrowAccTree(upper);
    SharedFerrowAccTree1->setObjectName(QStringLiteral("SharedFerrowAccTree1"));
    upperLayout->addWidget(SharedFerrowAccTree1, 1);
    auto *addRemove = new QWidget(upper);
    auto *addRemoveLayout = new QHBoxLayout(addRemove);
    btnAdd = new QPushButton(TranslateText(QStringLiteral("Add")), addRemove);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnRemove = new QPushButton(TranslateText(QStringLiteral("Remove")), addRemove);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    addRemoveLayout->addStretch(1);
    addRemoveLayout->addWidget(btnAdd);
    addRemoveLayout->addWidget(btnRemove);
    upperLayout->addWidget(addRemove);

    SharedFerrowAccTree2 = new TSharedFerrowAccTree(splitter);
    SharedFerrowAccTree2->setObjectName(QStringLiteral("SharedFerrowAccTree2"));
    TQelTreeList *lower = SharedFerrowAccTree2->SharedFerrowAccTree;
    lower->AssignMode = true;
    lower->ChildTree = true;
    splitter->setStretchFactor(0, 59);
    splitter->setStretchFactor(1, 41);

    auto *bottom = new QWidget(this);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->addStretch(1);
    cmdOk = new QPushButton(TranslateText(QStringLiteral("Close")), bottom);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(TranslateText(QStringLiteral("Cancel")), bottom);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->hide();
    bottomLayout->addWidget(cmdOk);
    bottomLayout->addWidget(cmdCancel);
    layout->addWidget(bottom);

    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(QelButton2, &QPushButton::clicked, this, &TAssignFerrowACCFrm::QelButton2Click);
    connect(QelSpeedButton1, &QToolButton::clicked, this, &TAssignFerrowACCFrm::QelSpeedButton1Click);
    connect(btnAdd, &QPushButton::clicked, this, &TAssignFerrowACCFrm::btnAddClick);
    connect(btnRemove, &QPushButton::clicked, this, &TAssignFerrowACCFrm::btnRemoveClick);

    connectTrees();
}

TAssignFerrowACCFrm::~TAssignFerrowACCFrm() = default;

QWidget *TAssignFerrowACCFrm::buildSearchBar(QWidget *upper)
{
    auto *search = new QWidget(upper);
    search->setObjectName(QStringLiteral("panelSearch"));
    search->setStyleSheet(QStringLiteral("background: white"));
    auto *searchLayout = new QHBoxLayout(search);
    edSearchString = new TQelEdit(search);
    edSearchString->setObjectName(QStringLiteral("edSearchString"));
    cboKeywordSearch = new TQelComboBox(search);
    cboKeywordSearch->setObjectName(QStringLiteral("cboKeywordSearch"));
    for (const char *item :
         {"With all of the search strings", "With some of the search strings", "With the exact phrase",
          "With all of the words", "With at least one of the words", "Words must start with the following"})
        cboKeywordSearch->addItem(TranslateText(QString::fromLatin1(item)));
    cboKeywordSearch->setCurrentIndex(0);
    QelButton2 = new QPushButton(TranslateText(QStringLiteral("OK")), search);
    QelButton2->setObjectName(QStringLiteral("QelButton2"));
    QelButton2->setDefault(true); // Return runs the search
    QelSpeedButton1 = new QToolButton(search);
    QelSpeedButton1->setObjectName(QStringLiteral("QelSpeedButton1"));
    QelSpeedButton1->setText(TranslateText(QStringLiteral("Refresh")));
    searchLayout->addWidget(edSearchString, 1);
    searchLayout->addWidget(cboKeywordSearch);
    searchLayout->addWidget(QelButton2);
    searchLayout->addWidget(QelSpeedButton1);
    return search;
}

void TAssignFerrowACCFrm::connectTrees()
{
    TQelTreeList *lower = SharedFerrowAccTree2->SharedFerrowAccTree;
    TQelTreeList *upperTree = SharedFerrowAccTree1->SharedFerrowAccTree;
    // Goes through the button instead of calling btnAddClick, so a double click does nothing while
    // btnAdd is disabled, as it is during a running add or remove.
    upperTree->OnDblClick = [this](TCustomdxTreeList *) { btnAdd->click(); };
    lower->OverrideDeleteSelectedNode = [this](QObject *, const QString &, bool &deleted) {
        btnRemoveClick();
        deleted = false; // the remove took the node away
    };
    // Hands the focused account's uid to a creation in the lower tree; with nothing focused above,
    // the uid passed in stays as it was.
    lower->OverrideCreationEx = [upperTree](QObject *, QString &uid, int, bool &created, TdxTreeListNode *) {
        if (TdxTreeListNode *focused = upperTree->FocusedNode())
            uid = uidOf(focused);
        created = true;
    };
    // A node of the upper tree dropped on the lower one is added like the Add button adds it.
    lower->OnCanDrop = [upperTree](QObject *sender, const QString &, int, const QString &, int, int, bool,
                                   TdxTreeListNode *, TdxTreeListNode *,
                                   bool &can) { can = sender == upperTree; };
    // Reports the transfer as not successful even when the account was added, because
    // assignAccount has by then updated the lower tree itself.
    lower->OnElementTransfer = [this, upperTree](QObject *sender, TQelNodeData *, TQelNodeData *,
                                                 const Variant &, bool &successful,
                                                 bool &expandAfterTransfer) {
        expandAfterTransfer = false;
        successful = false;
        if (sender == upperTree && upperTree->DragNode())
            assignAccount(upperTree->DragNode());
    };
    upperTree->OnCanDrag = [](QObject *, const QString &, TQelElementType type, TdxTreeListNode *,
                              bool &can) { can = type == pmeSHAREDACCOUNT; };
}

void TAssignFerrowACCFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loads on the first show, not in the constructor: the caller sets the lower tree's GlobalID
    // after construction. A later hide and show keeps the rows already loaded.
    if (!m_shown) {
        m_shown = true;
        LoadBothTrees();
    }
}

void TAssignFerrowACCFrm::LoadBothTrees()
{
    SharedFerrowAccTree1->SharedFerrowAccTree->LoadTree(nullptr, true);
    SharedFerrowAccTree2->SharedFerrowAccTree->LoadTree(nullptr, true);
}

void TAssignFerrowACCFrm::QelButton2Click()
{
    const QString text = edSearchString->text();
    // Without text nothing is refreshed and the previous SearchText stays in place.
    if (text.isEmpty())
        return;
    // currentIndex is -1 when the combo box has no selection; the clamp turns that into 0 and
    // keeps the index inside the six prefixes. With position 1 and the text "pump", SearchText
    // becomes "8pump".
    const int mode = std::clamp(cboKeywordSearch->currentIndex(), 0, 5);
    SharedFerrowAccTree1->SearchText = QString::fromLatin1(SearchPrefixes[mode]) + text;
    SharedFerrowAccTree1->SharedFerrowAccTree->Refresh(nullptr);
}

void TAssignFerrowACCFrm::QelSpeedButton1Click()
{
    SharedFerrowAccTree1->SharedFerrowAccTree->Refresh(nullptr);
}

void TAssignFerrowACCFrm::btnAddClick()
{
    // Hourglass and the dialog disabled for the duration, restored also on failure.
    const TBusyCursorScope busy;
    setEnabled(false);
    // Declared after busy and therefore destroyed first, so the dialog is enabled again before the
    // busy cursor scope ends.
    const auto enable = qScopeGuard([this] { setEnabled(true); });
    SharedFerrowAccTree2->SharedFerrowAccTree->PostEdit();
    if (TdxTreeListNode *node = SharedFerrowAccTree1->SharedFerrowAccTree->FocusedNode())
        assignAccount(node);
}

// The node has to come from the upper tree, because its code is read with the upper tree's column
// index; the lower tree has a colFS_CODE of its own.
void TAssignFerrowACCFrm::assignAccount(TdxTreeListNode *node)
{
    TQelTreeList *upper = SharedFerrowAccTree1->SharedFerrowAccTree;
    TQelTreeList *lower = SharedFerrowAccTree2->SharedFerrowAccTree;
    TQelNodeData *data = GetNodeData(node);
    if (!data)
        return;
    const QString code = node->Strings(SharedFerrowAccTree1->colFS_CODE->Index());
    const int codeColumn = SharedFerrowAccTree2->colFS_CODE->Index();
    // Compares the codes as text, case included, and stops at the first equal row. Nothing has
    // been assigned by then, so the refusal needs no undo.
    for (int i = 0; i < lower->Count(); ++i)
        if (lower->Items(i)->Strings(codeColumn) == code) {
            ShowServerError(servercodes::ItemAlreadyAssigned);
            return;
        }
    Q_UNUSED(upper);
    QString temp;
    NewTemporaryUid(temp);
    Variant treeNode;
    // Uses OriginalId unless it is empty or begins with '%', otherwise Uid. With Uid "A7", an
    // OriginalId of "P5" gives "P5", while "%12" or an empty one gives "A7".
    const QString account =
        data->OriginalId.isEmpty() || data->OriginalId.startsWith(u'%') ? data->Uid : data->OriginalId;
    lower->AssignElement(temp, lower->GlobalID(), account, data->Name, data->ElementType, treeNode);
    // With AutoSubmit the rows are cleared and read again, so the list shows what the load
    // returns. Without it the row is added by hand under the same temporary uid that AssignElement
    // got, which keeps the two matched.
    if (lower->AutoSubmit) {
        lower->ClearNodes(true);
        lower->LoadTree(nullptr, true);
    } else {
        lower->AddNode(nullptr, temp, data->Name, data->ElementType, 0, data->OriginalId, nullptr, true,
                       false, 0);
    }
}

// Serves the Remove button and the lower tree's delete alike, and works on the focused row, not on
// the selection.
void TAssignFerrowACCFrm::btnRemoveClick()
{
    // Hourglass and the dialog disabled for the duration, restored also on failure.
    const TBusyCursorScope busy;
    setEnabled(false);
    const auto enable = qScopeGuard([this] { setEnabled(true); });
    TQelTreeList *lower = SharedFerrowAccTree2->SharedFerrowAccTree;
    lower->PostEdit();
    TdxTreeListNode *node = lower->FocusedNode();
    if (!node) {
        ShowServerError(servercodes::NoItemSelected);
        return;
    }
    // Assigned accounts are the top-level rows, so a focused child stands for the account above
    // it. From a child two levels down the loop climbs twice, and the whole account is removed.
    while (node->Parent())
        node = node->Parent();
    const Variant wbs = lower->GlobalID();
    // A null GlobalID is passed as an empty string. The row goes only after UnAssignElement
    // reports success, so an account that could not be removed stays listed.
    if (lower->UnAssignElement(wbs.isEmptyOrNull() ? QString() : wbs.toString(), uidOf(node)))
        lower->DeleteNode(node);
}
