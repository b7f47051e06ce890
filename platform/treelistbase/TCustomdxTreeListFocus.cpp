// The tree list base: focus and selection, expanding, sorting and editing.
#include "platform/treelistbase/TCustomdxTreeList.h"

#include "platform/treelistbase/TdxTreeListModel.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/KeyChar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace
{
// A closed in-place editor waiting, under the view's viewport, for the event loop to free it. The tree
// list's destructor frees the ones still waiting by this name, before the view that holds their widgets.
class TClosedInplaceEditor : public QObject
{
public:
    // The wrapper takes ownership of the editor, so deleting the wrapper frees both. As a child of
    // the viewport it cannot outlive the widget the editor was placed on.
    TClosedInplaceEditor(std::unique_ptr<TdxInplaceEdit> editor, QWidget *viewport)
        : QObject(viewport), m_editor(std::move(editor))
    {
        setObjectName(QStringLiteral("ClosedInplaceEditor"));
    }

private:
    std::unique_ptr<TdxInplaceEdit> m_editor;
};

// Tab and Shift+Tab typed into an in-place editor, before the focus chain takes them.
class TEditorTabWatch final : public QObject
{
public:
    // The callback receives true for a step backwards. The filter is a child of the object given
    // as parent and goes with it.
    TEditorTabWatch(QObject *parent, std::function<void(bool back)> tab)
        : QObject(parent), m_tab(std::move(tab))
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Tab with Ctrl is left alone and reaches the editor as usual. Shift+Tab can arrive as
        // Backtab or as Tab with Shift, so both forms are recognised.
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
            key->modifiers().testFlag(Qt::ControlModifier))
            return false;
        m_tab(key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier));
        // Returning true consumes the key; otherwise Qt would also move the keyboard focus to
        // another widget.
        return true;
    }

private:
    std::function<void(bool)> m_tab;
};

// The keys that press an open editor's button (its column's click key, F4, Alt+Down), before the
// editor or its list take them.
class TEditorButtonKeyWatch final : public QObject
{
public:
    TEditorButtonKeyWatch(QObject *parent, TdxTreeListColumn *column, std::function<void()> press)
        : QObject(parent), m_column(column), m_press(std::move(press))
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !m_column)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!m_column->IsButtonKey(key->key(), key->modifiers()))
            return false;
        m_press();
        return true;
    }

private:
    // A guarded pointer, because the column may be deleted while its editor is open. The filter
    // then lets the keys pass.
    QPointer<TdxTreeListColumn> m_column;
    std::function<void()> m_press;
};
} // namespace

// ---------------------------------------------------------------- focus and selection

bool TCustomdxTreeList::UsesPlatformFocusChange() const
{
    // Decides which of the two paths changeFocusImpl takes. The comparison is by exact class name,
    // so a class that reports another name gets the extended path even if it derives from one of
    // these.
    const QString name = ClassName();
    return name == QLatin1String("TQelTreeList") || name == QLatin1String("TQelDxDBGrid") ||
           name == QLatin1String("TdxDBGrid");
}

// Moves the focus within the same node, so no node change is announced. An open edit is posted
// first, since it belongs to the column being left.
void TCustomdxTreeList::SetFocusedColumn(int column)
{
    if (column < 0 || column >= ColumnCount() || column == m_focusedColumn)
        return;
    PostEditor();
    m_focusedColumn = column;
    syncViewCurrent();
}

// Counts nodes in GetNext order from TopNode, starting at 0, and gives -1 when no node is focused.
// Each call walks the tree up to the focused node.
int TCustomdxTreeList::FocusedAbsoluteIndex() const
{
    int i = 0;
    for (const TdxTreeListNode *n = TopNode(); n; n = n->GetNext(), ++i)
        if (n == m_focused)
            return i;
    return -1;
}

void TCustomdxTreeList::SetFocusedAbsoluteIndex(int index)
{
    TdxTreeListNode *n = TopNode();
    for (int i = 0; n && i < index; ++i)
        n = n->GetNext();
    // A negative index skips the loop and leaves the top node in n, so the index is tested again
    // here. An index past the end leaves n null. Both keep the present focus.
    if (n && index >= 0)
        SetFocusedNode(n);
}

void TCustomdxTreeList::ChangeFocus(TdxTreeListNode *node, int column, bool makeVisible, bool fromRightPress)
{
    changeFocusImpl(node, column, makeVisible, fromRightPress, true);
}

void TCustomdxTreeList::announce(TdxTreeListNode *oldNode, TdxTreeListNode *node)
{
    // Recorded before the handler runs, so a focus change made inside the handler is already
    // compared with this node.
    m_lastAnnounced = node;
    DoChangeNode(oldNode, node);
}

void TCustomdxTreeList::DoChangeNode(TdxTreeListNode *oldNode, TdxTreeListNode *node)
{
    if (OnChangeNode)
        OnChangeNode(this, oldNode, node);
}

// Moves the focus without asking or announcing; changeFocusImpl does both around it. If the open
// edit cannot be posted it returns with the focus unmoved, which callers notice by comparing
// m_focused with the node they passed. A null node is accepted and leaves no node focused.
void TCustomdxTreeList::platformMoveFocus(TdxTreeListNode *node, int column, bool makeVisible)
{
    TdxTreeListNode *old = m_focused;
    if (m_editor && (node != old || column != m_focusedColumn) && !PostEditor())
        return;
    m_focused = node;
    if (column >= 0 && column < ColumnCount())
        m_focusedColumn = column;
    // Without multi-selection the selection follows the focus. The other nodes lose their flags
    // before the list is replaced, and OnSelectionChanged is called only if the node was not
    // selected before.
    if (node && !m_options.testFlag(aoMultiSelect)) {
        for (TdxTreeListNode *n : m_selection)
            if (n != node) {
                n->m_selected = false;
                nodeChanged(n);
            }
        const bool had = node->m_selected;
        m_selection.assign(1, node);
        node->m_selected = true;
        if (!had && OnSelectionChanged)
            OnSelectionChanged(this);
    }
    if (node && makeVisible)
        MakeNodeVisible(node);
    if (old)
        nodeChanged(old);
    if (node)
        nodeChanged(node);
    syncViewCurrent();
}

// The shared core of focus changes: ask, wait if an update is running, move, then announce. With
// ask off OnChanging is not called, which CollapseNode uses after putting that question itself.
// The two paths differ in the order of these steps and in what they announce.
void TCustomdxTreeList::changeFocusImpl(TdxTreeListNode *node, int column, bool makeVisible,
                                        bool fromRightPress, bool ask)
{
    TdxTreeListNode *old = m_focused;
    if (UsesPlatformFocusChange()) {
        if (node == old && column == m_focusedColumn)
            return;
        if (ask && node != old && OnChanging) {
            bool allow = true;
            OnChanging(this, node, allow);
            if (!allow)
                return;
        }
        // During an update only the wanted node is noted. On this path OnChanging has already been
        // asked by now; on the extended path the wait comes before that question.
        if (IsUpdating()) {
            m_pendingFocus = node;
            return;
        }
        const int oldColumn = m_focusedColumn;
        platformMoveFocus(node, column, makeVisible);
        // An edit that could not be posted kept the old focus, so there is nothing to announce.
        if (m_focused != node)
            return;
        if (node != old)
            announce(old, node);
        else if (oldColumn != m_focusedColumn)
            syncViewCurrent();
        return;
    }

    // Extended focus change.
    if (!node)
        return;
    // Set before any question is asked, so it holds the earlier node even when the change is
    // refused below.
    m_nodeFocusedBeforeClick = old;
    // Asked even when the node is already focused, unlike OnChanging, which is called only for a
    // different node.
    if (QelCanChangeFocuseNode) {
        bool allow = true;
        QelCanChangeFocuseNode(this, old, node, allow);
        if (!allow)
            return;
    }
    if (IsUpdating()) {
        m_pendingFocus = node;
        return;
    }
    if (ask && node != old && OnChanging) {
        bool allow = true;
        OnChanging(this, node, allow);
        if (!allow)
            return;
    }
    // Scrolling is held back here and done further down, after the right-click handler has run.
    platformMoveFocus(node, column, false);
    if (m_focused != node)
        return;
    bool withhold = false;
    if (fromRightPress && OnQELRightClickNode) {
        // The handler must set this to true for the change to be announced; left as it is, the
        // focus still moves but DoChangeNode is not called.
        bool setFocus = false;
        OnQELRightClickNode(this, old, node, setFocus);
        withhold = !setFocus;
    }
    if (makeVisible)
        MakeNodeVisible(node);
    if (withhold) {
        if (m_lastAnnounced == node)
            m_lastAnnounced = nullptr; // the node counts as not yet announced
        return;
    }
    // A node whose announcement was withheld is made up for here. A right press moves the focus
    // from A to B unannounced, so m_lastAnnounced is not B; a later ordinary click on B finds the
    // node unchanged but still announces it.
    if (node != old || node != m_lastAnnounced)
        announce(old, node);
}

// Keeps each node's flag and the m_selection list in step. Without multi-selection the nodes
// selected before are dropped first, and OnSelectionChanged still comes only once, after the list
// is complete.
void TCustomdxTreeList::SelectNode(TdxTreeListNode *node, bool selected)
{
    if (!node || node->m_selected == selected)
        return;
    if (selected && !m_options.testFlag(aoMultiSelect)) {
        for (TdxTreeListNode *n : m_selection) {
            n->m_selected = false;
            nodeChanged(n);
        }
        m_selection.clear();
    }
    node->m_selected = selected;
    if (selected)
        m_selection.push_back(node);
    else
        std::erase(m_selection, node);
    nodeChanged(node);
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}

void TCustomdxTreeList::ClearSelection()
{
    if (m_selection.empty())
        return;
    for (TdxTreeListNode *n : m_selection) {
        n->m_selected = false;
        nodeChanged(n);
    }
    // The list is emptied before the event, so a handler finds no selected nodes.
    m_selection.clear();
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}

void TCustomdxTreeList::syncViewCurrent()
{
    if (IsUpdating() || !m_focused)
        return;
    // The model must know of nodes still waiting to be inserted before it is asked for their
    // index.
    flushPendingInserts();
    // A focused column without a view section falls back to section 0, and the result is capped at
    // the last section. Without any columns no current cell is set.
    const int viewColumn = std::max(0, m_model->viewColumnOf(m_focusedColumn));
    const QModelIndex index =
        m_model->indexOf(m_focused, std::min(viewColumn, std::max(0, m_model->columnCount() - 1)));
    // NoUpdate moves the view's current cell without touching the view's selection; the selected
    // nodes are kept in m_selection.
    if (m_model->columnCount() > 0)
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

// ---------------------------------------------------------------- expanding

void TCustomdxTreeList::syncViewExpansion(TdxTreeListNode *node)
{
    // The stamp goes up on each call, also for the root and while the view's update is deferred.
    // The root itself has no row in the view, so nothing else is done for it.
    ++m_expansionStamp;
    if (node == m_root.get())
        return;
    flushPendingInserts();
    if (m_deferViewExpansion) {
        m_viewExpansionDirty = true;
        return;
    }
    m_view->setExpanded(m_model->indexOf(node), node->m_expanded);
}

// Returns true if the node is expanded afterwards, including one that already was and the root. No
// node, no children or a refusal gives false. A node without children is turned away before
// OnExpanding is asked.
bool TCustomdxTreeList::ExpandNode(TdxTreeListNode *node)
{
    if (!node || node == m_root.get() || node->m_expanded)
        return node != nullptr;
    if (!node->HasChildren())
        return false;
    if (!CanExpand(node))
        return false;
    node->m_expanded = true;
    // Rows are counted only if the node can be seen itself; under a collapsed parent its children
    // add none. The flag is set before the count here, and CollapseNode counts before clearing it,
    // so both count in the expanded state.
    if (node->IsVisible())
        m_rowCount += rowsBelow(node);
    syncViewExpansion(node);
    nodeChanged(node);
    DoExpanded(node);
    return true;
}

bool TCustomdxTreeList::CanExpand(TdxTreeListNode *node)
{
    bool allow = true;
    if (OnExpanding)
        OnExpanding(this, node, allow); // may add the children on demand
    return allow;
}

bool TCustomdxTreeList::CollapseNode(TdxTreeListNode *node)
{
    if (!node || node == m_root.get() || !node->m_expanded)
        return node != nullptr;
    bool allow = true;
    if (OnCollapsing)
        OnCollapsing(this, node, allow);
    if (!allow)
        return false;
    // A focused node inside the branch would vanish with it, so the focus moves to the collapsing
    // node first. OnChanging can refuse, and that cancels the whole collapse.
    // QELNoChangeFocusOnCollapse leaves out this question, not the move.
    if (m_focused && m_focused->HasAsParent(node)) {
        if (!QELNoChangeFocusOnCollapse && OnChanging) {
            bool mayMove = true;
            OnChanging(this, node, mayMove);
            if (!mayMove)
                return false;
        }
        // The last argument is false because OnChanging has been asked just above and must not be
        // asked twice.
        changeFocusImpl(node, m_focusedColumn, false, false, false);
    }
    if (node->IsVisible())
        m_rowCount -= rowsBelow(node);
    node->m_expanded = false;
    syncViewExpansion(node);
    nodeChanged(node);
    if (OnCollapsed)
        OnCollapsed(this, node);
    return true;
}

void TCustomdxTreeList::FullExpand()
{
    TTreeListUpdateLock lock(*this);
    // The view expands once at the end instead of node by node.
    const bool deferred = std::exchange(m_deferViewExpansion, true);
    // The next node is fetched after the current one has been expanded, so children that
    // OnExpanding adds on demand are visited as well.
    for (TdxTreeListNode *n = TopNode(); n; n = n->GetNext())
        ExpandNode(n);
    // The earlier value is put back rather than false. If a caller had already deferred the view,
    // the flag stays on and the final refresh is left to that caller.
    m_deferViewExpansion = deferred;
    if (!deferred)
        applyDeferredViewExpansion();
}

void TCustomdxTreeList::FullCollapse()
{
    // The view collapses once at the end instead of node by node.
    const bool deferred = std::exchange(m_deferViewExpansion, true);
    // Only the top level is walked here; true is passed on to Collapse for each of these nodes.
    for (TdxTreeListNode *n = TopNode(); n; n = n->GetNextSibling())
        n->Collapse(true);
    m_deferViewExpansion = deferred;
    if (!deferred)
        applyDeferredViewExpansion();
}

// Hands the view the complete list of expanded nodes in one call. If no expansion changed while
// the view was deferred, the dirty flag is off and the list is not built.
void TCustomdxTreeList::applyDeferredViewExpansion()
{
    if (!std::exchange(m_viewExpansionDirty, false))
        return;
    flushPendingInserts();
    QModelIndexList expanded;
    for (TdxTreeListNode *n = TopNode(); n; n = n->GetNext())
        if (n->m_expanded)
            expanded.push_back(m_model->indexOf(n));
    m_view->ResetExpansion(expanded);
}

void TCustomdxTreeList::MakeNodeVisible(TdxTreeListNode *node)
{
    if (!node)
        return;
    // Collected from the nearest parent upwards and then walked backwards. For a node under B
    // under A the list is B, A, and A is expanded first.
    std::vector<TdxTreeListNode *> parents;
    for (TdxTreeListNode *p = node->Parent(); p; p = p->Parent())
        parents.push_back(p);
    // Each collapsed parent is asked on its own, from the top down.
    for (auto it = parents.rbegin(); it != parents.rend(); ++it)
        if (!(*it)->m_expanded && CanExpandParentToShow())
            ExpandNode(*it);
    // If a parent stayed collapsed the node has no row to scroll to, and during an update the view
    // is left alone.
    if (!IsUpdating() && node->IsVisible()) {
        flushPendingInserts();
        // The focused row shows its focused cell; any other row is scrolled to without moving sideways.
        QScrollBar *sideways = m_view->horizontalScrollBar();
        const int offset = sideways->value();
        const int viewColumn = node == m_focused ? m_model->viewColumnOf(m_focusedColumn) : -1;
        m_view->scrollTo(m_model->indexOf(node, std::max(0, viewColumn)));
        if (viewColumn < 0)
            sideways->setValue(offset);
    }
}

// ---------------------------------------------------------------- sorting

QVariant TCustomdxTreeList::GetSortVariant(TdxTreeListNode *node, int column)
{
    // The hook through which sortChildren fetches the sort value of each child.
    return GetSortValue(node, column);
}

// In a numeric column the text " 12 " becomes the number 12, while text that is no number gives an
// invalid value, which sorts as empty. The conversion uses the C locale, so "1,5" is not a number
// here. In other columns case is removed by upper-casing, because the later comparison is
// case-sensitive.
QVariant TCustomdxTreeList::GetSortValue(TdxTreeListNode *node, int column)
{
    const QString text = node->Strings(column);
    if (IsNumericSortColumn(column)) {
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    return m_options.testFlag(aoCaseInsensitive) ? text.toUpper() : text;
}

namespace
{
// A value reduced once to a form that is quick to compare. The node pointer leads back to the
// child the key was made for.
struct SortKey {
    int kind; // 0 empty, 1 number, 2 text
    double number;
    QString text;
    TdxTreeListNode *node;
};

// Numeric types and booleans become a double, so false sorts as 0 and true as 1. Types not listed
// are compared by their text.
SortKey makeSortKey(const QVariant &v, TdxTreeListNode *node)
{
    if (!v.isValid() || v.isNull())
        return {0, 0.0, {}, node};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return {1, v.toDouble(), {}, node};
    default:
        return {2, 0.0, v.toString(), node};
    }
}

// The kind decides before the value: in ascending order empty values come first, then numbers,
// then texts, so the number 5 stands before the text "1". Two empty values are equal.
int compareKeys(const SortKey &a, const SortKey &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == 1)
        return a.number < b.number ? -1 : b.number < a.number ? 1 : 0;
    if (a.kind == 2)
        return QString::compare(a.text, b.text, Qt::CaseSensitive);
    return 0;
}
} // namespace

int TCustomdxTreeList::CompareSortValues(const QVariant &a, const QVariant &b)
{
    const int c = compareKeys(makeSortKey(a, nullptr), makeSortKey(b, nullptr));
    // A text comparison may return any positive or negative number; the result is reduced to -1, 0
    // or 1.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Children before first keep their places: with five children and first = 2, positions 2 to 4 are
// sorted among themselves. A negative first counts as 0, and a value past the end leaves nothing
// to sort. With recurse on, the levels below are sorted completely, from position 0.
void TCustomdxTreeList::sortChildren(TdxTreeListNode *parent, int first, int column, bool descending,
                                     bool recurse)
{
    auto &children = parent->m_children;
    first = std::max(first, 0);
    if (int(children.size()) - first > 1) {
        std::vector<SortKey> keys;
        // Keys are made once per child before sorting, so the sort value is not fetched again for
        // each comparison.
        keys.reserve(children.size() - size_t(first));
        for (size_t i = size_t(first); i < children.size(); ++i)
            keys.push_back(makeSortKey(GetSortVariant(children[i].get(), column), children[i].get()));
        // Descending order swaps the two arguments instead of reversing the result. Together with
        // the stable sort this leaves children with equal values in their previous order in both
        // directions.
        std::stable_sort(keys.begin(), keys.end(), [descending](const SortKey &a, const SortKey &b) {
            return descending ? compareKeys(b, a) < 0 : compareKeys(a, b) < 0;
        });
        std::vector<std::unique_ptr<TdxTreeListNode>> sorted;
        sorted.reserve(children.size());
        for (size_t i = 0; i < size_t(first); ++i)
            sorted.push_back(std::move(children[i]));
        // Each node's m_index still holds its old position at this point, and that is where its
        // owning pointer is found. The indexes must therefore match the list on entry and may be
        // renewed only after this loop.
        for (const SortKey &k : keys)
            sorted.push_back(std::move(children[size_t(k.node->m_index)]));
        children = std::move(sorted);
        parent->reindexFrom(first);
    }
    if (recurse)
        for (auto &c : children)
            sortChildren(c.get(), 0, column, descending, true);
}

void TCustomdxTreeList::SortNodes(int column, bool descending)
{
    DoSortColumn(column, descending);
}

void TCustomdxTreeList::DoSortColumn(int column, bool descending)
{
    SortNodeChildren(nullptr, column, descending);
}

// Without a node the whole tree is sorted, every level by itself. With a node only its direct
// children are sorted.
void TCustomdxTreeList::SortNodeChildren(TdxTreeListNode *node, int column, bool descending)
{
    sortWithIndexes(node ? node : m_root.get(), 0, column, descending, node == nullptr);
}

void TCustomdxTreeList::SortChildRange(TdxTreeListNode *parent, int first, int column, bool descending)
{
    sortWithIndexes(parent ? parent : m_root.get(), first, column, descending, false);
}

// Wraps the sort in the model's layout change, so that the persistent indexes held by the view
// follow their nodes. Waiting inserts are flushed first, since the change has to start from rows
// the model already knows.
void TCustomdxTreeList::sortWithIndexes(TdxTreeListNode *parent, int first, int column, bool descending,
                                        bool recurse)
{
    if (column < 0 || column >= ColumnCount())
        return;
    flushPendingInserts();
    emit m_model->layoutAboutToBeChanged();
    const QModelIndexList before = m_model->persistentIndexList();
    sortChildren(parent, first, column, descending, recurse);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before) {
        // Sorting moves the owning pointers and not the nodes themselves, so the node found
        // through an old index can be asked for its new one. Old and new lists must match entry by
        // entry, which is why an index without a node still adds an empty one.
        TdxTreeListNode *n = m_model->nodeOf(i);
        after.push_back(n ? m_model->indexOf(n, i.column()) : QModelIndex());
    }
    m_model->changePersistentIndexList(before, after);
    emit m_model->layoutChanged();
}

void TCustomdxTreeList::DoExpanded(TdxTreeListNode *node)
{
    if (OnExpanded)
        OnExpanded(this, node);
}

// The click event comes first and is sent even when automatic sorting is off. The column is
// checked after it, since the handler may have changed the columns.
void TCustomdxTreeList::DoHeaderClick(int column)
{
    if (OnColumnClick)
        OnColumnClick(this, column);
    if (!m_options.testFlag(aoAutoSort) || column < 0 || column >= ColumnCount())
        return;
    TdxTreeListColumn *c = Columns(column);
    if (c->NoSorting)
        return;
    // A click on an ascending column turns it descending; from any other state it becomes
    // ascending.
    c->SetSorted(c->Sorted() == csUp ? csDown : csUp);
    SortNodes(column, c->Sorted() == csDown);
}

// ---------------------------------------------------------------- editing

bool TCustomdxTreeList::ShowEditor()
{
    // An open editor counts as success, so callers may call this without checking first.
    if (m_editor)
        return true;
    if (!m_options.testFlag(aoEditing) || !m_focused || m_focusedColumn < 0 ||
        m_focusedColumn >= ColumnCount())
        return false;
    if (!CanShowEditor())
        return false;
    bool allow = true;
    // The handler may refuse the edit, and it may also move the focus or remove columns, so node
    // and column are tested again afterwards.
    CanEditNode(m_focused, allow);
    if (!allow || !m_focused || m_focusedColumn < 0 || m_focusedColumn >= ColumnCount())
        return false;
    TdxTreeListColumn *column = Columns(m_focusedColumn);
    m_editor = column->CreateInplaceEdit(m_view->viewport());
    if (!m_editor)
        return false;
    // The edited cell is remembered apart from the focus. PostEditor writes to this cell, wherever
    // the focus is by then.
    m_editNode = m_focused;
    m_editColumn = m_focusedColumn;
    m_editor->SetMaxLength(column->EditLimit);
    m_editor->SetText(m_focused->Strings(m_focusedColumn));
    flushPendingInserts();
    // The row must be scrolled into view before its rectangle is read, or the editor would be
    // placed where the cell was before.
    MakeNodeVisible(m_focused);
    const QModelIndex index =
        m_model->indexOf(m_focused, std::max(0, m_model->viewColumnOf(m_focusedColumn)));
    m_editor->Widget()->setGeometry(m_view->visualRect(index));
    if (m_options.testFlag(aoTabs) || m_options.testFlag(aoTabThrough)) {
        // Tab posts the edit and moves to the next cell; the step runs after the key, whose editor
        // it frees. A refused edit keeps the editor and the cell.
        QWidget *widget = m_editor->Widget();
        auto *watch = new TEditorTabWatch(widget, [this, widget](bool back) {
            QTimer::singleShot(0, m_view, [this, widget, back] { tabFromEditor(back, widget); });
        });
        widget->installEventFilter(watch);
        // A compound editor passes its focus on to an inner widget, which then receives the keys,
        // so the filter is needed there too.
        if (QWidget *proxy = widget->focusProxy())
            proxy->installEventFilter(watch);
    }
    {
        // The button is pressed once the key is done: what it opens may end the edit.
        QWidget *widget = m_editor->Widget();
        auto *watch = new TEditorButtonKeyWatch(widget, column, [this, widget] {
            QTimer::singleShot(0, m_view, [this, widget] {
                // By the time this runs the edit may have ended or another editor may have opened,
                // so the press counts only for the editor that received the key.
                if (m_editor && m_editor->Widget() == widget)
                    m_editor->PressButton();
            });
        });
        widget->installEventFilter(watch);
        if (QWidget *proxy = widget->focusProxy())
            proxy->installEventFilter(watch);
    }
    m_editor->Widget()->show();
    m_editor->Widget()->setFocus();
    m_editor->SelectAll();
    return true;
}

// Handles the button and drop-down keys while no editor is open; with one open it returns false. A
// key it recognises is reported as used even if the cell then refuses to open an editor.
bool TCustomdxTreeList::ButtonKeyPress(int key, Qt::KeyboardModifiers modifiers)
{
    if (m_editor || !m_focused || m_focusedColumn < 0 || m_focusedColumn >= ColumnCount())
        return false;
    const TdxTreeListColumn *column = Columns(m_focusedColumn);
    const bool button = column->IsButtonKey(key, modifiers);
    if (!button && !(column->HasDropDown() && IsDropDownKey(key, modifiers)))
        return false;
    // As a user does: the cell's editor opens, and once the key is done its button is pressed or the
    // key reaches the editor, whose drop-down it opens.
    if (ShowEditor()) {
        QWidget *widget = m_editor->Widget();
        QTimer::singleShot(0, m_view, [this, widget, button, key, modifiers] {
            if (!m_editor || m_editor->Widget() != widget)
                return;
            if (button) {
                m_editor->PressButton();
                return;
            }
            // The key goes to the widget inside the editor that has the focus, as a real key press
            // would, or to the editor itself if the focus is elsewhere.
            QWidget *focus = QApplication::focusWidget();
            QWidget *target = focus && (focus == widget || widget->isAncestorOf(focus)) ? focus : widget;
            QKeyEvent press(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(target, &press);
        });
    }
    return true;
}

// Closes the editor without storing its text; PostEditor reads the text before it calls this.
void TCustomdxTreeList::HideEditor()
{
    if (!m_editor)
        return;
    // The member is emptied before anything else happens. Hiding the widget and moving the focus
    // can lead back here, and such a call then finds no editor and returns.
    std::unique_ptr<TdxInplaceEdit> editor = std::move(m_editor);
    m_editNode = nullptr;
    m_editColumn = -1;
    QWidget *widget = editor->Widget();
    // The rows take the focus back only from the editor: a control the focus went to keeps it.
    const QWidget *focus = window()->focusWidget();
    const bool heldFocus = !focus || (widget && (focus == widget || widget->isAncestorOf(focus)));
    // While the control is being destroyed, or if the widget is not a child of the viewport, there
    // is no later moment to rely on, so the editor is freed at once.
    if (m_destroying || !m_view || !widget || widget->parentWidget() != m_view->viewport()) {
        editor.reset();
    } else {
        // The editor may be the receiver of the very event that ends the edit (a press on it, whose
        // context-menu event Qt sends to it next): it is hidden now and freed once that event is done.
        // A menu asked for over it goes on to the rows.
        widget->hide();
        widget->setContextMenuPolicy(Qt::NoContextMenu);
        for (QWidget *part : widget->findChildren<QWidget *>())
            part->setContextMenuPolicy(Qt::NoContextMenu);
        (new TClosedInplaceEditor(std::move(editor), m_view->viewport()))->deleteLater();
    }
    if (m_view && !m_destroying && heldFocus)
        m_view->setFocus();
}

// Takes the click focus away from the view, or gives it back. m_clickFocusWithheld records that it
// was removed here, so switching off restores only what was taken, and a view that never accepted
// click focus does not gain it.
void TCustomdxTreeList::SetNoFocusReturnOnClick(bool on)
{
    m_noFocusReturnOnClick = on;
    if (!m_view)
        return;
    const Qt::FocusPolicy policy = m_view->focusPolicy();
    if (on && !m_clickFocusWithheld && (policy & Qt::ClickFocus)) {
        m_view->setFocusPolicy(Qt::FocusPolicy(policy & ~Qt::ClickFocus));
        m_clickFocusWithheld = true;
    } else if (!on && m_clickFocusWithheld) {
        m_view->setFocusPolicy(Qt::FocusPolicy(policy | Qt::ClickFocus));
        m_clickFocusWithheld = false;
    }
}

bool TCustomdxTreeList::CanShowEditor()
{
    if (m_focusedColumn < 0 || m_focusedColumn >= ColumnCount())
        return false;
    const TdxTreeListColumn *column = Columns(m_focusedColumn);
    return !column->ReadOnly && !column->DisableEditor && column->Visible();
}

void TCustomdxTreeList::CanEditNode(TdxTreeListNode *node, bool &allow)
{
    if (OnEditing)
        OnEditing(this, node, allow);
}

// Returns false only if the editor rejects its content; it then stays open with the cell
// unchanged. No open editor counts as success, so callers can use the result to decide whether the
// focus may move.
bool TCustomdxTreeList::PostEditor()
{
    if (!m_editor)
        return true;
    if (!m_editor->ValidateEdit())
        return false;
    // Node, column and text are copied out first, because HideEditor resets the edited cell and
    // gives up the editor.
    TdxTreeListNode *node = m_editNode;
    const int column = m_editColumn;
    const QString text = Columns(column)->EditTextToValue(m_editor->Text());
    // The qualified name selects this class's own version, even where a derived class overrides
    // the method.
    TCustomdxTreeList::HideEditor();
    // Text equal to the stored value is not written. m_lastEditChanged is true only if the text
    // differed and SetEditedText accepted it, and EndCellEdit calls OnEdited on that condition
    // alone.
    m_lastEditChanged = node && node->Strings(column) != text && SetEditedText(node, column, text);
    if (node)
        EndCellEdit(node);
    return true;
}

void TCustomdxTreeList::EndCellEdit(TdxTreeListNode *node)
{
    if (m_lastEditChanged && OnEdited)
        OnEdited(this, node);
}

// The result tells PostEditor whether the value was taken; here the text goes straight into the
// node, so it is true.
bool TCustomdxTreeList::SetEditedText(TdxTreeListNode *node, int column, const QString &text)
{
    node->SetStrings(column, text);
    return true;
}
