/*
 * Builds, loads, and takes down the broker-bound tree list, leaving hints, dragging, deletion,
 * filtering and mouse editing to helper objects. Construction wires the helpers and queues
 * ensureLoaded, so that the owner can set properties before Loaded reads them. Teardown runs in a
 * fixed order: the open edit is posted, the helpers stop, the layout is saved, and only then are
 * the filter and the root rights freed. A single node's removal goes through DeleteNodeStep, which
 * first clears the pointers held to it.
 */
#include "treelist/QelTreeList.h"
#include "treelist/QelTreeListDeleteSession.h"
#include "treelist/QelTreeListHooks.h"
#include "treelist/QelTreeListMouseEditing.h"

#include "treelist/QelTreeListSchedule.h"
#include "treelist/csv/QelTreeListCsvExport.h"
#include "treelist/dragdrop/QelTreeListDragDrop.h"
#include "treelist/filter/QelTreeListFilterState.h"
#include "treelist/hints/QelTreeListHints.h"
#include "ui/QelWebHint.h"

#include "columns/typed/QelColumns.h"
#include "core/QelApplicationForm.h"
#include "core/QelNumberTexts.h"
#include "platform/treelistbase/TdxTreeListView.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTimer>

bool TQelTreeList::SkipNextFocusChange = false;

// The reference members name fields inside the helpers, so each helper must be declared before the
// references to it: members are initialized in the order of declaration, not of this list. A
// helper must not be replaced later, or its references would dangle.
TQelTreeList::TQelTreeList(QWidget *parent)
    : TdxTreeList(parent), m_hints(std::make_unique<TQelTreeListHints>(*this)),
      m_dragDrop(std::make_unique<TQelTreeListDragDrop>(*this)),
      m_deleteSession(std::make_unique<TQelTreeListDeleteSession>(*this)),
      CanDeleteNode(m_deleteSession->CanDeleteNode),
      AllowMultiSelectDelete(m_deleteSession->AllowMultiSelectDelete),
      CopyAllowed(m_deleteSession->CopyAllowed), QelMultiSelectMove(m_deleteSession->QelMultiSelectMove),
      Deleting(m_deleteSession->Deleting), Dropping(m_dragDrop->Dropping),
      MultiDeleting(m_deleteSession->MultiDeleting), YesToAll(m_deleteSession->YesToAll),
      NoToAll(m_deleteSession->NoToAll), AltDropMode(m_dragDrop->AltDropMode),
      ExpandAfterMove(m_dragDrop->ExpandAfterMove),
      RefreshFolderAfterMove(m_dragDrop->RefreshFolderAfterMove), HintPause(m_hints->Pause),
      HScrollStep(m_hints->ScrollStep), m_filterState(std::make_unique<TQelTreeListFilterState>(*this)),
      Filter(m_filterState->Filter), FilterValues(m_filterState->FilterValues)
{
    m_scheduleHost = std::make_unique<TQelTreeListScheduleHost>(*this);
    SetInfiniteScroll(true);
    SetOptions(Options());
    DrawCellQelStyleColor = palette().color(QPalette::Dark);

    connect(m_hints->Timer(), &QTimer::timeout, this, &TQelTreeList::HintTimerFired);

    m_mouseEditing = std::make_unique<TQelTreeListMouseEditing>(*this);

    // The tab stop it was given is kept and held by its view while a row shows. The view is what
    // takes the focus; the frame around it is never a stop of its own.
    SavedTabStop = (focusPolicy() | View()->focusPolicy()) & Qt::TabFocus;
    setFocusPolicy(Qt::FocusPolicy(focusPolicy() & ~Qt::TabFocus));
    if (!DesignTime)
        View()->setFocusPolicy(Qt::FocusPolicy(View()->focusPolicy() & ~Qt::TabFocus));

    // Right presses on the headers and the rows may open the header menu.
    Header()->viewport()->installEventFilter(this);
    View()->viewport()->installEventFilter(this);
    if (QWidget *bands = BandHeaderWidget())
        bands->installEventFilter(this);

    initMouseEditing();
    m_hints->InstallEventHandling();

    // The owner sets the properties right after construction; the loaded step follows them.
    QMetaObject::invokeMethod(this, &TQelTreeList::ensureLoaded, Qt::QueuedConnection);
}

TQelTreeList::~TQelTreeList()
{
    // Set before the open edit is posted, so that a post the server refuses does not open its
    // editor again in a list being destroyed.
    m_goingAway = true;
    // The text of an editor still open reaches the store through its column's rules; a refused one
    // has said why. A new row being named is not created from a list that goes away (DestroyWnd).
    try {
        // An exception leaving a destructor would end the program, so a failed post is only
        // logged.
        if (!NamingNewNode)
            m_mouseEditing->PostOpenEditor();
    } catch (const std::exception &e) {
        qWarning("open edit of %s not posted: %s", qPrintable(objectName()), e.what());
    }
    m_mouseEditing->StopWatching();
    DestroyWnd();
    // A drag from this tree list ends with it: the target under the mouse is left.
    if (TDragManager::Instance().DragSource() == this)
        TDragManager::Instance().Cancel();
    m_hints->Shutdown();
    m_mouseEditing->Shutdown();
    RemoveGroupColumn(-1);
    // Saving comes before FreeFilter because the file takes the filter criteria too.
    if (!DesignTime && SaveSetting && !IniFileName.isEmpty()) {
        QFile file(IniFileName);
        // A write-protected preference file is made writable first.
        if (file.exists())
            file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
        try {
            LayoutChangedFlag = true; // with SaveSetting the layout is always kept
            SaveToIniFile(IniFileName);
        } catch (const std::exception &e) {
            qWarning("tree-list layout of %s not saved: %s", qPrintable(objectName()), e.what());
        }
    }
    FreeFilter();
    // Both owners may hold the same rights object; releasing one prevents a double delete. When
    // they differ, each frees its own.
    if (RootNodeData && RootNodeData->Security.get() == RootSecurity.get())
        (void)RootNodeData->Security.release(); // RootSecurity owns it
    RootSecurity.reset();
    RootNodeData.reset();
    Clipboard.Clear();
}

// Runs while the node is still alive, so that no helper or pending edit keeps a pointer to it.
void TQelTreeList::forgetInteractionNode(TdxTreeListNode *node)
{
    m_dragDrop->ForgetNode(node);
    m_hints->ForgetNode(node);
    // Dropping the whole record also makes RefusedEditPending false, so no editor opens on a freed
    // node.
    if (node == m_refusedEdit.Node)
        m_refusedEdit = {};
    if (node == m_reopeningNode)
        m_reopeningNode = nullptr;
}

// Called from the queued step and from showEvent; whichever comes first runs Loaded, and the other
// does nothing.
void TQelTreeList::ensureLoaded()
{
    if (!m_loadedDone)
        Loaded();
}

void TQelTreeList::showEvent(QShowEvent *event)
{
    ensureLoaded();
    TdxTreeList::showEvent(event);
}

void TQelTreeList::Loaded()
{
    // Set first, so a call to ensureLoaded from within the steps below does not start Loaded
    // again.
    m_loadedDone = true;
    // Without a data folder IniFileName is left as it is; the destructor saves no layout while it
    // is empty.
    if (!DesignTime && !AppFormX.DataDir.isEmpty()) {
        EnsureSettingsFolders();
        QString folder = AppFormX.SettingsDir;
        // The slash is added only when absent: "/cfg" and a folder name "Main" give
        // "/cfg/Main/TreePreferences.ini".
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        IniFileName = folder + GetSettingsFolderName() + QStringLiteral("/TreePreferences.ini");
    }
    TdxTreeList::Loaded();
    // Starting from a copy of the current font keeps its other traits, such as bold.
    QFont uiFont = font();
    uiFont.setFamily(TGUISettings::FontName);
    uiFont.setPointSize(TGUISettings::FontSize);
    setFont(uiFont);
    // Replaces a highlight colour set before this step; a different one must be set afterwards.
    HighlightColor = palette().color(QPalette::Highlight);
}

// Only stores the broker; no load starts here.
void TQelTreeList::SetBroker(const Variant &broker)
{
    Broker = broker;
}

// The first column the hook accepts wins. The answer is 0 when the hook is unset or accepts none,
// and also when there are no columns, so check ColumnCount before using it.
int TQelTreeList::DefaultColumnIndex() const
{
    for (int i = 0; i < ColumnCount(); ++i)
        if (const auto &isDefault = TreeListHooks().IsDefaultTypedColumn; isDefault && isDefault(Columns(i)))
            return i;
    return 0;
}

// For an index out of range or an empty header rectangle left and width keep the caller's values,
// so set them before the call.
void TQelTreeList::GetColumnHeaderBounds(int columnIndex, int &left, int &width) const
{
    if (columnIndex < 0 || columnIndex >= ColumnCount())
        return;
    const QRect r = ColumnHeaderRect(columnIndex);
    if (r.isEmpty())
        return;
    left = r.left();
    width = r.width();
}

QWidget *TQelTreeList::FindParentOfClass(const QMetaObject &cls) const
{
    // The search begins at the parent, so the tree list never finds itself; a widget of a class
    // derived from cls counts as a match.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (w->metaObject()->inherits(&cls))
            return w;
    return nullptr;
}

TQelNodeData *TQelTreeList::FocusedNodeData() const
{
    return GetNodeData(FocusedNode());
}

void TQelTreeList::SetPopupMenu(QMenu *menu)
{
    // Without this the previous menu would go on cancelling the web hint when it opens.
    if (m_popupConnection)
        disconnect(m_popupConnection);
    m_popupMenu = menu;
    if (menu)
        m_popupConnection = connect(menu, &QMenu::aboutToShow, this, [] {
            if (TheWebHint)
                TheWebHint->CancelHint();
        });
}

// Bands are matched by ID, not by position, and a band that source lacks stays untouched.
void TQelTreeList::SetBands(const TCustomdxTreeListControl &source)
{
    for (int i = 0; i < source.BandCount(); ++i) {
        const TdxTreeListBand *from = source.Bands(i);
        TdxTreeListBand *to = nullptr;
        for (int j = 0; j < BandCount() && !to; ++j)
            if (Bands(j)->ID == from->ID)
                to = Bands(j);
        if (!to)
            to = AddBand();
        to->Assign(*from);
    }
}

void TQelTreeList::DeleteNodeStep(TdxTreeListNode *node)
{
    if (node == LastFocusedNode)
        LastFocusedNode = nullptr;
    forgetInteractionNode(node);
    // While the whole list is being cleared, the base's step gets the node with its data still
    // attached.
    if (ClearingNodes()) {
        TdxTreeList::DeleteNodeStep(node);
        return;
    }
    // The guard resets the flag on every way out, also when a handler throws.
    const auto endDeleting = qScopeGuard([this] { Deleting = false; });
    Deleting = true;
    if (auto *data = dynamic_cast<TQelNodeData *>(node->Data())) {
        // The pointer is nulled after the handler has taken the object, so nothing reached later
        // through the node data can free it again. Without a handler the object is not freed here.
        if (data->UserObject && FreeNodeObject) {
            FreeNodeObject(data->UserObject);
            data->UserObject = nullptr;
        }
        data->Security.reset();
        // Taking the data off the node and dropping it deletes it here, so data dangles from this
        // point and the base's step finds none on the node. Data of another type stays on the node
        // for the base.
        node->TakeData().reset();
    }
    TdxTreeList::DeleteNodeStep(node);
}
