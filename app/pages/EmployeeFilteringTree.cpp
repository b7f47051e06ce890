/*
 * Shows the employee organisation in a tree and lets the user search it, set access bits and
 * choose repositories. The work is done in handlers hung on the tree. Both tool buttons start a
 * load through Refresh, and the member Searching, true only while btnLikeClick runs, tells the
 * load handlers whether to query by the search text or by the node and which captions to show.
 * Changed cells pass through the update handler to the broker, after a question when users would
 * clear their own access bit.
 */
#include "app/pages/EmployeeFilteringTree.h"
#include "broker/include/ClearanceNames.h"
#include "broker/include/ColumnNames.h"
#include "core/messages/QelServerCodes.h"
#include "treelist/QelTreeList.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "app/GlobalFunctions.h"
#include "app/dmMains.h"
#include "app/pages/ButtonCellColumn.h"
#include "app/pages/SelectRepositoryFrm.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsPick.h"
#include "core/messages/QelServerMessages.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "platform/window/KeyChar.h"
#include "platform/window/MessageBoxCodes.h"
#include "platform/window/Translation.h"
#include "ui/buttons/QelToolbars.h"
#include "ui/controls/QelComboBoxes.h"
#include "ui/controls/QelEdits.h"
#include "ui/dialogs/QVNDialogs.h"

namespace
{

// An index into the tree's Images, which the constructor copies from GlobalImageList in the same
// order, so it depends on the order of that list.
constexpr int PlaceholderImage = 16;

QString dictionaryText(const char *text)
{
    return TranslateText(QString::fromLatin1(text));
}

// Builds one column and returns it with its concrete type, so that the caller can set members of
// that type. The strings are read as Latin-1 up to their terminating zero. A width of 0 leaves the
// column type's own width, as for the two access-bit columns.
template <class T>
T *column(TQelTreeList *tree, const char *name, const char *caption, const char *key, int width)
{
    auto *c = new T(tree);
    c->setObjectName(QString::fromLatin1(name));
    c->Caption = dictionaryText(caption);
    c->QelKey = QString::fromLatin1(key);
    if (width > 0)
        c->SetWidth(width);
    return c;
}

// The two fields that hold access bits. The editing handler uses this test to lock the cells on
// rows that are no resources, the update handler to find the changes that may need a question.
bool isAccessKey(const QString &key)
{
    return key == clearance::FirstWordField || key == clearance::SixthWordField;
}

// The question before the signed-in user's own access bit is cleared by value; empty when value keeps it.
QString ownAccessQuestion(const QString &key, const Variant &value)
{
    // A key that is not the first-word field is taken for the sixth-word one, so the caller has to
    // test it with isAccessKey first.
    const bool administration = key == clearance::FirstWordField;
    // Say the bit is 4: a value of 6 keeps it (6 & 4 is 4) and gives no question, while a value of
    // 2 clears it and gives one. An empty or null value gives none either.
    const int bit = administration ? clearance::AdministrationRight : clearance::ExtendedRight;
    if (value.isEmptyOrNull() || (value.toInt() & bit) != 0)
        return {};
    // One sentence a line: the message box wraps only at half the screen's width, which on a wide
    // screen is wider than the main window.
    return administration
               ? dictionaryText(
                     "You are removing your own access to the Financial Client.\nYour next request "
                     "will be refused and you cannot sign in again.\nRemove it?")
               : dictionaryText("You are removing your own access to Complex WBS.\nThe Complex WBS page will "
                                "not show after your next sign-in.\nRemove it?");
}

} // namespace

TEmployeeFilteringTree::TEmployeeFilteringTree(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("EmployeeFilteringTree"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolbarLike = new TQelALGRToolbar(this);
    toolbarLike->setObjectName(QStringLiteral("toolbarLike"));
    toolbarLike->SetAlignTButtonRight(false);
    cboSearchType = new TQelComboBox(toolbarLike);
    cboSearchType->setObjectName(QStringLiteral("cboSearchType"));
    cboSearchType->addItems({dictionaryText("Name"), dictionaryText("Serial Number")});
    cboSearchType->setCurrentIndex(0);
    edtSoundsLike = new TQelEdit(toolbarLike);
    edtSoundsLike->setObjectName(QStringLiteral("edtSoundsLike"));
    // The edit is watched for its Return key and the tool bar for its resizes; eventFilter tells
    // them apart by the watched object.
    edtSoundsLike->installEventFilter(this);
    toolbarLike->installEventFilter(this);
    toolbarLike->AddControl(cboSearchType);
    toolbarLike->AddControl(edtSoundsLike);
    btnLike = toolbarLike->AddButton();
    btnLike->setObjectName(QStringLiteral("btnLike"));
    btnLike->setToolTip(dictionaryText("Like"));
    btnRefresh = toolbarLike->AddButton();
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setToolTip(dictionaryText("Refresh"));
    // Without the data module the frame is still built, but its buttons have no icons and its tree
    // has neither images nor a catalogue.
    if (dmMain) {
        btnLike->setIcon(dmMain->GlobalImageList->Icon(4));
        btnRefresh->setIcon(dmMain->GlobalImageList->Icon(10));
    }
    connect(btnLike, &QToolButton::clicked, this, [this] { btnLikeClick(); });
    connect(btnRefresh, &QToolButton::clicked, this, [this] { btnRefreshClick(); });
    layout->addWidget(toolbarLike);

    EmployeeFilterTree = new TQelTreeList(this);
    EmployeeFilterTree->setObjectName(QStringLiteral("EmployeeFilterTree"));
    TQelTreeList *tree = EmployeeFilterTree;
    tree->SetQelBroker(pebFINSYS_EMPLOYEE_FILTER);
    if (dmMain) {
        tree->QelDDButtonComponent = dmMain->EmployeeFilter;
        for (int i = 0; i < dmMain->GlobalImageList->Count(); ++i)
            tree->Images << dmMain->GlobalImageList->Icon(i);
    }
    tree->AutoSubmit = true;
    tree->Editable = true;
    tree->SortNodeOnly = true;
    tree->ConsiderGlobalID = true;
    tree->ShowSaveToExcel = true;
    tree->CanDeleteNode = false;
    tree->ImmediateEdit = false;
    tree->SaveSetting = false;
    tree->UseSecurity = false;
    tree->QelNeedToResetOptions = false;
    tree->SetOptions(aoColumnSizing | aoColumnMoving | aoEditing | aoTabThrough | aoRowSelect | aoAutoSort |
                     aoCaseInsensitive);
    layout->addWidget(tree, 1);

    colName = column<QelTreelistColumn>(tree, "colName", "Name", columnnames::ElementName.data(), 249);
    colName->ReadOnly = true;
    colName->SetQelIsDefaultCol(true);
    colSerialNumber =
        column<QelTreelistColumn>(tree, "colSerialNumber", "Employee Serial Number", "FS_CODE", 126);
    colSerialNumber->ReadOnly = true;
    auto *repository =
        column<TButtonCellColumn>(tree, "colQelRepository", "Select Qelvane Repository", "DESCRIPTION", 146);
    // Set through the concrete type before the pointer goes into the member of the base type,
    // because TButtonCellColumn declares ButtonOnly. With typing shut off, the user changes the
    // list through the picker.
    repository->ButtonOnly = true;
    colQelRepository = repository;
    colCL1 = column<QelTreeListBitColumn>(tree, "colCL1", "Access to Financial Client",
                                          clearance::FirstWordField.data(), 0);
    // The key names the clearance field and ClearanceID the bit in it that the check box stands
    // for. ownAccessQuestion pairs the same fields and bits, so a change here has to be made there
    // too.
    colCL1->ClearanceID = clearance::AdministrationRight;
    colCL1->setProperty("Hint", dictionaryText("Can Administer Financial System"));
    colCL6 = column<QelTreeListBitColumn>(tree, "colCL6", "Access to Complex WBS",
                                          clearance::SixthWordField.data(), 0);
    colCL6->ClearanceID = clearance::ExtendedRight;
    colCL6->setProperty("Hint", dictionaryText("Access to Complex WBS"));

    tree->OverrideSelectEx = [this](QObject *, const Variant &uid, int, int level, int bits,
                                    TdxTreeListNode *node, Variant &treeNode) {
        EmployeeFilterTreeOverrideSelectEx(uid, level, bits, treeNode);
        // The tree reports a lost store itself when it loads a node's children, not for a whole load.
        Variant broker;
        // Asked for after the select, so that getError tells about the query just made. The error
        // is compared as text, which is why the code is turned into a string.
        EmployeeFilterTree->GetBroker(broker);
        if (!node && broker.isObject() &&
            broker.call(QStringLiteral("getBroker")).call(QStringLiteral("getError")).toString() ==
                QString::number(servercodes::ConnectionFailed))
            ShowServerError(servercodes::ConnectionLost);
    };
    tree->OnLoadTree = [this](bool &handled, TdxTreeListNode *&parentNode) {
        EmployeeFilterTreeLoadTree(handled, parentNode);
    };
    // The frame's own step comes first, so the outer handler finds the root caption set and the
    // first level expanded. The outer handler is looked up at each call and may therefore be
    // assigned after construction.
    tree->OnFinishLoadTree = [this](QObject *) {
        EmployeeFilterTreeFinishLoadTree();
        if (OnFinishLoadTree)
            OnFinishLoadTree(this);
    };
    tree->OverrideUpdateEx = [this](QObject *, const QString &uid, const QString &key, const Variant &value,
                                    TdxTreeListNode *node, int columnIndex) {
        EmployeeFilterTreeOverrideUpdateEx(uid, key, value, node, columnIndex);
    };
    tree->OverrideCellEditing = [this](QObject *, TdxTreeListNode *node, const QString &, int,
                                       const QString &key, int, bool &handled, bool &editable) {
        EmployeeFilterTreeOverrideCellEditing(node, key, handled, editable);
    };
    // Non-resource rows show no access-bit check box, and no text where the export writes it.
    const auto hideBits = [](TdxTreeListColumn *, QPainter &painter, const QRect &rect, TdxTreeListNode *node,
                             bool, bool, QString &text, QColor &colour, QFont &, QColor &, Qt::Alignment &,
                             bool &done) {
        // Resource rows leave done alone and go on to the column's own drawing. The painter is
        // tested because the export calls this without an active one and needs only the emptied
        // text.
        if (GetNodeType(node) != pmeRESOURCE) {
            text.clear();
            if (painter.isActive())
                painter.fillRect(rect, colour);
            done = true;
        }
    };
    colCL1->OnCustomDrawCell = hideBits;
    colCL6->OnCustomDrawCell = hideBits;
    colQelRepository->OnButtonClick = [this](TdxTreeListColumn *) { colQelRepositoryEditButtonClick(); };
}

TEmployeeFilteringTree::~TEmployeeFilteringTree() = default;

void TEmployeeFilteringTree::btnLikeClick()
{
    // Blank text, or nothing but spaces, starts no search and leaves the tree as it is.
    if (edtSoundsLike->text().trimmed().isEmpty())
        return;
    // The flag has to stand during the whole Refresh, since the load, select and finish handlers
    // read it. The guard clears it on every way out, also when an exception passes, so that a
    // later refresh asks for the normal tree again.
    Searching = true;
    const auto done = qScopeGuard([this] { Searching = false; });
    EmployeeFilterTree->Refresh(nullptr);
}

void TEmployeeFilteringTree::btnRefreshClick()
{
    EmployeeFilterTree->Refresh(nullptr);
}

// Gives the search edit what the combo box and the two buttons leave over. With a tool bar of 400,
// a combo box of 120 and buttons of 24 each it gets 400 - 120 - 24 - 24 = 232. At 180 only 12
// would be left, so it gets the least width, 40.
void TEmployeeFilteringTree::toolbarLikeResize()
{
    // The tool buttons as the tool bar's arrangement sizes them, which may come after this resize.
    const int width = toolbarLike->width() - cboSearchType->width() - btnLike->sizeHint().width() -
                      btnRefresh->sizeHint().width();
    edtSoundsLike->setFixedWidth(qMax(40, width));
}

bool TEmployeeFilteringTree::eventFilter(QObject *watched, QEvent *event)
{
    // The release of the key starts the search, not the press. It goes through the button's click,
    // which does nothing while the button is disabled. The event is not swallowed but goes on to
    // the base class.
    if (watched == edtSoundsLike && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (IsReturnOrEnter(key))
            btnLike->click();
    } else if (watched == toolbarLike && event->type() == QEvent::Resize) {
        toolbarLikeResize();
    }
    return QWidget::eventFilter(watched, event);
}

// Fetches the data of a load into treeNode. During a search it asks for resources matching the
// typed text, with the combo box index as the kind of search (0 for name, 1 for serial number),
// and ignores uid, level and bits; otherwise it selects by those three. Without a broker, treeNode
// stays as the caller passed it.
void TEmployeeFilteringTree::EmployeeFilterTreeOverrideSelectEx(const Variant &uid, int level, int bits,
                                                                Variant &treeNode)
{
    Variant broker;
    EmployeeFilterTree->GetBroker(broker);
    if (!broker.isObject())
        return;
    if (Searching) {
        Variant type = Variant(int(pmeRESOURCE));
        treeNode =
            broker.call(QStringLiteral("getBroker"))
                .call(QStringLiteral("selectOrgFilter"),
                      {ByRef(type), QString(), edtSoundsLike->text(), cboSearchType->currentIndex(), true});
    } else {
        // Copies, because ByRef needs variants it can refer to, while uid is constant and the
        // other two are plain integers.
        Variant u = uid, l = level, b = bits;
        treeNode = broker.call(QStringLiteral("select1"), {ByRef(u), ByRef(l), ByRef(b)});
    }
}

// Puts up one placeholder row for the load and hands it back through parentNode. The first
// parameter has no name because the method leaves that flag as it came.
void TEmployeeFilteringTree::EmployeeFilterTreeLoadTree(bool &, TdxTreeListNode *&parentNode)
{
    TQelTreeList *tree = EmployeeFilterTree;
    parentNode = tree->AddNode(nullptr, QString(),
                               Searching ? dictionaryText("Searching...") : dictionaryText("Loading..."),
                               pmeCUSTOM, 0, QString(), nullptr, true, true, 0);
    tree->QelFirstNodeFake = true;
    if (TdxTreeListNode *first = tree->TopNode()) {
        // Both indices are set, so that the icon stays the same when the row is selected.
        first->SetImageIndex(PlaceholderImage);
        first->SetSelectedIndex(PlaceholderImage);
    }
}

// For a search this has to run inside the Refresh of btnLikeClick: once that returns, Searching is
// false and the results would get the caption of the whole tree.
void TEmployeeFilteringTree::EmployeeFilterTreeFinishLoadTree()
{
    TQelTreeList *tree = EmployeeFilterTree;
    tree->RootCaption = Searching ? dictionaryText("Search Results") : dictionaryText("The World");
    tree->RootElementType = pmeCUSTOM;
    // The focused node (the root after a load) shows its first level.
    if (TdxTreeListNode *focused = tree->FocusedNode() ? tree->FocusedNode() : tree->TopNode())
        tree->ExpandNode(focused);
    // Takes out the aoMultiSelect bit alone and keeps the other options. The repository button
    // works on the one focused node.
    tree->SetOptions(tree->Options() & ~TdxTreeListOptions(aoMultiSelect));
}

// Locks the access-bit cells of rows that are no resources: handled says that the question is
// answered, editable that the answer is no. For other cells both flags stay as they came. The
// drawing handler blanks the same cells by the same node type, so the two tests have to agree.
void TEmployeeFilteringTree::EmployeeFilterTreeOverrideCellEditing(TdxTreeListNode *node, const QString &key,
                                                                   bool &handled, bool &editable)
{
    if (GetNodeType(node) != pmeRESOURCE && isAccessKey(key)) {
        handled = true;
        editable = false;
    }
}

void TEmployeeFilteringTree::EmployeeFilterTreeOverrideUpdateEx(const QString &uid, const QString &key,
                                                                const Variant &value, TdxTreeListNode *node,
                                                                int columnIndex)
{
    TQelTreeList *tree = EmployeeFilterTree;
    // The question needs an access-bit field, a known signed-in user and a row that is this user's
    // own. With an empty UserId it never comes up, and changes to other rows or fields go straight
    // to the broker.
    if (isAccessKey(key) && !UserId.isEmpty() && uid == UserId) {
        const QString question = ownAccessQuestion(key, value);
        // No is the default: a stray Return keeps the user's own access.
        if (!question.isEmpty() && QVNDialogs::MessageDlgDefault(question, QVNDialogs::mtConfirmation,
                                                                 {QVNDialogs::mbYes, QVNDialogs::mbNo},
                                                                 QVNDialogs::mbNo) != QVNDialogs::mrYes) {
            // The text of a set bit goes back into the cell, and the return keeps the change from
            // the broker.
            node->SetStrings(columnIndex, QStringLiteral("Y"));
            return;
        }
    }
    tree->Broker.call(QStringLiteral("Update"),
                      {uid, key, value, tree->Broker.get(QStringLiteral("brokerType"))});
}

// Edits the focused row's repository list in the picker. The list travels as the cell's text: it
// is read before the picker opens, and after OK the picker's list goes into the cell and to
// UpdateValue under the column's own key. On any other result nothing is written.
void TEmployeeFilteringTree::colQelRepositoryEditButtonClick()
{
    TQelTreeList *tree = EmployeeFilterTree;
    TdxTreeListNode *node = tree->FocusedNode();
    TQelNodeData *data = GetNodeData(node);
    if (!data)
        return;
    const int index = colQelRepository->Index();
    const QString list = node->Strings(index);
    TSelectRepositoryFrm picker(this);
    picker.SetupSelection(data->ElementType, list);
    // An open cell edit is finished before the modal picker runs, so that it cannot be posted
    // later over the picker's result.
    tree->PostEdit();
    if (ExecuteModal(&picker) != QVNDialogs::mrOk)
        return;
    node->SetStrings(index, picker.SelectedList);
    tree->UpdateValue(data->Uid, QStringLiteral("DESCRIPTION"), Variant(picker.SelectedList), true, node,
                      index);
}
