/*
 * Keeps a tree of nodes, a list of columns and the Qt model, view and header that show them in
 * step. Structural changes update the node tree, the node and row counts and the model's notices
 * together. Between BeginUpdate and the matching EndUpdate, rows appended under one parent are
 * only collected, while layout, repaint and a deferred focus wait; a change that cannot join the
 * collected run announces it first. Column order lives in m_columns: applyLayout carries it to the
 * model and header, and a user's header drag is carried back.
 */
#include "platform/treelistbase/TCustomdxTreeList.h"

#include "platform/treelistbase/TdxTreeListCustomizeForm.h"
#include "platform/treelistbase/TdxTreeListModel.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/Translation.h"

#include <QTimer>
#include <QVBoxLayout>

TCustomdxTreeList::TCustomdxTreeList(QWidget *parent)
    : QFrame(parent), m_root(new TdxTreeListNode(this, nullptr)),
      m_model(std::make_unique<TdxTreeListModel>(this))
{
    HlightBandColor = palette().color(QPalette::Highlight);
    HlightColColor = HlightBandColor;
    GroupTextEmpty = TranslateText(QStringLiteral("(none)"));
    m_root->m_expanded = true;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bandHeader = new TdxTreeListBandHeader(this);
    m_view = new TdxTreeListView(this);
    m_header = new TdxTreeListHeader(this);
    m_view->setHeader(m_header);
    m_view->setModel(m_model.get());
    m_view->setItemDelegate(new TdxTreeListDelegate(this));
    m_statusBar = new TdxTreeListStatusBar(this);
    layout->addWidget(m_bandHeader);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_statusBar);
    m_bandHeader->hide();
    m_statusBar->hide();

    // m_inLayout keeps the widths that applyLayout sets from coming back as a user's resize.
    // Dragging a column from 80 to 120 stores 120 and hands the old 80 to ColumnResizedByUser.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (m_inLayout)
            return;
        const int column = m_model->columnIndexOf(section);
        if (column >= 0 && m_columns[size_t(column)]->m_width != size) {
            const int old = std::exchange(m_columns[size_t(column)]->m_width, size);
            ColumnResizedByUser(column, old);
            ColumnWidthsChanged();
        }
    });
    connect(m_header, &QHeaderView::sectionMoved, this, [this](int, int, int) {
        if (m_inLayout || m_keepHeaderOrder)
            return;
        // The user dragged a header: the column list follows the visual order.
        std::vector<TdxTreeListColumn *> visual;
        for (int v = 0; v < m_header->count(); ++v)
            visual.push_back(m_columns[size_t(m_model->columnIndexOf(m_header->logicalIndex(v)))]);
        for (size_t i = 0; i < visual.size(); ++i)
            visual[i]->ColIndex = int(i);
        // Hidden columns have no section, so they follow the visible ones in their old order: with
        // A, a hidden B and C, dragging C to the front gives C, A, B. Only the visible ones get a
        // new ColIndex here.
        std::vector<TdxTreeListColumn *> order = visual;
        for (TdxTreeListColumn *c : m_columns)
            if (std::find(visual.begin(), visual.end(), c) == visual.end())
                order.push_back(c);
        m_columns = order;
        applyLayout();
    });

    m_clickToEditTimer = std::make_unique<QTimer>();
    m_clickToEditTimer->setSingleShot(true);
    connect(m_clickToEditTimer.get(), &QTimer::timeout, this, &TCustomdxTreeList::ClickToEditTimerFired);

    const int ids[4] = {shtButtonShow, shtButtonEnd, shtTextShow, shtTextEnd};
    // Even slots are the show timers and odd slots the end timers, so ids must keep its show, end
    // order.
    for (int i = 0; i < 4; ++i) {
        m_hintTimers[i] = std::make_unique<QTimer>();
        m_hintTimers[i]->setSingleShot(true);
        m_hintTimers[i]->setInterval(i % 2 == 0 ? 1000 : 5000);
        const int id = ids[i];
        connect(m_hintTimers[i].get(), &QTimer::timeout, this, [this, id] { StatusHintTimerFired(id); });
    }
}

TCustomdxTreeList::~TCustomdxTreeList()
{
    // Detach comes first, or the form's destructor would call back into a tree list that is being
    // destroyed.
    if (m_customizeForm) {
        m_customizeForm->Detach();
        delete m_customizeForm.data();
    }
    HideEditor();
    // Closed editors still waiting for the event loop (HideEditor) go before the view that holds their
    // widgets.
    qDeleteAll(m_view->viewport()->findChildren<QObject *>(QStringLiteral("ClosedInplaceEditor"),
                                                           Qt::FindDirectChildrenOnly));
    ClearNodes(true);
    // Set once the nodes are gone: from here on removeColumn, RefreshLayout and updateStatusBar
    // leave the header and the status bar alone.
    m_destroying = true;
    // Columns are QObject children; free them now while the list still stands.
    const std::vector<TdxTreeListColumn *> columns = m_columns;
    for (TdxTreeListColumn *c : columns)
        delete c;
    m_view->setModel(nullptr);
    // The view asks the control for its scroll figures while it is hidden; it goes first.
    delete std::exchange(m_view, nullptr);
    m_header = nullptr;
}

// ---------------------------------------------------------------- nodes

void TCustomdxTreeList::flushPendingInserts()
{
    // The collected rows are already in the parent's child list; this tells the model of them in
    // one step. With 3 children before and 4 appended, rows 3 to 6 are announced. When the whole
    // run was deleted again, last is below first and nothing is announced.
    if (!m_pendingParent)
        return;
    TdxTreeListNode *parent = m_pendingParent;
    const int first = m_pendingFirst;
    const int last = parent->Count() - 1;
    if (last < first) {
        m_pendingParent = nullptr;
        return;
    }
    m_model->beginInsertRows(m_model->indexOf(parent), first, last);
    m_pendingParent = nullptr;
    m_model->endInsertRows();
}

// A null parent means the root, and position is clamped to 0..Count(), so -1 inserts first and too
// large an index appends. Only an append to the same parent can join the collected run; anything
// else announces that run first, which keeps it one unbroken stretch at the parent's end.
TdxTreeListNode *TCustomdxTreeList::insertNode(TdxTreeListNode *parent, int position)
{
    if (!parent)
        parent = m_root.get();
    const int count = parent->Count();
    position = std::clamp(position, 0, count);
    const bool append = position == count;
    if (m_pendingParent && (m_pendingParent != parent || !append))
        flushPendingInserts();

    auto node = std::unique_ptr<TdxTreeListNode>(new TdxTreeListNode(this, parent));
    TdxTreeListNode *raw = node.get();
    // Counted before the view hears of the row.
    ++m_nodeCount;
    if (childrenShown(parent))
        ++m_rowCount;
    if (append && IsUpdating()) {
        if (!m_pendingParent) {
            m_pendingParent = parent;
            m_pendingFirst = count;
        }
        raw->m_index = count;
        parent->m_children.push_back(std::move(node));
    } else {
        m_model->beginInsertRows(m_model->indexOf(parent), position, position);
        parent->m_children.insertAt(size_t(position), std::move(node));
        // Later siblings shift by one: inserting at 1 among three children turns the old 1 and 2
        // into 2 and 3.
        parent->reindexFrom(position);
        m_model->endInsertRows();
    }
    return raw;
}

TdxTreeListNode *TCustomdxTreeList::AddChild(TdxTreeListNode *parent)
{
    return insertNode(parent, parent ? parent->Count() : m_root->Count());
}

TdxTreeListNode *TCustomdxTreeList::AddChildFirst(TdxTreeListNode *parent)
{
    return insertNode(parent, 0);
}

TdxTreeListNode *TCustomdxTreeList::Insert(TdxTreeListNode *before)
{
    if (!before)
        return Add();
    return insertNode(before->m_parent, before->m_index);
}

// Works through the subtree children first, while the nodes still stand, and clears the pointers
// held to a node about to be freed. m_focused is not among them: DeleteNode clears it beforehand
// and picks the next focus.
void TCustomdxTreeList::forgetNode(TdxTreeListNode *node)
{
    for (auto &child : node->m_children)
        forgetNode(child.get());
    DeleteNodeStep(node);
    if (node->m_selected)
        std::erase(m_selection, node);
    if (m_lastAnnounced == node)
        m_lastAnnounced = nullptr;
    if (m_nodeFocusedBeforeClick == node)
        m_nodeFocusedBeforeClick = nullptr;
    if (m_pressedNode == node)
        m_pressedNode = nullptr;
    if (m_pendingFocus == node)
        m_pendingFocus = nullptr;
    if (m_editNode == node)
        HideEditor();
    --m_nodeCount;
}

void TCustomdxTreeList::DeleteNodeStep(TdxTreeListNode *node)
{
    if (OnDeletion)
        OnDeletion(this, node);
}

// Runs only the deletion step, since ClearNodes resets the selection, the pointers and the counts
// in one go.
void TCustomdxTreeList::clearStep(TdxTreeListNode *node)
{
    for (auto &child : node->m_children)
        clearStep(child.get());
    DeleteNodeStep(node);
}

void TCustomdxTreeList::DeleteNode(TdxTreeListNode *node)
{
    if (!node || node == m_root.get())
        return;
    TdxTreeListNode *parent = node->m_parent;
    // A row appended in this update that the view has not heard of yet goes without a word to it.
    const bool unannounced = m_pendingParent == parent && node->m_index >= m_pendingFirst;
    // With a run starting at 3, deleting child 5 stays silent, while deleting child 1 announces
    // the run first, so that the model's row numbers match the children.
    if (!unannounced)
        flushPendingInserts();
    // The focus moves to the next sibling, else the previous one, else the parent.
    TdxTreeListNode *newFocus = nullptr;
    // A focus deeper in the deleted subtree has to move as well. m_focused is cleared before
    // anything is freed, and the new focus is asked for only once the rows are gone.
    const bool focusInside = m_focused && (m_focused == node || m_focused->HasAsParent(node));
    if (focusInside) {
        newFocus = node->GetNextSibling();
        if (!newFocus)
            newFocus = node->GetPrevSibling();
        if (!newFocus)
            newFocus = node->Parent();
        m_focused = nullptr;
    }
    const bool wasSelected = !m_selection.empty();
    // Must run while the node is still in place with its expansion: an expanded node with two
    // collapsed children takes 3 rows off.
    if (childrenShown(parent))
        m_rowCount -= 1 + rowsBelow(node);
    forgetNode(node);
    const int row = node->m_index;
    if (!unannounced)
        m_model->beginRemoveRows(m_model->indexOf(parent), row, row);
    // Holds the subtree until endRemoveRows has returned, so the nodes are not freed in the middle
    // of the model's notice.
    std::unique_ptr<TdxTreeListNode> owned = std::move(parent->m_children[size_t(row)]);
    parent->m_children.eraseAt(size_t(row));
    parent->reindexFrom(row);
    if (!unannounced)
        m_model->endRemoveRows();
    owned.reset();
    if (focusInside && newFocus)
        platformMoveFocus(newFocus, m_focusedColumn, false);
    else if (focusInside)
        announce(nullptr, nullptr); // the node is gone: nothing to hand on as the old focus
    if (wasSelected && OnSelectionChanged)
        OnSelectionChanged(this);
}

// Frees the tree under one model reset instead of row by row. Collected appends are dropped rather
// than announced, since the reset makes the view read everything anew. Unlike DeleteNode, it
// raises no OnSelectionChanged itself.
void TCustomdxTreeList::ClearNodes(bool callHook)
{
    if (callHook)
        BeforeClearNodes();
    HideEditor();
    m_pendingParent = nullptr;
    m_model->beginResetModel();
    m_clearingNodes = true;
    for (auto &child : m_root->m_children)
        clearStep(child.get());
    m_clearingNodes = false;
    for (TdxTreeListNode *n : m_selection)
        n->m_selected = false;
    m_selection.clear();
    m_root->m_children.clear();
    m_nodeCount = 0;
    m_rowCount = 0;
    m_focused = m_lastAnnounced = m_nodeFocusedBeforeClick = m_pressedNode = m_pendingFocus = nullptr;
    m_model->endResetModel();
}

// Target rows are counted as Qt's beginMoveRows wants them, with the node still in its old place.
// Without a destination the node goes to the top level, first or last by mode.
void TCustomdxTreeList::MoveNode(TdxTreeListNode *node, TdxTreeListNode *destination,
                                 TdxTreeListNodeAttachMode mode)
{
    if (!node || node == destination)
        return;
    if (destination && destination->HasAsParent(node))
        return; // a node cannot move into its own subtree
    flushPendingInserts();
    TdxTreeListNode *newParent = m_root.get();
    int row = 0;
    if (!destination) {
        row = mode == natAddFirst || mode == natAddChildFirst ? 0 : m_root->Count();
    } else {
        switch (mode) {
        case natAdd:
            newParent = destination->m_parent;
            row = newParent->Count();
            break;
        case natAddFirst:
            newParent = destination->m_parent;
            row = 0;
            break;
        case natAddChild:
            newParent = destination;
            row = destination->Count();
            break;
        case natAddChildFirst:
            newParent = destination;
            row = 0;
            break;
        case natInsert:
            newParent = destination->m_parent;
            row = destination->m_index;
            break;
        }
    }
    TdxTreeListNode *oldParent = node->m_parent;
    const int oldRow = node->m_index;
    // Rows oldRow and oldRow + 1 both mean the place the node already has: child 2 moved before 2
    // or before 3 stays put. beginMoveRows refuses such a move.
    if (oldParent == newParent && (row == oldRow || row == oldRow + 1))
        return;
    if (!m_model->beginMoveRows(m_model->indexOf(oldParent), oldRow, oldRow, m_model->indexOf(newParent),
                                row))
        return;
    const int rows = 1 + rowsBelow(node);
    if (childrenShown(oldParent))
        m_rowCount -= rows;
    std::unique_ptr<TdxTreeListNode> owned = std::move(oldParent->m_children[size_t(oldRow)]);
    oldParent->m_children.eraseAt(size_t(oldRow));
    // The erase closed a gap before the target: moving child 1 of four to the end starts with row
    // 4 and inserts at 3.
    if (oldParent == newParent && row > oldRow)
        --row;
    owned->m_parent = newParent;
    newParent->m_children.insertAt(size_t(row), std::move(owned));
    oldParent->reindexFrom(oldRow);
    newParent->reindexFrom(std::min(row, oldParent == newParent ? oldRow : row));
    // A move into a collapsed node takes the subtree's rows off the count, and a move out of one
    // adds them.
    if (childrenShown(newParent))
        m_rowCount += rows;
    m_model->endMoveRows();
    syncViewExpansion(node);
}

// An expanded parent is not enough: inside a collapsed ancestor its children still take no row.
bool TCustomdxTreeList::childrenShown(const TdxTreeListNode *parent) const
{
    return parent == m_root.get() || (parent->m_expanded && parent->IsVisible());
}

// Counts the rows under node without node itself. A collapsed child plus an expanded one with two
// leaves give 1 + 3 = 4.
int TCustomdxTreeList::rowsBelow(const TdxTreeListNode *node) const
{
    if (!node->m_expanded)
        return 0;
    int rows = 0;
    for (const auto &child : node->m_children) {
        ++m_rowsVisited;
        rows += 1 + rowsBelow(child.get());
    }
    return rows;
}

// Walks from the top on each call, so the cost grows with row; a negative row or one past the end
// gives null.
TdxTreeListNode *TCustomdxTreeList::VisibleRow(int row) const
{
    TdxTreeListNode *n = TopNode();
    for (int i = 0; n && i < row; ++i)
        n = n->GetNextVisible();
    return row < 0 ? nullptr : n;
}

int TCustomdxTreeList::VisibleRowIndex(TdxTreeListNode *node) const
{
    if (!node || !node->IsVisible())
        return -1;
    int row = 0;
    for (const TdxTreeListNode *n = TopNode(); n; n = n->GetNextVisible(), ++row)
        if (n == node)
            return row;
    return -1;
}

void TCustomdxTreeList::nodeValueChanged(TdxTreeListNode *node, int)
{
    nodeChanged(node);
}

void TCustomdxTreeList::nodeChanged(TdxTreeListNode *node)
{
    // Under the lock only a flag is kept, and EndUpdate repaints once, however many nodes changed.
    if (IsUpdating()) {
        m_contentDirty = true;
        return;
    }
    if (node == m_root.get())
        return;
    const QModelIndex first = m_model->indexOf(node, 0);
    const int columns = m_model->columnCount();
    emit m_model->dataChanged(first, columns > 0 ? m_model->indexOf(node, columns - 1) : first);
}

void TCustomdxTreeList::BeginUpdate()
{
    ++m_lockCount;
}

// Only the outermost call does the waiting work, and an unmatched call is ignored. The order
// matters: rows are announced first, so that the layout and the focus change work on rows the
// model has been told of.
void TCustomdxTreeList::EndUpdate()
{
    if (m_lockCount == 0)
        return;
    if (--m_lockCount > 0)
        return;
    flushPendingInserts();
    if (m_layoutDirty)
        applyLayout();
    if (m_pendingFocus) {
        TdxTreeListNode *target = std::exchange(m_pendingFocus, nullptr);
        ChangeFocus(target, m_focusedColumn, true, false);
    }
    if (m_contentDirty) {
        m_contentDirty = false;
        m_view->viewport()->update();
    }
    updateStatusBar();
}

// ---------------------------------------------------------------- columns

TdxTreeListColumn *TCustomdxTreeList::CreateColumn()
{
    return new TdxTreeListColumn(this);
}

void TCustomdxTreeList::removeColumn(TdxTreeListColumn *column)
{
    const int index = int(std::find(m_columns.begin(), m_columns.end(), column) - m_columns.begin());
    if (size_t(index) >= m_columns.size())
        return;
    if (m_editColumn == index)
        HideEditor();
    m_columns.erase(m_columns.begin() + index);
    // Keeps the focused column in range: removing the last of three while column 2 is focused
    // moves it to 1; with none left it is 0.
    if (m_focusedColumn >= int(m_columns.size()))
        m_focusedColumn = std::max(0, int(m_columns.size()) - 1);
    if (!m_destroying)
        RefreshLayout();
}

TdxTreeListColumn *TCustomdxTreeList::ColumnByName(const QString &name) const
{
    for (TdxTreeListColumn *c : m_columns)
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

TdxTreeListColumn *TCustomdxTreeList::ColumnById(int id) const
{
    for (TdxTreeListColumn *c : m_columns)
        if (c->Id() == id)
            return c;
    return nullptr;
}

TdxTreeListColumn *TCustomdxTreeList::SortColumn() const
{
    for (TdxTreeListColumn *c : m_columns)
        if (c->Sorted() != csNone)
            return c;
    return nullptr;
}

// Returns indexes into m_columns: A, a hidden B and C give 0 and 2. VisibleColumnOrder calls it
// virtually, so a descendant can decide the order applyLayout uses.
std::vector<int> TCustomdxTreeList::ColumnDisplayOrder() const
{
    std::vector<int> order;
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->Visible())
            order.push_back(int(i));
    return order;
}

std::vector<int> TCustomdxTreeList::VisibleColumnOrder() const
{
    return ColumnDisplayOrder();
}

// Any number of calls under the lock become one applyLayout in EndUpdate.
void TCustomdxTreeList::RefreshLayout()
{
    if (m_destroying)
        return;
    if (IsUpdating()) {
        m_layoutDirty = true;
        return;
    }
    applyLayout();
}

void TCustomdxTreeList::applyLayout()
{
    m_layoutDirty = false;
    const std::vector<int> order = VisibleColumnOrder();
    m_inLayout = true;
    // Done only when the shown columns or their order changed; a new width alone neither closes an
    // open editor nor resets the model.
    if (order != m_model->m_order) {
        HideEditor();
        flushPendingInserts();
        m_model->beginResetModel();
        m_model->m_order = order;
        m_model->endResetModel();
        // A reset forgets the view's expansion; give it back from the nodes.
        for (TdxTreeListNode *n = TopNode(); n; n = n->GetNext())
            if (n->m_expanded)
                m_view->setExpanded(m_model->indexOf(n), true);
        syncViewCurrent();
    }
    // Section v stands for order[v], so a dragged header is moved back to its own place and the
    // new order shows through the model's m_order. Going up from 0, each move leaves the sections
    // already placed where they are.
    for (size_t v = 0; v < order.size(); ++v) {
        m_header->moveSection(m_header->visualIndex(int(v)), int(v));
        m_header->resizeSection(int(v), m_columns[size_t(order[v])]->Width());
    }
    m_inLayout = false;
    m_bandHeader->setVisible(BandRowCountShown() > 0);
    m_bandHeader->update();
    m_header->viewport()->update();
    updateStatusBar();
}

// ---------------------------------------------------------------- status bar

QString TCustomdxTreeList::StatusPanelText()
{
    QString text;
    GetStatusBarText(text);
    // With the indicator shown, the count is that of the top-level nodes, otherwise that of the
    // first top node's children, or 0 without any. Twelve such children after a non-empty text add
    // four spaces and, untranslated, "[Count: 12]".
    if (ShowQelRowCount) {
        int count = 0;
        if (ShowIndicator)
            count = Count();
        else if (Count() > 0 && Items(0)->Count() > 0)
            count = Items(0)->Count();
        text += text.isEmpty() ? QStringLiteral("  ") : QStringLiteral("    ");
        text += u'[' + TranslateText(QStringLiteral("Count: ")) + QString::number(count) + u']';
    }
    return text;
}

void TCustomdxTreeList::updateStatusBar()
{
    if (!m_statusBar || m_destroying)
        return;
    const bool visible = StatusBarVisible();
    // isVisibleTo asks whether the bar would show within the control, where isVisible would be
    // false as long as the control itself is not on screen.
    if (m_statusBar->isVisibleTo(this) != visible)
        m_statusBar->setVisible(visible);
    if (visible)
        m_statusBar->update();
}
