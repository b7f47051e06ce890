// Mouse, focus and in-place editing of the tree list: presses, moves, releases, clicks, the focus
// change and set-focused-node steps, the may-edit test, editing options, posting, exit of the
// focus, the start and end of a drag, tab stop, resizing, column widths and scroll information.
#include "treelist/QelTreeList.h"
#include "treelist/QelTreeListHooks.h"
#include "treelist/QelTreeListMouseEditing.h"
#include "ui/QelWebHint.h"

#include "columns/typed/QelColumns.h"
#include "platform/controls/SingleLine.h"
#include "platform/window/DragImage.h"
#include "platform/window/MessageBeep.h"

#include "core/QelElementUtils.h"
#include "platform/treelistbase/TdxTreeListModel.h"
#include "platform/treelistbase/TdxTreeListView.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <utility>

// Turns mouse input on the tree list into focus moves, in-place edits and node drags. A plain
// press sets DeferFocus, which makes ChangeFocus return at once, so the focus can wait for the
// release and a press that becomes a drag need not move it. FocusGuard stops re-entry into
// ChangeFocus, Dragging and SkipNextFocusChange silence focus notices around a drag, and
// OptionsChanging keeps the editor open while options are switched. An edit is admitted by
// CanEditNode, which prepares the options, and leaves through PostEditor, which checks the value,
// lets the base class post it and then calls ResetOptions. EndDrag has to follow a drag, because
// it clears the flags that block releases and clicks.
QPointer<TQelTreeList> TQelTreeList::CurrentDragSource;

namespace
{
// The rights words in which a column's write bits are tested, in order.
constexpr int WriteWords[6] = {3, 4, 6, 7, 8, 21};

// Gives null for a null node and also for a node whose data is of another class, so callers need
// just one null test.
TQelNodeData *existingNodeData(TdxTreeListNode *node)
{
    return node ? dynamic_cast<TQelNodeData *>(node->Data()) : nullptr;
}

// Hits on the expand button, headers or empty space do not count, even when the hit carries a
// node.
bool isNodeRowHit(const TdxTreeListHitInfo &hit)
{
    return hit.node && (hit.hitType == htIcon || hit.hitType == htLabel);
}

// The picture a node drag shows beside the mouse: the node's image and caption on the tree's colour.
QPixmap nodeDragImage(const TQelTreeList &tree, TdxTreeListNode *node)
{
    // With a default row height of 18 the picture is 24 high and the icon starts at y = 4. An icon
    // moves the caption from x = 22 to 40, which leaves 88 of the 128 pixels before the text is
    // elided.
    const int height = tree.DefaultRowHeight + 6;
    QPixmap pixmap(128, height);
    pixmap.fill(tree.palette().color(QPalette::Base));
    QPainter p(&pixmap);
    int x = 22;
    const int image = node->ImageIndex();
    if (image >= 0 && image < tree.Images.size()) {
        tree.Images.at(image).paint(&p, QRect(x, (height - 16) / 2, 16, 16));
        x += 18;
    }
    p.setFont(tree.font());
    p.setPen(tree.palette().color(QPalette::Text));
    const QString caption = QFontMetrics(tree.font()).elidedText(node->Strings(0), Qt::ElideRight, 128 - x);
    p.drawText(QRect(x, 0, 128 - x, height), Qt::AlignVCenter | Qt::TextSingleLine, caption);
    return pixmap;
}

} // namespace

void TQelTreeList::initMouseEditing()
{
    QObject *context = m_mouseEditing->Context();
    // The tree list starts its click-to-edit delay from its click step, not from the release.
    PlatformClickToEdit = false;
    m_mouseEditing->InstallEventHandling();
    const auto tabStop = [this] { updateTabStop(); };
    // The tab stop depends on whether a row shows at the top, so whatever changes the row count or
    // the scroll position recomputes it. Using the context object as receiver ends these
    // connections when that object is destroyed.
    connect(Model(), &QAbstractItemModel::rowsInserted, context, tabStop);
    connect(Model(), &QAbstractItemModel::rowsRemoved, context, tabStop);
    connect(Model(), &QAbstractItemModel::modelReset, context, tabStop);
    connect(Model(), &QAbstractItemModel::layoutChanged, context, tabStop);
    connect(View()->verticalScrollBar(), &QScrollBar::valueChanged, context, tabStop);
    updateTabStop();
}

// Compares by display order, not by column index: with a visible order of 2, 0, 1 a focused column
// 2 gives true and a focused column 0 gives false. No valid focused column, or no visible column,
// gives false.
bool TQelTreeList::isFirstColumnFocused() const
{
    const int column = FocusedColumn();
    if (column < 0 || column >= ColumnCount())
        return false;
    const std::vector<int> order = VisibleColumnOrder();
    return !order.empty() && order.front() == column;
}

// Returns true when a date editor is open and its text does not validate. The editor then stays
// open with its text selected and takes the keyboard focus back, and the caller must stop what it
// was doing.
bool TQelTreeList::RefuseInvalidDate()
{
    TdxInplaceEdit *editor = InplaceEditor();
    if (!editor || !editor->IsDateEditor() || editor->ValidateEdit())
        return false;
    editor->SelectAll();
    QWidget *widget = editor->Widget();
    if (widget && widget->isVisible() && widget->isEnabled())
        widget->setFocus();
    return true;
}

// ---------------------------------------------------------------- mouse

void TQelTreeList::MousePress(const TdxTreeListHitInfo &hit, Qt::MouseButton button,
                              Qt::KeyboardModifiers modifiers)
{
    pressSteps(hit, button, modifiers, false);
}

void TQelTreeList::pressSteps(const TdxTreeListHitInfo &hit, Qt::MouseButton button,
                              Qt::KeyboardModifiers modifiers, bool doublePress)
{
    if (RefuseInvalidDate()) {
        // Records that this press was used up by the refused edit; the rest of the press steps are
        // skipped, so neither focus nor selection changes.
        m_mouseEditing->PressKeptRefusedEdit = true;
        return;
    }
    if (HintTimer()->isActive())
        HintTimer()->stop();

    // MouseMoveWithButtons measures the drag distance from this point.
    PressPoint = hit.pos;
    // Presses with Shift or Ctrl and right presses move the focus at once; other presses leave it
    // to MouseRelease. This has to be set before the base press below, which would otherwise be
    // free to change the focus through ChangeFocus.
    DeferFocus = !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) && button != Qt::RightButton;
    m_mouseEditing->LeftPressPending = button == Qt::LeftButton;

    TdxTreeListHitInfo at = hit;
    if (NamingNewNode || Editing()) {
        TdxTreeListNode *edited = FocusedNode();
        const TdxInplaceEdit *editor = InplaceEditor();
        // The press ends the edit as Enter would.
        KeyPress(Qt::Key_Return, modifiers & ~Qt::ControlModifier, QString());
        // The press has ended an edit, so the focus move to another row below happens now and the
        // release has nothing left to do.
        DeferFocus = false;
        // A refused text keeps its editor, or gets it back once the press is done when the server
        // refused it, and the press goes no further: its message was shown once.
        m_mouseEditing->PressKeptRefusedEdit =
            (editor && InplaceEditor() == editor && FocusedNode() == edited) || m_refusedEdit.Node;
        if (m_mouseEditing->PressKeptRefusedEdit)
            return;
        // Ending the edit may have rebuilt the rows: the point is tested again.
        if (hit.hasPos)
            at = GetHitInfo(hit.pos);
        if (AlwaysImmediateEdit) {
            TdxTreeList::MousePress(at, button, modifiers);
        } else if (isNodeRowHit(at) && at.node != edited) {
            // A press on another row moves there, with no editor left open behind it.
            if (Editing())
                PostEdit();
            // PostEdit can leave the editor open when the value is refused; the focus then stays
            // on the edited row.
            if (!Editing()) {
                TdxTreeList::MousePress(at, button, modifiers);
                LastFocusedNode = nullptr; // a first click on that row: it opens no editor
            }
        }
    } else if (!(doublePress && hit.hitType == htButton)) {
        // The expand button of a double press toggles in the double-click step.
        TdxTreeList::MousePress(hit, button, modifiers);
    }
    // A right press opens the header menu from the event filter, before the press arrives here.

    if (at.node && FocusedNode() && !FocusedNode()->Selected()) {
        // The focused node has lost its selection, so waiting for the release is given up:
        // ChangeFocus would do nothing while DeferFocus is set.
        DeferFocus = false;
        ChangeFocus(at.node, at.column >= 0 ? at.column : FocusedColumn(), true, button == Qt::RightButton);
        // ChangeFocus can be vetoed by onBeforeSetFocusedNode. The selection follows only if the
        // focus really arrived, so the two do not drift apart.
        if (FocusedNode() == at.node) {
            ClearSelection();
            SelectNode(at.node, true);
        }
    }

    if (doublePress) {
        if ((hit.hitType == htColumn || hit.hitType == htColumnEdge) && hit.column >= 0 &&
            OnAfterDbClickColumnEdge)
            OnAfterDbClickColumnEdge(this, hit.column);
        else if ((hit.hitType == htBand || hit.hitType == htBandEdge) && hit.band >= 0 &&
                 OnAfterDbClickBandEdge)
            OnAfterDbClickBandEdge(this, hit.band);
    }
}

void TQelTreeList::MouseMoveWithButtons(const TdxTreeListHitInfo &hit, Qt::MouseButtons buttons,
                                        Qt::KeyboardModifiers modifiers)
{
    // Starting a drag sets this flag; the first move or focus change that comes afterwards uses it
    // up and is dropped.
    if (SkipNextFocusChange) {
        SkipNextFocusChange = false;
        return;
    }
    if (FocusGuard)
        return;

    if (buttons & Qt::LeftButton && PressedNode()) {
        if (!Editable)
            return;
        const QPoint delta = hit.pos - PressPoint;
        // The mouse must travel more than 5 pixels on one axis: a move of (5, 5) is still a click,
        // (6, 0) asks for a drag.
        if (std::abs(delta.x()) > 5 || std::abs(delta.y()) > 5) {
            TdxTreeListNode *pressed = PressedNode();
            // Dragging is opt-in: without an OnCanDrag handler, or with one that leaves this value
            // alone, no drag starts.
            bool canDrag = false;
            if (OnCanDrag) {
                QString uid;
                GetNodeUid(pressed, uid);
                OnCanDrag(this, uid, TQelElementType(GetNodeType(pressed)), pressed, canDrag);
            }
            if (canDrag) {
                Dragging = true;
                // Both flags are set before the drag begins, since DoChangeNode may be reached
                // while it starts and must not announce a selection change.
                SkipNextFocusChange = true;
                BeginNodeDrag();
            }
            // The press is given up whether or not the drag was allowed. After a refusal the move
            // goes on to the header and hover handling below.
            CancelPress();
            if (canDrag)
                return;
        }
    }

    bool handled = false;
    if ((hit.hitType == htColumn || hit.hitType == htColumnEdge || hit.hitType == htFilterButton) &&
        hit.column >= 0 && OnMouseOverHeader) {
        int left = 0;
        int width = 0;
        GetColumnHeaderBounds(hit.column, left, width);
        OnMouseOverHeader(this, modifiers, hit.pos.x(), hit.pos.y(), hit.column, left, width, handled);
    } else if ((hit.hitType == htBand || hit.hitType == htBandEdge) && hit.band >= 0 && OnMouseOverBand) {
        const QRect band = BandHeaderRect(hit.band);
        OnMouseOverBand(this, modifiers, hit.pos.x(), hit.pos.y(), hit.band, band.left(), band.width(),
                        handled);
    }
    // A header or band handler that sets handled suppresses both the base move and the hover step.
    if (handled)
        return;
    TdxTreeList::MouseMove(hit);
    HoverMouseMove(hit);
}

void TQelTreeList::MouseRelease(const TdxTreeListHitInfo &hit, Qt::MouseButton button)
{
    // Cleared first, so that a release that ends in the drag branch cannot leave an old value
    // behind.
    m_mouseEditing->ReleaseOnFocusedCell = false;
    if (Dragging) {
        DeferFocus = false;
        return;
    }
    // Completes the focus move that the press put off. LeftPressPending makes sure the left press
    // was seen here, and DeferFocus is already false if the press moved the focus itself or was
    // made with Shift or Ctrl.
    if (button == Qt::LeftButton && m_mouseEditing->LeftPressPending && DeferFocus && isNodeRowHit(hit)) {
        // Must come before ChangeFocus, which returns without effect while DeferFocus is set.
        DeferFocus = false;
        TdxTreeListNode *before = FocusedNode();
        ChangeFocus(hit.node, hit.column >= 0 ? hit.column : FocusedColumn(), true, false);
        // ChangeFocus has just stored the node in LastFocusedNode. Clearing it again marks this as
        // the first click on a newly focused row, which opens no editor.
        if (hit.node != before)
            LastFocusedNode = nullptr;
        // A release on the icon selects the row and closes a running edit, even when the row
        // already had the focus.
        if (hit.hitType == htIcon) {
            LastFocusedNode = nullptr;
            PostEdit();
        }
        if (!hit.node->Selected()) {
            ClearSelection();
            SelectNode(hit.node, true);
        }
    }
    m_mouseEditing->LeftPressPending = false;
    TdxTreeList::MouseRelease(hit, button);
    // Taken after the focus move and the base release, so it compares the hit with the final
    // focused node and column.
    m_mouseEditing->ReleaseOnFocusedCell =
        isNodeRowHit(hit) && hit.node == FocusedNode() && hit.column >= 0 && hit.column == FocusedColumn();
    m_mouseEditing->ReleasePos = hit.pos;
    // Runs from the event loop, after this release has been fully handled. The handler is tested
    // again because it may have been removed in the meantime, and the call is dropped if the
    // context object is destroyed first.
    if (OnAfterSelection)
        QTimer::singleShot(0, m_mouseEditing->Context(), [this] {
            if (OnAfterSelection)
                OnAfterSelection(this);
        });
    // Also covers releases outside a row, where the branch above did not run; a flag left set
    // would block later focus changes.
    DeferFocus = false;
}

// Runs the edit step only for an editable tree, and does nothing beyond cancelling the hint during
// a drag or without a focused node.
void TQelTreeList::Click(Qt::KeyboardModifiers modifiers)
{
    if (TheWebHint)
        TheWebHint->CancelHint();
    if (Dragging || !FocusedNode())
        return;
    if (Editable)
        m_mouseEditing->EditableClick(modifiers, isFirstColumnFocused(), !ClickLeavesFocus());
    TdxTreeList::Click(modifiers);
}

void TQelTreeList::MouseDoublePress(const TdxTreeListHitInfo &hit, Qt::MouseButton button,
                                    Qt::KeyboardModifiers modifiers)
{
    // The first click of the pair may have started the delayed opening of an editor; a double
    // press cancels it.
    ClickEditTimer()->stop();
    if (button == Qt::LeftButton && !NamingNewNode) {
        if (hit.hitType == htButton && hit.node) {
            if (hit.node->Expanded())
                CollapseNode(hit.node);
            else
                ExpandNode(hit.node);
        } else if (isNodeRowHit(hit) && OnDblClick) {
            OnDblClick(this);
        }
    }
    // The flag keeps a hit on the expand button from the base press, which would otherwise see the
    // node just toggled above, and enables the header and band double-click events.
    pressSteps(hit, button, modifiers, true);
}

// ---------------------------------------------------------------- focus

void TQelTreeList::DoChangeNode(TdxTreeListNode *oldNode, TdxTreeListNode *node)
{
    if (SkipNextFocusChange) {
        SkipNextFocusChange = false;
        return;
    }
    if (Dragging)
        return;
    TQelNodeData *oldData = existingNodeData(oldNode);
    TQelNodeData *newData = existingNodeData(node);
    TdxTreeListNode *root = node;
    while (root && root->Parent())
        root = root->Parent();
    TQelNodeData *rootData = existingNodeData(root);
    if (OnChangeBrokerSelection)
        OnChangeBrokerSelection(oldData, newData, rootData);
    // While a new node is being named the selection handlers stay silent, though the broker
    // handler above has still been told.
    if (!NamingNewNode) {
        if (OnSelectionChanged)
            OnSelectionChanged(oldData, newData, rootData);
        if (OnNodeSelectionChanged)
            OnNodeSelectionChanged(oldNode, node);
    }
    TdxTreeList::DoChangeNode(oldNode, node);
}

// Callers cannot assume the focus moved: a deferred press, a change already running or a veto
// leaves it where it was. A drop goes ahead in spite of DeferFocus.
void TQelTreeList::ChangeFocus(TdxTreeListNode *node, int column, bool makeVisible, bool fromRightPress)
{
    if ((DeferFocus && !Dropping) || FocusGuard)
        return;
    bool allow = true;
    // The handler is asked only when a node already has the focus, so the first focus cannot be
    // vetoed here.
    if (FocusedNode() && onBeforeSetFocusedNode)
        onBeforeSetFocusedNode(this, FocusedNode(), allow);
    if (!allow)
        return;
    {
        // Handlers run by the base step could ask for another focus change; the guard turns these
        // away, and the scope guard lifts it on each way out, exceptions included.
        FocusGuard = true;
        const auto endGuard = qScopeGuard([this] { FocusGuard = false; });
        TdxTreeList::ChangeFocus(node, column, makeVisible, fromRightPress);
    }
    LastFocusedNode = node;
}

// Reports the view's present policy, not the stored wish: after SetTabStop(true) on an empty tree
// this is still false, until rows appear.
bool TQelTreeList::TabStop() const
{
    return View()->focusPolicy() & Qt::TabFocus;
}

void TQelTreeList::SetTabStop(bool value)
{
    SavedTabStop = value;
    updateTabStop();
}

void TQelTreeList::updateTabStop()
{
    if (DesignTime)
        return;
    // With no rows, TopIndex 0 is not below RowCount 0, so Tab passes over the empty tree.
    // SavedTabStop keeps the wish and the stop returns with the first row.
    const bool on = SavedTabStop && TopIndex() < RowCount(); // a row shows at the top
    const Qt::FocusPolicy policy = View()->focusPolicy();
    // Just the tab bit is changed, so focus by click or wheel stays as it was set.
    View()->setFocusPolicy(on ? Qt::FocusPolicy(policy | Qt::TabFocus)
                              : Qt::FocusPolicy(policy & ~Qt::TabFocus));
}

// ---------------------------------------------------------------- editing

void TQelTreeList::CanEditNode(TdxTreeListNode *node, bool &allow)
{
    TdxTreeList::CanEditNode(node, allow);
    if (!allow)
        return;
    if (!Editable) {
        allow = false;
        return;
    }
    const int columnIndex = FocusedColumn();
    TdxTreeListColumn *column =
        columnIndex >= 0 && columnIndex < ColumnCount() ? Columns(columnIndex) : nullptr;
    bool handled = false;
    bool editable = column && !column->ReadOnly;
    TQelColumnWriteRights rights;
    const auto &writeRights = TreeListHooks().GetColumnWriteRights;
    // Without write rights known for the column neither the override handler nor the security test
    // below runs, and the column's ReadOnly flag alone decides.
    const bool secured = column && writeRights && writeRights(column, rights);
    if (OverrideCellEditing && secured) {
        QString uid;
        GetNodeUid(node, uid);
        OverrideCellEditing(this, node, uid, node ? GetNodeType(node) : 0, rights.Key, columnIndex, handled,
                            editable);
    }
    bool canWrite = true;
    TQelNodeData *data = existingNodeData(node);
    if (UseSecurity && data && data->Security && secured) {
        canWrite = false;
        // One matching bit is enough and ends the loop. Entry i of WriteBits is tested in word
        // WriteWords[i], so entry 2 is looked up in word 6; WriteBits must not be longer than that
        // table.
        for (size_t i = 0; i < rights.WriteBits.size() && !canWrite; ++i)
            canWrite = data->Security->HasBit(WriteWords[i], rights.WriteBits[i]);
    }
    if (!handled && column) {
        allow = !column->ReadOnly && canWrite;
    } else if (handled) {
        allow = editable;
        // The handler has forbidden the cell, so an edit that is still open is posted first.
        if (!editable)
            PostEdit();
    }
    if (InsertingNode || NamingNewNode)
        allow = true;
    if (!allow)
        return;
    m_mouseEditing->WatchWhileEditing();
    // takeSingleLineValue compares against this text to tell an untouched value from a typed one.
    EditStartValue = Variant(node && column ? node->Strings(columnIndex) : QString());
    // The first visible column keeps the normal options even when immediate editing is on.
    if (ImmediateEdit && !isFirstColumnFocused())
        SwitchToImmediateEdit();
    else
        EnsureEditOptions();
}

bool TQelTreeList::CanShowEditor()
{
    if (!TdxTreeList::CanShowEditor())
        return false;
    const int column = FocusedColumn();
    return column >= 0 && column < ColumnCount() && !Columns(column)->ReadOnly;
}

void TQelTreeList::EnsureEditOptions()
{
    if (Deleting || Dropping || !QelNeedToResetOptions)
        return;
    const TdxTreeListOptions options = Options();
    if (options.testFlag(aoRowSelect) || !options.testFlag(aoEditing) || !options.testFlag(aoMultiSelect)) {
        // SetOptions can lead to HideEditor, which returns at once while this flag is set, so
        // switching options does not close the open editor.
        OptionsChanging = true;
        const auto endChanging = qScopeGuard([this] { OptionsChanging = false; });
        SetOptions((options & ~TdxTreeListOptions(aoRowSelect)) | aoMultiSelect);
    }
    if (!Options().testFlag(aoEnterShowEditor))
        SetOptions(Options() | aoEnterShowEditor);
}

void TQelTreeList::SwitchToImmediateEdit()
{
    // Guards direct callers as well: the immediate editor is not turned on from here for the first
    // visible column.
    if (isFirstColumnFocused()) {
        EnsureEditOptions();
        return;
    }
    if (Deleting || !QelNeedToResetOptions)
        return;
    const TdxTreeListOptions wanted =
        (Options() & ~TdxTreeListOptions(aoRowSelect)) | aoMultiSelect | aoImmediateEditor;
    if (Options() != wanted) {
        OptionsChanging = true;
        const auto endChanging = qScopeGuard([this] { OptionsChanging = false; });
        SetOptions(wanted);
    }
    if (!Options().testFlag(aoEnterShowEditor))
        SetOptions(Options() | aoEnterShowEditor);
}

void TQelTreeList::ResetOptions()
{
    if (Deleting || !QelNeedToResetOptions)
        return;
    // Has to come before OptionsChanging is set below, since HideEditor ignores calls made under
    // that flag.
    HideEditor();
    TdxTreeListOptions wanted =
        (Options() | aoEditing | aoTabs | aoTabThrough | aoMultiSelect) & ~TdxTreeListOptions(aoRowSelect);
    // The immediate editor lasts for one edit unless AlwaysImmediateEdit is set.
    if (!AlwaysImmediateEdit)
        wanted &= ~TdxTreeListOptions(aoImmediateEditor);
    if (Options() != wanted) {
        OptionsChanging = true;
        const auto endChanging = qScopeGuard([this] { OptionsChanging = false; });
        SetOptions(wanted);
    }
    const TdxTreeListOptions entry{aoEnterThrough, aoEnterShowEditor, aoAutoSearch};
    if ((Options() & entry) != entry)
        SetOptions(Options() | entry);
    HideFocusRect = false;
}

void TQelTreeList::HideEditor()
{
    if (OptionsChanging)
        return;
    TdxTreeList::HideEditor();
}

namespace
{
// The editor of a one-line value: a typed text column's editor that says so, or a line editor.
bool holdsOneLine(TdxInplaceEdit &editor)
{
    if (auto *typed = dynamic_cast<QelInplaceTreelistEdit *>(&editor))
        return typed->SingleLine();
    return dynamic_cast<TdxInplaceTextEdit *>(&editor) != nullptr;
}
} // namespace

bool TQelTreeList::takeSingleLineValue(TdxInplaceEdit &editor)
{
    // A one-line value drops a line end after it and refuses an inner one; a note keeps its lines. A
    // text as loaded is left as it is: an editor opened and left sends nothing.
    if (!holdsOneLine(editor))
        return true;
    QString value = editor.Text();
    // A text equal to the start value passes even with line breaks in it, so loaded data that
    // already holds some can still be left without an error.
    if (!HoldsLineBreak(value) || Variant(value) == EditStartValue)
        return true;
    // TakeSingleLine changes the value in place: "abc" with a line end after it becomes "abc" and
    // is written back to the editor, while a break between "a" and "b" beeps and keeps the editor
    // open.
    if (!TakeSingleLine(value)) {
        MessageBeep();
        return false;
    }
    editor.SetText(value);
    return true;
}

// Returns false when the value is refused, by the date test, the one-line test or the base class.
// With no editor open there is nothing to post, which counts as success.
bool TQelTreeList::PostEditor()
{
    TdxInplaceEdit *editor = InplaceEditor();
    if (!editor)
        return true;
    if (RefuseInvalidDate())
        return false;
    if (!takeSingleLineValue(*editor))
        return false;
    const bool posted = TdxTreeList::PostEditor();
    // A column made writable for a single edit becomes read-only again here; -1 means there is
    // none. The index is checked because the column count may have shrunk since.
    if (TempWritableColumn >= 0) {
        if (TempWritableColumn < ColumnCount())
            Columns(TempWritableColumn)->ReadOnly = true;
        TempWritableColumn = -1;
    }
    // Resetting the options hides the editor: a refused text keeps it open.
    if (posted && !OptionsChanging)
        ResetOptions();
    return posted;
}

// ---------------------------------------------------------------- drag

void TQelTreeList::BeginNodeDrag()
{
    if (!Editable)
        return;
    CurrentDragSource = this;
    std::unique_ptr<TQelDragObject> dragObject;
    if (TdxTreeListNode *pressed = PressedNode()) {
        Dragging = true;
        QString uid;
        GetNodeUid(pressed, uid);
        dragObject = std::make_unique<TQelDragObject>(
            this, std::make_unique<TBaseElementEventObject>(uid, GetNodeType(pressed)));
        dragObject->Caption = pressed->Strings(0);
        // The image is attached while this method still owns the drag object; BeginDrag below
        // takes ownership of it.
        SetDragImage(dragObject.get(), nodeDragImage(*this, pressed));
        SetDragNode(pressed);
    }
    TdxTreeList::BeginNodeDrag();
    // Without a pressed node the base step has run but there is no object to hand to the drag
    // manager.
    if (!dragObject)
        return;
    if (DependencyDrag)
        dragObject->DependencyDrag = true;
    TDragManager::Instance().BeginDrag(this, std::move(dragObject), QCursor::pos());
}

void TQelTreeList::EndDrag(TDragObject *, QWidget *, int, int)
{
    const bool editorWasOpen = Editing();
    SkipNextFocusChange = false;
    Dragging = false;
    DeferFocus = false; // the release went to the drag
    m_mouseEditing->LeftPressPending = false;
    ResetOptions();
    ClearDropHighlight();
    TdxTreeList::EndNodeDrag();
    if (editorWasOpen && Editing() && InplaceEditor()->Widget()->isVisible()) {
        InplaceEditor()->Widget()->show();
        InplaceEditor()->SelectAll();
    }
    // Announces the focused node again, as changes during the drag were kept silent. Dragging and
    // SkipNextFocusChange must already be cleared, or this call would return without telling the
    // handlers.
    DoChangeNode(FocusedNode(), FocusedNode());
    ClearDropTarget();
    CurrentDragSource = nullptr;
}

// ---------------------------------------------------------------- size, widths, bands, scrolling

void TQelTreeList::resizeEvent(QResizeEvent *event)
{
    TdxTreeList::resizeEvent(event);
    // When all rows fit, the list goes back to the top: 8 rows on a page of 10 with top index 3
    // would otherwise leave the first three rows scrolled out of view.
    if (RowCount() <= RowsPerPage() && TopIndex() > 0)
        SetTopIndex(0);
}

void TQelTreeList::ColumnResizedByUser(int column, int oldWidth)
{
    TdxTreeList::ColumnResizedByUser(column, oldWidth);
    TdxTreeListColumn *c = Columns(column);
    int width = c->Width();
    // A column with Sizing set is held to its minimum: dragged to 25 with a MinWidth of 40 it ends
    // at 40, and the handler below receives 40.
    if (c->Sizing) {
        width = std::max(width, c->MinWidth);
        c->SetWidth(width);
    }
    if (OnColumnWidthChanged)
        OnColumnWidthChanged(this, column, width);
    // Resizing a column in a left-fixed band does not mark the layout as modified.
    if (BandFixedOf(c->BandIndex()) != bfLeft)
        SetLayoutModified(true);
}

void TQelTreeList::ColumnWidthsChanged()
{
    if (OnChangedColumnsWidth)
        OnChangedColumnsWidth(this);
}

// Accepts hidden bands only; one already shown, one with DisableCustomizing set or an index out of
// range gives false.
bool TQelTreeList::CanCustomizeBand(int band)
{
    return band >= 0 && band < BandCount() && !Bands(band)->Visible() && !Bands(band)->DisableCustomizing;
}

TdxScrollInfo TQelTreeList::GetVertScrollInfo()
{
    TdxScrollInfo info;
    const int rows = RowCount();
    info.Min = 0;
    info.Page = std::max(1, RowsPerPage());
    // 100 rows on a page of 20 give a range from 0 to 99. With 20 rows they all fit, so there is
    // no range and Max is 0. Page is at least 1, even when the view is too low for a row.
    info.HasRange = rows > info.Page;
    info.Max = info.HasRange ? rows - 1 : 0;
    return info;
}
