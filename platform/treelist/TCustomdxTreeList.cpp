/*
 * Keeps a tree of rows with sortable, movable columns and drives a Qt tree view, header, band
 * header and status bar from it. The nodes own their children and hold the true state of
 * expansion, selection and focus; the model and view are told after or around each change. Between
 * BeginUpdate and EndUpdate, appended rows, layout and focus moves are held back and delivered
 * together, so code that needs model indexes calls flushPendingInserts first. Mouse and key input
 * arrives as hit information and ends in ChangeFocus, SelectNode, ExpandNode or ShowEditor, which
 * ask the handlers before acting.
 */
#include "TCustomdxTreeList.h"

#include "TdxTreeListCustomizeForm.h"
#include "TdxTreeListModel.h"
#include "TdxTreeListView.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>

// Shared by all lists in the process. While it is empty, texts pass through unchanged.
std::function<QString(const QString &)> TCustomdxTreeList::Translate;
std::function<int()> TCustomdxTreeList::CurrentCharset;

namespace {

// The constructor runs GroupTextEmpty through here once, so a translator installed later does not
// alter that text in lists that already exist, while StatusPanelText translates anew on each call.
QString tr_(const QString &text)
{
    return TCustomdxTreeList::Translate ? TCustomdxTreeList::Translate(text) : text;
}

} // namespace

TCustomdxTreeList::TCustomdxTreeList(QWidget *parent)
    : QFrame(parent), m_root(new TdxTreeListNode(this, nullptr)), m_model(std::make_unique<TdxTreeListModel>(this))
{
    HlightBandColor = palette().color(QPalette::Highlight);
    HlightColColor = HlightBandColor;
    GroupTextEmpty = tr_(QStringLiteral("(none)"));
    // The root stands for the top level and has no row of its own. ExpandNode and CollapseNode
    // return early for it, so the flag set here stays.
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

    // Handles a width dragged by the user. applyLayout resizes sections too, and m_inLayout keeps
    // those calls from being taken for user changes and marking the layout as modified.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (m_inLayout)
            return;
        const int column = m_model->columnIndexOf(section);
        if (column >= 0 && m_columns[size_t(column)]->m_width != size) {
            // The old width is kept for the hook, which runs when the column already has its new
            // width.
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
        // Visual position leads to logical section and from there to the column. With A, B, C and
        // C dragged to the front, the logical indexes read 2, 0, 1 and the list becomes C, A, B.
        for (int v = 0; v < m_header->count(); ++v)
            visual.push_back(m_columns[size_t(m_model->columnIndexOf(m_header->logicalIndex(v)))]);
        for (size_t i = 0; i < visual.size(); ++i)
            visual[i]->ColIndex = int(i);
        std::vector<TdxTreeListColumn *> order = visual;
        // Columns without a section in the header are put behind the shown ones in their present
        // order, so none drops out of the list.
        for (TdxTreeListColumn *c : m_columns)
            if (std::find(visual.begin(), visual.end(), c) == visual.end())
                order.push_back(c);
        // The list must be replaced before applyLayout, which puts the sections back in logical
        // order and relies on the new column order to show the same picture.
        m_columns = order;
        applyLayout();
    });

    m_clickToEditTimer = std::make_unique<QTimer>();
    m_clickToEditTimer->setSingleShot(true);
    connect(m_clickToEditTimer.get(), &QTimer::timeout, this, &TCustomdxTreeList::ClickToEditTimerFired);

    // The order must match the slots that hintTimer returns for these ids.
    const int ids[4] = {shtButtonShow, shtButtonEnd, shtTextShow, shtTextEnd};
    for (int i = 0; i < 4; ++i) {
        m_hintTimers[i] = std::make_unique<QTimer>();
        m_hintTimers[i]->setSingleShot(true);
        // Even slots are the delay before a hint appears, 1000 ms; odd slots are how long it
        // stays, 5000 ms.
        m_hintTimers[i]->setInterval(i % 2 == 0 ? 1000 : 5000);
        const int id = ids[i];
        connect(m_hintTimers[i].get(), &QTimer::timeout, this, [this, id] { StatusHintTimerFired(id); });
    }
}

// The order of the steps matters: the form and the editor go first as they refer to nodes and
// columns, then the nodes, then the columns, and the view and its header last.
TCustomdxTreeList::~TCustomdxTreeList()
{
    if (m_customizeForm) {
        m_customizeForm->Detach();
        delete m_customizeForm.data();
    }
    HideEditor();
    ClearNodes(true);
    // Set after the nodes are gone. From here on removeColumn skips the new layout, HideEditor no
    // longer gives the view the focus and updateStatusBar returns at once.
    m_destroying = true;
    // Columns are QObject children; free them now while the list still stands.
    const std::vector<TdxTreeListColumn *> columns = m_columns;
    // removeColumn erases from m_columns, so the loop walks a copy that stays valid if deleting a
    // column leads there.
    for (TdxTreeListColumn *c : columns)
        delete c;
    // The model is a member and outlives this body, but the view should not query it while being
    // torn down.
    m_view->setModel(nullptr);
    // The view asks the control for its scroll figures while it is hidden; it goes first.
    delete std::exchange(m_view, nullptr);
    // A QTreeView owns the header set on it, so the header went with the view and the pointer must
    // not be kept.
    m_header = nullptr;
}

// ---------------------------------------------------------------- nodes

void TCustomdxTreeList::flushPendingInserts()
{
    // Reports the rows that insertNode appended during an update. They already sit in the parent's
    // child list; only the model has not heard of them yet.
    if (!m_pendingParent)
        return;
    TdxTreeListNode *parent = m_pendingParent;
    const int first = m_pendingFirst;
    // The batch runs from its first row to the current end. With m_pendingFirst 3 and five rows
    // appended, Count is 8 and rows 3 to 7 are announced.
    const int last = parent->Count() - 1;
    if (last < first) {
        m_pendingParent = nullptr;
        return;
    }
    m_model->beginInsertRows(m_model->indexOf(parent), first, last);
    // Cleared before endInsertRows, whose signal can lead back here; such a nested call then finds
    // nothing pending and does not announce the rows twice.
    m_pendingParent = nullptr;
    m_model->endInsertRows();
}

// All single insertions go through here. A null parent means the top level, and the position is
// clamped, so a negative one inserts first and one past the end appends.
TdxTreeListNode *TCustomdxTreeList::insertNode(TdxTreeListNode *parent, int position)
{
    if (!parent)
        parent = m_root.get();
    const int count = parent->Count();
    position = std::clamp(position, 0, count);
    const bool append = position == count;
    // A batch can describe just one unbroken run at the end of one parent. An insertion elsewhere
    // or in the middle would shift its rows, so the batch is reported first.
    if (m_pendingParent && (m_pendingParent != parent || !append))
        flushPendingInserts();

    auto node = std::unique_ptr<TdxTreeListNode>(new TdxTreeListNode(this, parent));
    TdxTreeListNode *raw = node.get();
    // Counted before the view hears of the row.
    ++m_nodeCount;
    // m_rowCount counts the rows reachable without expanding anything, so a child below a
    // collapsed node adds to m_nodeCount alone.
    if (childrenShown(parent))
        ++m_rowCount;
    // During an update an appended node is stored at once but announced later, which turns
    // thousands of model signals into one per run of siblings.
    if (append && IsUpdating()) {
        if (!m_pendingParent) {
            m_pendingParent = parent;
            m_pendingFirst = count;
        }
        // No sibling moves on an append, so the index is set directly instead of renumbering.
        raw->m_index = count;
        parent->m_children.push_back(std::move(node));
    } else {
        m_model->beginInsertRows(m_model->indexOf(parent), position, position);
        parent->m_children.insert(parent->m_children.begin() + position, std::move(node));
        // The siblings behind the new node have shifted by one. They are renumbered before
        // endInsertRows because its listeners build indexes from m_index.
        parent->reindexFrom(position);
        m_model->endInsertRows();
    }
    return raw;
}

TdxTreeListNode *TCustomdxTreeList::AddChild(TdxTreeListNode *parent)
{
    return insertNode(parent, parent ? parent->Count() : m_root->Count());
}

// On a parent without children position 0 is also the end, so during an update this call can be
// batched like AddChild.
TdxTreeListNode *TCustomdxTreeList::AddChildFirst(TdxTreeListNode *parent)
{
    return insertNode(parent, 0);
}

// The new node takes the place of the given one, which moves down by one; with null it is handed
// to Add.
TdxTreeListNode *TCustomdxTreeList::Insert(TdxTreeListNode *before)
{
    if (!before)
        return Add();
    return insertNode(before->m_parent, before->m_index);
}

// Clears what the list remembers about a subtree, children before their parent, and raises
// OnDeletion while each node is still in the tree. m_focused is not handled here; DeleteNode has
// dealt with it by then.
void TCustomdxTreeList::forgetNode(TdxTreeListNode *node)
{
    for (auto &child : node->m_children)
        forgetNode(child.get());
    DeleteNodeStep(node);
    // m_selected mirrors membership in m_selection, so the search through the list is spared for
    // nodes that are not selected.
    if (node->m_selected)
        std::erase(m_selection, node);
    if (m_lastAnnounced == node)
        m_lastAnnounced = nullptr;
    if (m_nodeFocusedBeforeClick == node)
        m_nodeFocusedBeforeClick = nullptr;
    if (m_pressedNode == node)
        m_pressedNode = nullptr;
    // Without this EndUpdate would move the focus to a node that no longer exists.
    if (m_pendingFocus == node)
        m_pendingFocus = nullptr;
    // The open editor is dropped without posting its text, since its cell is going away.
    if (m_editNode == node)
        HideEditor();
    --m_nodeCount;
}

void TCustomdxTreeList::DeleteNodeStep(TdxTreeListNode *node)
{
    if (OnDeletion)
        OnDeletion(this, node);
}

// Raises OnDeletion for a subtree, children first. Unlike forgetNode it leaves counts and pointers
// alone, because ClearNodes resets them all in one go.
void TCustomdxTreeList::clearStep(TdxTreeListNode *node)
{
    for (auto &child : node->m_children)
        clearStep(child.get());
    DeleteNodeStep(node);
}

// Removes a node with its subtree. Null and the root are ignored.
void TCustomdxTreeList::DeleteNode(TdxTreeListNode *node)
{
    if (!node || node == m_root.get())
        return;
    // The row number reported below must mean the same to the model as to the child list, so rows
    // it does not know yet are announced first.
    flushPendingInserts();
    TdxTreeListNode *parent = node->m_parent;
    // The focus moves to the next sibling, else the previous one, else the parent.
    TdxTreeListNode *newFocus = nullptr;
    // The focus has to move when it lies anywhere in the subtree, not just on the node itself.
    const bool focusInside = m_focused && (m_focused == node || m_focused->HasAsParent(node));
    if (focusInside) {
        newFocus = node->GetNextSibling();
        if (!newFocus)
            newFocus = node->GetPrevSibling();
        if (!newFocus)
            newFocus = node->Parent();
        // Emptied before any handler runs or memory is freed, so nothing takes the doomed node for
        // the current one.
        m_focused = nullptr;
    }
    const bool wasSelected = !m_selection.empty();
    // Counted while the node is still attached. An expanded node with three leaf children takes 4
    // rows away; a collapsed one takes 1.
    if (childrenShown(parent))
        m_rowCount -= 1 + rowsBelow(node);
    forgetNode(node);
    const int row = node->m_index;
    m_model->beginRemoveRows(m_model->indexOf(parent), row, row);
    // The node leaves the child list between the two model calls but lives on in this pointer
    // until the view has finished with the removal.
    std::unique_ptr<TdxTreeListNode> owned = std::move(parent->m_children[size_t(row)]);
    parent->m_children.erase(parent->m_children.begin() + row);
    parent->reindexFrom(row);
    m_model->endRemoveRows();
    owned.reset();
    if (focusInside && newFocus)
        platformMoveFocus(newFocus, m_focusedColumn, false);
    else if (focusInside)
        announce(node, nullptr);
    if (wasSelected && OnSelectionChanged)
        OnSelectionChanged(this);
}

// Removes all nodes inside one model reset. The caller chooses whether BeforeClearNodes is run.
void TCustomdxTreeList::ClearNodes(bool callHook)
{
    if (callHook)
        BeforeClearNodes();
    HideEditor();
    // The batch is dropped rather than flushed: the reset makes the view read everything again.
    m_pendingParent = nullptr;
    m_model->beginResetModel();
    m_clearingNodes = true;
    // The OnDeletion handlers run while the whole tree still exists, so they can look at parents
    // and siblings.
    for (auto &child : m_root->m_children)
        clearStep(child.get());
    m_clearingNodes = false;
    for (TdxTreeListNode *n : m_selection)
        n->m_selected = false;
    m_selection.clear();
    m_root->m_children.clear();
    m_nodeCount = 0;
    m_rowCount = 0;
    // These pointers do not own their nodes, so they all have to go together with the tree. No
    // OnChangeNode is raised here.
    m_focused = m_lastAnnounced = m_nodeFocusedBeforeClick = m_pressedNode = m_pendingFocus = nullptr;
    m_model->endResetModel();
}

// Moves a node with its subtree. Without a destination the target is the top level, at its start
// for the two "first" modes and at its end for the others.
void TCustomdxTreeList::MoveNode(TdxTreeListNode *node, TdxTreeListNode *destination, TdxTreeListNodeAttachMode mode)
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
        // The node goes in front of the destination, which is why the row is the destination's own
        // index, counted before the node is taken out.
        case natInsert:
            newParent = destination->m_parent;
            row = destination->m_index;
            break;
        }
    }
    TdxTreeListNode *oldParent = node->m_parent;
    const int oldRow = node->m_index;
    // Both rows name the place the node already has: in front of itself or right behind itself. Qt
    // refuses such a move as well.
    if (oldParent == newParent && (row == oldRow || row == oldRow + 1))
        return;
    if (!m_model->beginMoveRows(m_model->indexOf(oldParent), oldRow, oldRow, m_model->indexOf(newParent), row))
        return;
    // rowsBelow looks at the node and what lies below it, not at its parents, so one count serves
    // both the old and the new place.
    const int rows = 1 + rowsBelow(node);
    if (childrenShown(oldParent))
        m_rowCount -= rows;
    std::unique_ptr<TdxTreeListNode> owned = std::move(oldParent->m_children[size_t(oldRow)]);
    oldParent->m_children.erase(oldParent->m_children.begin() + oldRow);
    // Taking the node out pulls later siblings up by one. Moving row 1 in front of row 4 therefore
    // inserts at 3.
    if (oldParent == newParent && row > oldRow)
        --row;
    owned->m_parent = newParent;
    newParent->m_children.insert(newParent->m_children.begin() + row, std::move(owned));
    oldParent->reindexFrom(oldRow);
    // Within one parent the renumbering must start at the lower of the two rows: a move from 4 to
    // 1 changes the index of rows 1 to 4.
    newParent->reindexFrom(std::min(row, oldParent == newParent ? oldRow : row));
    // Tested again after the move because the new parent may be collapsed or hidden where the old
    // one was not.
    if (childrenShown(newParent))
        m_rowCount += rows;
    m_model->endMoveRows();
    // Gives the view the expanded state that the node carried along.
    syncViewExpansion(node);
}

// Tells whether children of this parent count as rows: it must be expanded and itself be visible.
// The top level always counts.
bool TCustomdxTreeList::childrenShown(const TdxTreeListNode *parent) const
{
    return parent == m_root.get() || (parent->m_expanded && parent->IsVisible());
}

// Counts the rows shown below a node, without the node itself. With two children, one of them
// expanded with three leaves, the result is 5. A collapsed node gives 0, so callers must mind
// whether m_expanded is changed before or after the call.
int TCustomdxTreeList::rowsBelow(const TdxTreeListNode *node) const
{
    if (!node->m_expanded)
        return 0;
    int rows = 0;
    for (const auto &child : node->m_children) {
        // A running tally of the nodes these counts have touched, kept apart from the result.
        ++m_rowsVisited;
        rows += 1 + rowsBelow(child.get());
    }
    return rows;
}

// Walks from the top, so the cost grows with the row number. A row past the end gives null, and so
// does a negative one.
TdxTreeListNode *TCustomdxTreeList::VisibleRow(int row) const
{
    TdxTreeListNode *n = TopNode();
    for (int i = 0; n && i < row; ++i)
        n = n->GetNextVisible();
    return row < 0 ? nullptr : n;
}

// The reverse of VisibleRow, also by walking. A node below a collapsed parent has no row and gives
// -1.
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

// The column is ignored because nodeChanged refreshes the whole row.
void TCustomdxTreeList::nodeValueChanged(TdxTreeListNode *node, int)
{
    nodeChanged(node);
}

void TCustomdxTreeList::nodeChanged(TdxTreeListNode *node)
{
    // Single rows are not reported during an update; EndUpdate repaints the viewport once instead.
    if (IsUpdating()) {
        m_contentDirty = true;
        return;
    }
    if (node == m_root.get())
        return;
    const QModelIndex first = m_model->indexOf(node, 0);
    const int columns = m_model->columnCount();
    // The change covers the row from its first to its last column. Without columns the first index
    // serves for both ends.
    emit m_model->dataChanged(first, columns > 0 ? m_model->indexOf(node, columns - 1) : first);
}

// Calls may be nested; the held-back work is done when the last EndUpdate brings the count to 0.
void TCustomdxTreeList::BeginUpdate()
{
    ++m_lockCount;
}

// Delivers what was held back, in this order: rows, layout, focus, repaint. The focus needs an
// index, and that needs both the rows and the column order to be in place. A call without a
// matching BeginUpdate does nothing.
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
        // Taken out of the member first, so that a focus request made by a handler is not
        // overwritten or repeated. ChangeFocus runs in full here and may ask its handlers again.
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
    // For a column that is not in the list the search ends at the end, which gives an index equal
    // to the size and is caught by the next test.
    const int index = int(std::find(m_columns.begin(), m_columns.end(), column) - m_columns.begin());
    if (size_t(index) >= m_columns.size())
        return;
    // The editor is tied to a column index that is about to become invalid.
    if (m_editColumn == index)
        HideEditor();
    m_columns.erase(m_columns.begin() + index);
    // Keeps the focused column in range: with column 2 focused and two columns left it becomes 1,
    // and with none left 0.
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

// The id does not depend on the position, so it still finds a column after the list has been
// reordered.
TdxTreeListColumn *TCustomdxTreeList::ColumnById(int id) const
{
    for (TdxTreeListColumn *c : m_columns)
        if (c->Id() == id)
            return c;
    return nullptr;
}

// Returns the first column that carries a sort mark, or null when there is none.
TdxTreeListColumn *TCustomdxTreeList::SortColumn() const
{
    for (TdxTreeListColumn *c : m_columns)
        if (c->Sorted() != csNone)
            return c;
    return nullptr;
}

// The order of m_columns is itself the display order, so picking the visible ones from left to
// right is enough. The results are indexes into m_columns.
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

// During an update the request is only noted, and EndUpdate then does one layout for any number of
// changes.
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

// Brings the model's column order, the header sections and the band header in line with the column
// list. It can be called again at any time; when the order is unchanged just the sections are
// adjusted.
void TCustomdxTreeList::applyLayout()
{
    m_layoutDirty = false;
    const std::vector<int> order = VisibleColumnOrder();
    // Silences the header handlers set up in the constructor, which would otherwise read the moves
    // and sizes made here as user actions.
    m_inLayout = true;
    // A reset costs the view its editor position, expansion and current cell, so it is done when
    // the set or order of shown columns differs and not for widths.
    if (order != m_model->m_order) {
        HideEditor();
        // After the reset the view knows all rows. A batch still pending then would be announced a
        // second time.
        flushPendingInserts();
        m_model->beginResetModel();
        m_model->m_order = order;
        m_model->endResetModel();
        // A reset forgets the view's expansion; give it back from the nodes.
        for (TdxTreeListNode *n = TopNode(); n; n = n->GetNext())
            if (n->m_expanded)
                m_view->setExpanded(m_model->indexOf(n), true);
        // The current cell is lost in the reset as well.
        syncViewCurrent();
    }
    // Sections are placed from left to right. Each comes from position v or further right, so the
    // ones already placed stay where they are.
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

// ---------------------------------------------------------------- focus and selection

bool TCustomdxTreeList::UsesPlatformFocusChange() const
{
    // These classes take the shorter path in changeFocusImpl; all others take the extended one
    // with its extra handlers.
    const QString name = ClassName();
    return name == QLatin1String("TQelTreeList") || name == QLatin1String("TQelDxDBGrid") ||
           name == QLatin1String("TdxDBGrid");
}

void TCustomdxTreeList::SetFocusedColumn(int column)
{
    if (column < 0 || column >= ColumnCount() || column == m_focusedColumn)
        return;
    // The edited text belongs to the old column, so it is posted before the focus column changes.
    PostEditor();
    m_focusedColumn = column;
    syncViewCurrent();
}

// Counts through GetNext instead of GetNextVisible, so nodes below collapsed parents are included
// and the number differs from a row index.
int TCustomdxTreeList::FocusedAbsoluteIndex() const
{
    int i = 0;
    for (const TdxTreeListNode *n = TopNode(); n; n = n->GetNext(), ++i)
        if (n == m_focused)
            return i;
    return -1;
}

// A negative index or one past the last node leaves the focus as it is.
void TCustomdxTreeList::SetFocusedAbsoluteIndex(int index)
{
    TdxTreeListNode *n = TopNode();
    for (int i = 0; n && i < index; ++i)
        n = n->GetNext();
    if (n && index >= 0)
        SetFocusedNode(n);
}

void TCustomdxTreeList::ChangeFocus(TdxTreeListNode *node, int column, bool makeVisible, bool fromRightPress)
{
    changeFocusImpl(node, column, makeVisible, fromRightPress, true);
}

// The node is recorded before the handler runs, so a focus change made inside the handler compares
// against the right node.
void TCustomdxTreeList::announce(TdxTreeListNode *oldNode, TdxTreeListNode *node)
{
    m_lastAnnounced = node;
    DoChangeNode(oldNode, node);
}

void TCustomdxTreeList::DoChangeNode(TdxTreeListNode *oldNode, TdxTreeListNode *node)
{
    if (OnChangeNode)
        OnChangeNode(this, oldNode, node);
}

// Carries out a focus change without asking OnChanging or raising OnChangeNode. It can still fail
// when the open editor refuses its text; callers see that by comparing m_focused with the node
// they asked for.
void TCustomdxTreeList::platformMoveFocus(TdxTreeListNode *node, int column, bool makeVisible)
{
    TdxTreeListNode *old = m_focused;
    if (m_editor && (node != old || column != m_focusedColumn) && !PostEditor())
        return;
    m_focused = node;
    // A column out of range keeps the present one.
    if (column >= 0 && column < ColumnCount())
        m_focusedColumn = column;
    // Without multiple selection the selection follows the focus: every other node is deselected
    // and this one becomes the sole entry.
    if (node && !m_options.testFlag(aoMultiSelect)) {
        for (TdxTreeListNode *n : m_selection)
            if (n != node) {
                n->m_selected = false;
                nodeChanged(n);
            }
        const bool had = node->m_selected;
        m_selection.assign(1, node);
        node->m_selected = true;
        // Raised when the node was not selected before, so moving between columns of one row stays
        // silent.
        if (!had && OnSelectionChanged)
            OnSelectionChanged(this);
    }
    if (node && makeVisible)
        MakeNodeVisible(node);
    // Both rows are refreshed, as the old one has to lose its focus look.
    if (old)
        nodeChanged(old);
    if (node)
        nodeChanged(node);
    syncViewCurrent();
}

// Decides whether the focus may move, moves it and announces it. The ask flag turns off OnChanging
// for callers that have already asked, such as CollapseNode.
void TCustomdxTreeList::changeFocusImpl(TdxTreeListNode *node, int column, bool makeVisible, bool fromRightPress,
                                        bool ask)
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
        if (IsUpdating()) {
            // The row may not have a model index yet, so just the target is kept and EndUpdate
            // makes the move.
            m_pendingFocus = node;
            return;
        }
        const int oldColumn = m_focusedColumn;
        platformMoveFocus(node, column, makeVisible);
        // The editor held on to its cell, so there is nothing to announce.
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
    // Recorded even when the node is the same or the change is refused later.
    // ClickToEditTimerFired uses it to tell a click on a row that already had the focus from the
    // click that gave it.
    m_nodeFocusedBeforeClick = old;
    // Asked on each attempt, also for the node that already has the focus, while OnChanging below
    // is limited to a real change.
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
    // Scrolling is left out here and done after the right-click handler, which may itself change
    // what is shown.
    platformMoveFocus(node, column, false);
    if (m_focused != node)
        return;
    bool withhold = false;
    if (fromRightPress && OnQELRightClickNode) {
        // The answer starts as no, so unless the handler sets it, a right press moves the focus
        // but holds back OnChangeNode.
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
    // The second test makes up for a withheld announcement: after a right press on B was held
    // back, a left press on B finds node equal to old but B not announced, and OnChangeNode is
    // raised then.
    if (node != old || node != m_lastAnnounced)
        announce(old, node);
}

// A call that changes nothing returns early, so OnSelectionChanged is not raised for it. Without
// multiple selection the new node replaces the old selection.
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
    m_selection.clear();
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}

void TCustomdxTreeList::syncViewCurrent()
{
    if (IsUpdating() || !m_focused)
        return;
    // The focused node may belong to a batch that the model does not know yet.
    flushPendingInserts();
    // A focused column that is hidden has no view column; the first one stands in for it.
    const int viewColumn = std::max(0, m_model->viewColumnOf(m_focusedColumn));
    const QModelIndex index = m_model->indexOf(m_focused, std::min(viewColumn, std::max(0, m_model->columnCount() - 1)));
    // NoUpdate moves the view's current cell without touching its selection, since the selected
    // state is kept in the nodes.
    if (m_model->columnCount() > 0)
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

// ---------------------------------------------------------------- expanding

void TCustomdxTreeList::syncViewExpansion(TdxTreeListNode *node)
{
    if (node == m_root.get())
        return;
    // The view can only expand a row that the model has announced.
    flushPendingInserts();
    // While FullCollapse runs, the view is left behind on purpose and this flag records that it
    // needs to catch up.
    if (m_deferViewExpansion) {
        m_viewExpansionDirty = true;
        return;
    }
    m_view->setExpanded(m_model->indexOf(node), node->m_expanded);
}

// Returns true when the node ends up expanded, also if it already was, and false for null, a node
// without children or a refusal.
bool TCustomdxTreeList::ExpandNode(TdxTreeListNode *node)
{
    if (!node || node == m_root.get() || node->m_expanded)
        return node != nullptr;
    // Tested before the handler, so a node that fills itself in OnExpanding has to report children
    // already.
    if (!node->HasChildren())
        return false;
    if (!CanExpand(node))
        return false;
    node->m_expanded = true;
    // The flag is set first because rowsBelow gives 0 for a collapsed node. Children added by the
    // OnExpanding handler were not counted on insertion, as their parent was still collapsed, and
    // are counted here once.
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

// Mirrors ExpandNode: true when the node ends up collapsed, false for null or a refusal.
bool TCustomdxTreeList::CollapseNode(TdxTreeListNode *node)
{
    if (!node || node == m_root.get() || !node->m_expanded)
        return node != nullptr;
    bool allow = true;
    if (OnCollapsing)
        OnCollapsing(this, node, allow);
    if (!allow)
        return false;
    // The focused row is about to disappear, so the focus goes to the node being collapsed.
    if (m_focused && m_focused->HasAsParent(node)) {
        // OnChanging is asked here so that a refusal can stop the collapse as a whole. The call
        // below then passes ask as false, so the handler is not asked twice.
        if (!QELNoChangeFocusOnCollapse && OnChanging) {
            bool mayMove = true;
            OnChanging(this, node, mayMove);
            if (!mayMove)
                return false;
        }
        changeFocusImpl(node, m_focusedColumn, false, false, false);
    }
    // Counted before the flag is cleared, since rowsBelow gives 0 afterwards.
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
    // Each node is expanded before the walk goes on, so children added by its OnExpanding handler
    // are visited and expanded too.
    for (TdxTreeListNode *n = TopNode(); n; n = n->GetNext())
        ExpandNode(n);
}

void TCustomdxTreeList::FullCollapse()
{
    // The view collapses once at the end instead of node by node.
    const bool deferred = std::exchange(m_deferViewExpansion, true);
    for (TdxTreeListNode *n = TopNode(); n; n = n->GetNextSibling())
        n->Collapse(true);
    m_deferViewExpansion = deferred;
    // With an outer deferral the outer caller does the catching up, and if no collapse got as far
    // as syncViewExpansion the view is already right.
    if (deferred || !std::exchange(m_viewExpansionDirty, false))
        return;
    QModelIndexList expanded; // nodes whose collapse was refused
    for (TdxTreeListNode *n = TopNode(); n; n = n->GetNext())
        if (n->m_expanded)
            expanded.push_back(m_model->indexOf(n));
    m_view->ResetExpansion(expanded);
}

// Expands the collapsed parents of a node and scrolls to it. During an update the parents are
// still expanded, but the scrolling is left out.
void TCustomdxTreeList::MakeNodeVisible(TdxTreeListNode *node)
{
    if (!node)
        return;
    std::vector<TdxTreeListNode *> parents;
    for (TdxTreeListNode *p = node->Parent(); p; p = p->Parent())
        parents.push_back(p);
    // Each collapsed parent is asked on its own, from the top down.
    for (auto it = parents.rbegin(); it != parents.rend(); ++it)
        if (!(*it)->m_expanded && CanExpandParentToShow())
            ExpandNode(*it);
    // A parent may have refused to expand, in which case the node has no row to scroll to.
    if (!IsUpdating() && node->IsVisible()) {
        flushPendingInserts();
        m_view->scrollTo(m_model->indexOf(node));
    }
}

// ---------------------------------------------------------------- sorting

QVariant TCustomdxTreeList::GetSortVariant(TdxTreeListNode *node, int column)
{
    return GetSortValue(node, column);
}

// The default sort value is the cell text. In numeric columns text that is not a number becomes an
// invalid value and sorts with the empty ones, in front of all numbers: " 12 " gives 12.0, "abc"
// gives no value.
QVariant TCustomdxTreeList::GetSortValue(TdxTreeListNode *node, int column)
{
    const QString text = node->Strings(column);
    if (IsNumericSortColumn(column)) {
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    // Keys are compared with regard to case, so ignoring case is done by raising the text to upper
    // case here.
    return m_options.testFlag(aoCaseInsensitive) ? text.toUpper() : text;
}

namespace {
// Holds a sort value unpacked once per node, so a comparison need not fetch cell text or convert
// variants again.
struct SortKey
{
    int kind; // 0 empty, 1 number, 2 text
    double number;
    QString text;
    TdxTreeListNode *node;
};

// Reduces a variant to one of three kinds. Integers, floating point values and booleans all become
// a double and can be compared with each other; other types are compared as text.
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

// Values of different kinds are ordered by kind alone: empty, then numbers, then text. Two empty
// values are equal.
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
    // Reduces the result to -1, 0 or 1, as a text comparison may return other magnitudes.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Sorts the children from position first onward and leaves those before it in place. Only the
// child list changes; telling the model is up to sortWithIndexes.
void TCustomdxTreeList::sortChildren(TdxTreeListNode *parent, int first, int column, bool descending, bool recurse)
{
    auto &children = parent->m_children;
    first = std::max(first, 0);
    if (int(children.size()) - first > 1) {
        std::vector<SortKey> keys;
        keys.reserve(children.size() - size_t(first));
        // All keys are fetched before a node is moved, so GetSortVariant sees the tree intact.
        for (size_t i = size_t(first); i < children.size(); ++i)
            keys.push_back(makeSortKey(GetSortVariant(children[i].get(), column), children[i].get()));
        std::stable_sort(keys.begin(), keys.end(), [descending](const SortKey &a, const SortKey &b) {
            // Descending order swaps the operands instead of reversing the result, so rows with
            // equal keys keep their relative order in both directions.
            return descending ? compareKeys(b, a) < 0 : compareKeys(a, b) < 0;
        });
        std::vector<std::unique_ptr<TdxTreeListNode>> sorted;
        sorted.reserve(children.size());
        for (size_t i = 0; i < size_t(first); ++i)
            sorted.push_back(std::move(children[i]));
        // m_index still holds the old positions and so finds each node in the old list. For keys
        // 3, 1, 2 the nodes are taken from positions 1, 2 and 0. The renumbering must therefore
        // wait until the new list is complete.
        for (const SortKey &k : keys)
            sorted.push_back(std::move(children[size_t(k.node->m_index)]));
        children = std::move(sorted);
        parent->reindexFrom(first);
    }
    // Levels below are sorted in full; the offset applies to the first level.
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

// Null sorts the whole tree at every level, while a given node has just its direct children
// sorted.
void TCustomdxTreeList::SortNodeChildren(TdxTreeListNode *node, int column, bool descending)
{
    sortWithIndexes(node ? node : m_root.get(), 0, column, descending, node == nullptr);
}

void TCustomdxTreeList::SortChildRange(TdxTreeListNode *parent, int first, int column, bool descending)
{
    sortWithIndexes(parent ? parent : m_root.get(), first, column, descending, false);
}

// Wraps a sort in the model's layout signals, so that the view's current cell and expanded rows
// follow their nodes to the new places. An unknown column is ignored.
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
        // The old index still leads to its node, whose new row gives the new index. Both lists
        // must match entry by entry, so an index without a node is paired with an empty one.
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

// OnColumnClick is raised for each click, even when automatic sorting is off or the column cannot
// be sorted.
void TCustomdxTreeList::DoHeaderClick(int column)
{
    if (OnColumnClick)
        OnColumnClick(this, column);
    if (!m_options.testFlag(aoAutoSort) || column < 0 || column >= ColumnCount())
        return;
    TdxTreeListColumn *c = Columns(column);
    if (c->NoSorting)
        return;
    // Repeated clicks alternate: an unsorted column goes up first, then down, then up again.
    c->SetSorted(c->Sorted() == csUp ? csDown : csUp);
    SortNodes(column, c->Sorted() == csDown);
}

// ---------------------------------------------------------------- editing

bool TCustomdxTreeList::ShowEditor()
{
    // An editor that is already open counts as success.
    if (m_editor)
        return true;
    if (!m_options.testFlag(aoEditing) || !m_focused || m_focusedColumn < 0 || m_focusedColumn >= ColumnCount())
        return false;
    if (!CanShowEditor())
        return false;
    bool allow = true;
    CanEditNode(m_focused, allow);
    // The handler may have moved or cleared the focus, so the cell is checked again before it is
    // used.
    if (!allow || !m_focused || m_focusedColumn < 0 || m_focusedColumn >= ColumnCount())
        return false;
    TdxTreeListColumn *column = Columns(m_focusedColumn);
    m_editor = column->CreateInplaceEdit(m_view->viewport());
    if (!m_editor)
        return false;
    // The cell is stored separately from the focus, so PostEditor writes to the cell that was
    // opened even if the focus has changed since.
    m_editNode = m_focused;
    m_editColumn = m_focusedColumn;
    m_editor->SetMaxLength(column->EditLimit);
    m_editor->SetText(m_focused->Strings(m_focusedColumn));
    flushPendingInserts();
    // Scrolling comes first, because the rectangle read below depends on where the row ends up.
    MakeNodeVisible(m_focused);
    const QModelIndex index = m_model->indexOf(m_focused, std::max(0, m_model->viewColumnOf(m_focusedColumn)));
    m_editor->Widget()->setGeometry(m_view->visualRect(index));
    m_editor->Widget()->show();
    m_editor->Widget()->setFocus();
    // With all text selected, typing replaces the old value.
    m_editor->SelectAll();
    return true;
}

// Closes the editor and discards its text; PostEditor is the way to keep it.
void TCustomdxTreeList::HideEditor()
{
    if (!m_editor)
        return;
    // The member is emptied before the editor is destroyed. If its loss of focus leads back here,
    // the nested call finds no editor and returns.
    std::unique_ptr<TdxInplaceEdit> editor = std::move(m_editor);
    m_editNode = nullptr;
    m_editColumn = -1;
    editor.reset();
    if (m_view && !m_destroying)
        m_view->setFocus();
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

// Writes the edited text to its cell and closes the editor. False means that the text was not
// valid and the editor is still open, so the caller must not move on; with no editor open the
// result is true.
bool TCustomdxTreeList::PostEditor()
{
    if (!m_editor)
        return true;
    if (!m_editor->ValidateEdit())
        return false;
    // Node, column and text are read out first because HideEditor resets all three.
    TdxTreeListNode *node = m_editNode;
    const int column = m_editColumn;
    const QString text = Columns(column)->EditTextToValue(m_editor->Text());
    // The qualified name calls this class's own version, even if a subclass has its own
    // HideEditor.
    TCustomdxTreeList::HideEditor();
    // The text is written if it differs from the stored one. The flag lets EndCellEdit, which is
    // called either way, raise OnEdited for real changes alone.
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

// The result tells PostEditor whether the value counts as changed.
bool TCustomdxTreeList::SetEditedText(TdxTreeListNode *node, int column, const QString &text)
{
    node->SetStrings(column, text);
    return true;
}

// ---------------------------------------------------------------- hit testing

QRect TCustomdxTreeList::ColumnHeaderRect(int column) const
{
    // The result is in the list's own coordinates and allows for horizontal scrolling. It is empty
    // for a hidden column or header.
    const int section = m_model->viewColumnOf(column);
    if (section < 0 || m_header->isHidden())
        return {};
    const QRect local(m_header->sectionViewportPosition(section), 0, m_header->sectionSize(section), m_header->height());
    return QRect(m_header->viewport()->mapTo(this, local.topLeft()), local.size());
}

QRect TCustomdxTreeList::CellRect(TdxTreeListNode *node, int column) const
{
    const int section = m_model->viewColumnOf(column);
    if (!node || section < 0)
        return {};
    const QRect r = m_view->visualRect(m_model->indexOf(node, section));
    // The view gives an invalid rectangle for a row it does not show, which becomes an empty
    // result here.
    return r.isValid() ? QRect(m_view->viewport()->mapTo(this, r.topLeft()), r.size()) : QRect();
}

// Tests the parts from the outside in: status bar, bands, column headers, then rows. A point that
// belongs to none of them returns with the hit type at its initial value. Positions are in the
// list's own coordinates and are mapped to each part.
TdxTreeListHitInfo TCustomdxTreeList::GetHitInfo(const QPoint &pos) const
{
    TdxTreeListHitInfo hit;
    hit.pos = pos;
    hit.hasPos = true;
    if (!rect().contains(pos))
        return hit;
    if (m_statusBar->isVisible() && m_statusBar->geometry().contains(pos)) {
        const QPoint local = m_statusBar->mapFrom(this, pos);
        hit.hitType = m_statusBar->ButtonRect().contains(local) ? htStatusButton : htStatusBar;
        return hit;
    }
    if (m_bandHeader->isVisible() && m_bandHeader->geometry().contains(pos)) {
        for (int band : BandDisplayOrder()) {
            const QRect r = BandHeaderRect(band);
            if (r.contains(m_bandHeader->mapFrom(this, pos))) {
                hit.band = band;
                // The last four pixels of a band are its edge: with the right side at 99 these are
                // 96 to 99.
                hit.hitType = pos.x() >= m_bandHeader->mapTo(this, r.topRight()).x() - 3 ? htBandEdge : htBand;
            }
        }
        return hit;
    }
    const QPoint inHeader = m_header->viewport()->mapFrom(this, pos);
    if (m_header->isVisible() && m_header->viewport()->rect().contains(inHeader)) {
        const int section = m_header->logicalIndexAt(inHeader.x());
        if (section < 0)
            return hit;
        hit.column = m_model->columnIndexOf(section);
        const int right = m_header->sectionViewportPosition(section) + m_header->sectionSize(section);
        // The two filter hooks are not const, although they are only asked here.
        auto *self = const_cast<TCustomdxTreeList *>(this);
        // The edge is tested before the filter button, so a column can be resized even where the
        // button reaches that far. A section at 100 with width 50 has its edge at 147 to 149.
        if (inHeader.x() >= right - 3)
            hit.hitType = htColumnEdge;
        else if (self->GetFilterButtonState(hit.column) != 0 && self->IsInFilterButton(pos.x(), pos.y(), hit.column))
            hit.hitType = htFilterButton;
        else
            hit.hitType = htColumn;
        return hit;
    }
    const QPoint inView = m_view->viewport()->mapFrom(this, pos);
    if (!m_view->viewport()->rect().contains(inView))
        return hit;
    const QModelIndex index = m_view->indexAt(inView);
    TdxTreeListNode *node = m_model->nodeOf(index);
    if (!node)
        return hit;
    hit.node = node;
    hit.column = m_model->columnIndexOf(index.column());
    const QRect cell = m_view->visualRect(index);
    // Only the first view column carries the branch area and the icon.
    if (index.column() == 0) {
        const int indent = m_view->indentation();
        const int level = node->Level();
        // The view's first column starts with the branch area of every level.
        const int branchLeft = m_view->visualRect(index).left() - indent * (level + 1);
        const int x = inView.x();
        if (x < cell.left()) {
            // With an indentation of 20, level 2 and the cell starting at 60, x from 40 to 59 is
            // the node's own button and anything left of that is indent. A node without children
            // has no button there.
            hit.hitType = (x >= branchLeft + indent * level && node->HasChildren()) ? htButton : htIndent;
            return hit;
        }
        const int image = node->ImageIndex();
        // The icon area includes a gap of 4 pixels, so a 16 pixel icon takes the first 20. An
        // image index outside the list leaves the area to the label.
        if (image >= 0 && image < Images.size() && x < cell.left() + m_view->iconSize().width() + 4) {
            hit.hitType = htIcon;
            return hit;
        }
    }
    hit.hitType = htLabel;
    return hit;
}

// ---------------------------------------------------------------- search and best fit

bool TCustomdxTreeList::SearchStep(const QString &typed)
{
    // The longer text is stored once a row matches. A key that finds nothing leaves the earlier
    // search text in force.
    const QString candidate = m_searchText + typed;
    if (candidate.isEmpty() || m_focusedColumn < 0 || m_focusedColumn >= ColumnCount())
        return false;
    const Qt::CaseSensitivity cs = m_options.testFlag(aoCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    TdxTreeListNode *start = m_focused ? m_focused : TopNode();
    // The search starts on the focused row itself, so typing on can stay there while it still
    // matches. It goes down to the last visible row and does not wrap around.
    for (TdxTreeListNode *n = start; n; n = n->GetNextVisible()) {
        QString text;
        GetNodeSearchText(n, m_focusedColumn, text);
        if (text.startsWith(candidate, cs)) {
            m_searchText = candidate;
            ChangeFocus(n, m_focusedColumn, true, false);
            return true;
        }
    }
    return false;
}

int TCustomdxTreeList::BestFitWidth(int column) const
{
    if (column < 0 || column >= ColumnCount())
        return 0;
    const TdxTreeListColumn *c = Columns(column);
    QFont font = c->ParentFont ? this->font() : c->Font;
    // The column decides whether to measure in bold, which is wider than normal text in most
    // fonts.
    font.setBold(c->BoldBestFit);
    const QFontMetrics fm(font);
    const bool first = m_model->viewColumnOf(column) == 0;
    int width = QFontMetrics(m_header->font()).horizontalAdvance(c->Caption) + 12;
    // Nodes below collapsed parents are measured too, so the width still fits after expanding.
    for (TdxTreeListNode *n = TopNode(); n; n = n->GetNext()) {
        int w = fm.horizontalAdvance(CellDisplayText(n, column)) + 8;
        // The first column also has to hold the branch area and the icon. At level 1 with an
        // indentation of 20 and a 16 pixel icon that is 40 + 20 = 60 pixels on top of the text.
        if (first)
            w += m_view->indentation() * (n->Level() + 1) + (n->ImageIndex() >= 0 ? m_view->iconSize().width() + 4 : 0);
        width = std::max(width, w);
    }
    return std::max(width, c->MinWidth);
}

// A negative column means all visible ones. Under the lock RefreshLayout just marks the layout, so
// the header is arranged once at the end.
void TCustomdxTreeList::ApplyBestFit(int column)
{
    TTreeListUpdateLock lock(*this);
    if (column < 0) {
        for (int i : VisibleColumnOrder())
            Columns(i)->SetWidth(BestFitWidth(i));
    } else {
        Columns(column)->SetWidth(BestFitWidth(column));
    }
}

// ---------------------------------------------------------------- painting

void TCustomdxTreeList::SetPrintMode(bool value)
{
    m_printMode = value;
    m_view->viewport()->update();
}

int TCustomdxTreeList::TranslatorCharset() const
{
    return CurrentCharset ? CurrentCharset() : 1;
}

// Text made of spaces alone counts as empty.
QString TCustomdxTreeList::GroupRowText(const QString &value) const
{
    return value.trimmed().isEmpty() ? GroupTextEmpty : value;
}

QString TCustomdxTreeList::CellDisplayText(TdxTreeListNode *node, int column) const
{
    if (!node || column < 0 || column >= ColumnCount())
        return {};
    const TdxTreeListColumn *c = Columns(column);
    QString text;
    // The value is looked up by column id, not by position, so it stays with its column when
    // columns are moved.
    c->GetDisplayText(node, node->ValueById(c->Id()), text);
    return text;
}

// Settles text, colours and font first, offers them to the drawing handlers and then paints what
// they left. A column out of range is painted with the list's defaults.
void TCustomdxTreeList::DrawCell(QPainter &painter, const QRect &rect, TdxTreeListNode *node, int column,
                                 bool selected, bool focused)
{
    TdxTreeListColumn *c = column >= 0 && column < ColumnCount() ? Columns(column) : nullptr;
    QString text = CellDisplayText(node, column);
    const bool summary = node && node->RowKind() == rkLevelSummary;
    if (IsGroupRow(node))
        text = GroupRowText(text);
    else if (summary && !CanShowLevelSummaryText(node->Level()))
        text.clear();
    // Selection is not shown in print mode.
    const bool highlight = selected && !m_printMode;
    QColor colour = highlight ? palette().color(QPalette::Highlight)
                              : palette().color(summary ? QPalette::Button : QPalette::Base);
    // The later test wins: the read-only colour replaces the column colour, which replaces the
    // base or summary colour. A highlight overrides them all.
    if (!highlight && c && c->Color.isValid())
        colour = c->Color;
    if (!highlight && c && c->ColorOnReadOnly && c->ReadOnly)
        colour = palette().color(QPalette::Button);
    QFont font = c && !c->ParentFont ? c->Font : this->font();
    Qt::Alignment alignment = c ? c->Alignment : Qt::AlignLeft | Qt::AlignVCenter;
    bool done = false;
    QColor fontColour = palette().color(QPalette::Text);
    // The column's handler comes first and sees no group rows. The list's handler gets what it
    // changed, and is left out once the cell is reported as done.
    if (c && !IsGroupRow(node))
        c->DoCustomDrawCell(painter, rect, node, selected, focused, text, colour, font, fontColour, alignment, done);
    if (!done && OnCustomDrawCell)
        OnCustomDrawCell(this, painter, rect, node, column, selected, focused, text, colour, font, alignment, done);
    if (done)
        return;
    // Saved after the handlers, so the state restored at the end includes whatever they set on the
    // painter.
    painter.save();
    painter.fillRect(rect, colour);
    painter.setFont(font);
    painter.setPen(highlight ? palette().color(QPalette::HighlightedText) : fontColour);
    const QRect textRect = rect.adjusted(2, 0, -2, 0);
    if (m_options.testFlag(aoDrawEndEllipsis))
        text = painter.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, int(alignment), text);
    if (focused && !m_printMode && !GetHideFocusRect()) {
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    // Each cell draws its right and bottom line; the neighbours supply the other two sides.
    if (ShowGrid) {
        painter.setPen(GridLineColor.isValid() ? GridLineColor : palette().color(QPalette::Mid));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
    }
    painter.restore();
}

void TCustomdxTreeList::DrawColumnHeader(QPainter &painter, const QRect &rect, int column)
{
    TdxTreeListColumn *c = Columns(column);
    painter.save();
    painter.fillRect(rect, HeaderColor.isValid() ? HeaderColor : palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    QRect textRect = rect.adjusted(3, 0, -3, 0);
    const int image = GetHeaderImageIndex(column);
    if (image >= 0 && image < Images.size()) {
        const QRect icon(textRect.left(), rect.center().y() - 8, 16, 16);
        Images.at(image).paint(&painter, icon);
        textRect.setLeft(icon.right() + 3);
    }
    const quint8 filter = GetFilterButtonState(column);
    if (filter != 0 && !m_printMode) {
        const QRect shrunk = rect.adjusted(2, 2, -2, -2);
        // Four pixels of border and the 16 required here mean that a header narrower than 20
        // pixels shows no button.
        if (shrunk.width() >= 16) {
            // IsInFilterButton repeats this geometry and must be kept in step. For a header from 0
            // to 99 the button covers 83 to 97.
            const QRect button(shrunk.right() - 14, shrunk.top(), 15, shrunk.height());
            painter.fillRect(button, filter == 2 ? palette().color(QPalette::Highlight) : palette().color(QPalette::Light));
            const QPoint c0 = button.center();
            const QPolygon arrow({QPoint(c0.x() - 3, c0.y() - 2), QPoint(c0.x() + 3, c0.y() - 2), QPoint(c0.x(), c0.y() + 2)});
            painter.setBrush(palette().color(QPalette::ButtonText));
            painter.drawPolygon(arrow);
            textRect.setRight(button.left() - 2);
        }
    }
    QString caption;
    if (!GetColumnDisableCaption(column)) {
        caption = c->Caption;
    }
    // A highlighted column comes first, then the list's own header colour, then the palette.
    painter.setPen(IsColumnHighlighted(column)  ? HlightColColor
                   : HeaderFontColor.isValid() ? HeaderFontColor
                                               : palette().color(QPalette::ButtonText));
    painter.drawText(textRect, int(c->HeaderAlignment), caption);
    painter.restore();
}

bool TCustomdxTreeList::ShowRoot() const
{
    return m_view->rootIsDecorated();
}

void TCustomdxTreeList::SetShowRoot(bool value)
{
    m_view->setRootIsDecorated(value);
}

// ---------------------------------------------------------------- customize form

void TCustomdxTreeList::ColumnsCustomizing()
{
    // One form serves the list; asking again brings the open one to the front.
    if (m_customizeForm) {
        m_customizeForm->raise();
        return;
    }
    m_customizeForm = new TdxTreeListCustomizeForm(this);
    m_customizeForm->show();
}

TdxTreeListCustomizeForm *TCustomdxTreeList::CustomizeForm() const
{
    return m_customizeForm.data();
}

void TCustomdxTreeList::EndColumnsCustomizing()
{
    if (m_customizeForm)
        m_customizeForm->close();
}

// ---------------------------------------------------------------- scrolling

TdxScrollInfo TCustomdxTreeList::ComputeScrollInfo(int rowCount, int rowsPerPage, bool infinite)
{
    // In normal mode 100 rows with 20 per page give a page of 20 and a maximum of 99. In infinite
    // mode the page is 1, and the range starts when the page is smaller than 2 * rowCount - 1:
    // with 20 per page, 10 rows have none (20 < 19 fails) and 11 rows do (20 < 21).
    TdxScrollInfo info;
    info.Page = infinite ? 1 : std::max(rowsPerPage, 1);
    info.HasRange = infinite ? rowsPerPage < 2 * rowCount - 1 : rowsPerPage < rowCount;
    info.Max = info.HasRange ? rowCount - 1 : 0;
    return info;
}

// Normal scrolling stops with the last page filled, infinite scrolling with the last row on top.
// For 100 rows and 20 per page the limits are 80 and 99.
int TCustomdxTreeList::ClampTopRow(int top, int rowCount, int rowsPerPage, bool infinite)
{
    if (top < 0 || rowCount < 2)
        return 0;
    const int last = infinite ? rowCount - 1 : std::max(0, rowCount - rowsPerPage);
    return std::min(top, last);
}

int TCustomdxTreeList::TopIndex() const
{
    return m_view->verticalScrollBar()->value();
}

void TCustomdxTreeList::SetTopIndex(int row)
{
    m_view->verticalScrollBar()->setValue(ClampTopRow(row, RowCount(), RowsPerPage(), m_infiniteScroll));
}

int TCustomdxTreeList::RowsPerPage() const
{
    return m_view->RowsPerPage();
}

void TCustomdxTreeList::SetInfiniteScroll(bool value)
{
    if (m_infiniteScroll == value)
        return;
    m_infiniteScroll = value;
    // The two modes have different limits, so the scroll bar has to be set up anew.
    m_view->ApplyScrollRange();
}

void TCustomdxTreeList::SetOptions(TdxTreeListOptions options)
{
    if (m_options == options)
        return;
    m_options = options;
    // Switching editing off drops an open editor without posting its text.
    if (!options.testFlag(aoEditing))
        HideEditor();
    // Leaving multiple selection reduces several selected nodes to the focused one. The flags are
    // cleared first, as SelectNode would otherwise find the focused node selected already and
    // return.
    if (!options.testFlag(aoMultiSelect) && m_selection.size() > 1) {
        for (TdxTreeListNode *n : m_selection)
            n->m_selected = false;
        m_selection.clear();
        if (m_focused)
            SelectNode(m_focused, true);
    }
    m_view->viewport()->update();
}

// ---------------------------------------------------------------- status bar

QString TCustomdxTreeList::StatusPanelText()
{
    QString text;
    GetStatusBarText(text);
    if (ShowQelRowCount) {
        int count = 0;
        // The figure comes from the list itself or, without the indicator, from the children of
        // its first item; a list without such children shows 0.
        if (ShowIndicator)
            count = Count();
        else if (Count() > 0 && Items(0)->Count() > 0)
            count = Items(0)->Count();
        // A handler text "Sum" and a count of 5 give "Sum    [Count: 5]"; without a text the
        // bracket is set in by two spaces.
        text += text.isEmpty() ? QStringLiteral("  ") : QStringLiteral("    ");
        text += u'[' + tr_(QStringLiteral("Count: ")) + QString::number(count) + u']';
    }
    return text;
}

void TCustomdxTreeList::updateStatusBar()
{
    if (!m_statusBar || m_destroying)
        return;
    const bool visible = StatusBarVisible();
    // isVisibleTo reads the bar's own state and not whether the list is on screen, so the test
    // also holds while the list is hidden.
    if (m_statusBar->isVisibleTo(this) != visible)
        m_statusBar->setVisible(visible);
    if (visible)
        m_statusBar->update();
}

// ---------------------------------------------------------------- mouse and keyboard

void TCustomdxTreeList::MousePress(const TdxTreeListHitInfo &hit, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Starts afresh, so a release or drag cannot act on the previous press. Stopping the timer
    // keeps a second click from opening the editor.
    m_dragStarted = false;
    m_pressedNode = nullptr;
    m_pressedColumn = -1;
    m_pressedOnButton = false;
    m_clickToEditTimer->stop();
    switch (hit.hitType) {
    // The filter and status buttons act on release; the press is only remembered.
    case htFilterButton:
        if (button == Qt::LeftButton)
            m_pressedFilterColumn = hit.column;
        return;
    case htStatusButton:
        if (button == Qt::LeftButton) {
            m_statusButtonPressed = true;
            endHint(true);
            m_statusBar->update(m_statusBar->ButtonRect());
        }
        return;
    // The expand button acts at once and leaves the focus alone, apart from a collapse that hides
    // the focused row.
    case htButton:
        m_pressedOnButton = true;
        if (button == Qt::LeftButton && hit.node) {
            if (hit.node->Expanded())
                CollapseNode(hit.node);
            else
                ExpandNode(hit.node);
        }
        return;
    case htIndent:
    case htIcon:
    case htLabel:
        break;
    default:
        return;
    }
    TdxTreeListNode *node = hit.node;
    if (!node)
        return;
    m_pressedNode = node;
    m_pressedColumn = hit.column;
    m_pressPos = hit.pos;
    // An editor on another cell has to give up its text first. If it refuses, neither focus nor
    // selection changes.
    if (m_editor && (node != m_editNode || hit.column != m_editColumn) && !PostEditor())
        return;
    const bool multi = m_options.testFlag(aoMultiSelect);
    if (button == Qt::LeftButton && QELNoFocusOnDrag)
        return; // the focus moves on release unless a drag begins
    ChangeFocus(node, hit.column >= 0 ? hit.column : m_focusedColumn, true, button == Qt::RightButton);
    // The focus change may have been refused, and then the selection must not change either.
    if (m_focused != node || button != Qt::LeftButton)
        return;
    // With Ctrl the row is toggled and the others keep their state; a plain press leaves this row
    // as the only one selected.
    if (multi && modifiers.testFlag(Qt::ControlModifier)) {
        SelectNode(node, !node->Selected());
    } else if (multi) {
        // SelectNode erases from m_selection, so the loop runs over a copy.
        for (TdxTreeListNode *n : std::vector<TdxTreeListNode *>(m_selection))
            if (n != node)
                SelectNode(n, false);
        SelectNode(node, true);
    }
}

void TCustomdxTreeList::MouseRelease(const TdxTreeListHitInfo &hit, Qt::MouseButton button)
{
    // A press on a filter button owns the release. It counts as a click when the mouse is still on
    // the button of the same column, and otherwise it is forgotten.
    if (m_pressedFilterColumn >= 0) {
        const int column = std::exchange(m_pressedFilterColumn, -1);
        if (hit.hitType == htFilterButton && hit.column == column)
            FilterButtonClick(column);
        return;
    }
    if (m_statusButtonPressed) {
        m_statusButtonPressed = false;
        m_statusBar->update(m_statusBar->ButtonRect());
        if (hit.hitType == htStatusButton)
            StatusButtonClick(true, QString());
        return;
    }
    TdxTreeListNode *pressed = std::exchange(m_pressedNode, nullptr);
    if (!pressed || m_pressedOnButton || button == Qt::RightButton)
        return;
    // Makes up for the focus change that MousePress put off, unless the press turned into a drag.
    if (QELNoFocusOnDrag) {
        if (!m_dragStarted)
            ChangeFocus(pressed, m_pressedColumn >= 0 ? m_pressedColumn : m_focusedColumn, true, false);
        m_noFocusDragStarted = false;
    }
    // A release away from the focused row is not a click on it, so the row no longer counts as
    // focused before the click.
    if (button == Qt::LeftButton && hit.node != m_focused)
        m_nodeFocusedBeforeClick = nullptr;
    // Waits 20 ms longer than the double-click time, for example 420 ms for 400, so that a second
    // press can come first; MousePress stops the timer.
    if (PlatformClickToEdit && button == Qt::LeftButton && hit.node == pressed && pressed == m_focused &&
        !m_dragStarted && m_options.testFlag(aoEditing) && !m_editor)
        m_clickToEditTimer->start(QApplication::styleHints()->mouseDoubleClickInterval() + 20);
    m_dragStarted = false;
}

void TCustomdxTreeList::ClickToEditTimerFired()
{
    m_clickToEditTimer->stop();
    // With DisableClickToEdit set, the click opens the editor just when the row already had the
    // focus before it, not when the click brought the focus there.
    if (DisableClickToEdit && (!m_focused || m_focused != m_nodeFocusedBeforeClick))
        return;
    ShowEditor();
}

void TCustomdxTreeList::BeginNodeDrag()
{
    if (!m_pressedNode)
        return;
    bool allow = true;
    if (OnStartNodeDrag)
        OnStartNodeDrag(this, m_pressedNode, allow);
    if (!allow)
        return;
    // Tells MouseRelease that this press was a drag, so it neither moves the focus nor starts the
    // edit timer.
    m_dragStarted = true;
    m_clickToEditTimer->stop();
    if (QELNoFocusOnDrag) {
        m_noFocusDragStarted = true;
        // The focus stays where it was, so the dragged row is selected instead.
        SelectNode(m_pressedNode, true);
    }
}

void TCustomdxTreeList::EndNodeDrag()
{
    m_pressedNode = nullptr;
    m_noFocusDragStarted = false;
}

void TCustomdxTreeList::MouseMove(const TdxTreeListHitInfo &hit)
{
    if (hit.column >= 0 && (hit.hitType == htColumn || hit.hitType == htFilterButton || hit.hitType == htColumnEdge))
        IsInFilterButton(hit.pos.x(), hit.pos.y(), hit.column);
    UpdateStatusBarHover(hit);
}

void TCustomdxTreeList::MouseMoveWithButtons(const TdxTreeListHitInfo &hit, Qt::MouseButtons buttons,
                                             Qt::KeyboardModifiers)
{
    // Small movements during a click do not count; the mouse must travel the platform's drag
    // distance from the press position.
    if (buttons & Qt::LeftButton && m_pressedNode &&
        (hit.pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        BeginNodeDrag();
    MouseMove(hit);
}

void TCustomdxTreeList::MouseDoublePress(const TdxTreeListHitInfo &hit, Qt::MouseButton button,
                                         Qt::KeyboardModifiers)
{
    // Opens the editor where editing is allowed and otherwise toggles the node. The expand button
    // is left out because the first press has already toggled it.
    if (hit.node && hit.hitType != htButton && button == Qt::LeftButton) {
        if (m_options.testFlag(aoEditing))
            ShowEditor();
        else if (hit.node->Expanded())
            CollapseNode(hit.node);
        else
            ExpandNode(hit.node);
    }
    if (button == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
}

void TCustomdxTreeList::Click(Qt::KeyboardModifiers)
{
    if (OnClick)
        OnClick(this);
}

void TCustomdxTreeList::MouseEnter()
{
    UpdateStatusBarHover(GetHitInfo(mapFromGlobal(QCursor::pos())));
}

void TCustomdxTreeList::MouseLeave()
{
    // During a header drag the pointer is meant to leave the list, so highlights and hints stay as
    // they are.
    if (HeaderDragging)
        return;
    if (m_customizeForm && !HighlightChanged()) {
        SetBandHighlight(-1, false);
        SetHighlightedBand(-1);
        InvalidateColumnHeaders();
        m_customizeForm->RepaintHiddenLists();
    }
    // An empty hit matches neither status bar part, which clears both hover flags.
    UpdateStatusBarHover(TdxTreeListHitInfo{});
    StopStatusHints();
}

void TCustomdxTreeList::enterEvent(QEnterEvent *event)
{
    QFrame::enterEvent(event);
    MouseEnter();
}

void TCustomdxTreeList::leaveEvent(QEvent *event)
{
    if (HeaderDragging)
        return;
    QFrame::leaveEvent(event);
    MouseLeave();
}

void TCustomdxTreeList::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updateStatusBar();
}

void TCustomdxTreeList::EndHeaderDrag(bool)
{
    HeaderDragging = false;
    LayoutChangedFlag = true;
    SetLayoutModified(true);
}

// ---------------------------------------------------------------- header and band dragging

bool TCustomdxTreeList::CanDragColumnHeader(int column) const
{
    return m_options.testFlag(aoColumnMoving) && column >= 0 && column < ColumnCount() &&
           !Columns(column)->DisableDragging;
}

void TCustomdxTreeList::BeginColumnHeaderDrag(int column)
{
    // While this is set, leaveEvent and MouseLeave do nothing, so the drag survives leaving the
    // list. EndHeaderDrag clears it.
    HeaderDragging = true;
    LayoutChangedFlag = true;
    if (m_customizeForm) {
        QString page;
        GetColumnGroupPage(column, page);
        // The form shows the page the dragged header belongs to, with the general header page when
        // the column names none.
        m_customizeForm->ShowPage(page.isEmpty() ? QStringLiteral("tsHeaders") : page);
    }
}

// Protects the start of a band fixed at the left: nothing may be dropped in front of its first
// column in the top row. Without such a band nothing is refused.
bool TCustomdxTreeList::IsHeaderDropRefused(const QPoint &pos) const
{
    if (CanDragHeaderToMargin)
        return false;
    const std::vector<int> bands = BandDisplayOrder();
    if (bands.empty() || BandFixedOf(bands.front()) != bfLeft)
        return false;
    const int band = bands.front();
    for (int column : VisibleColumnOrder()) {
        const TdxTreeListColumn *c = Columns(column);
        if (c->BandIndex() != band || c->RowIndex != 0)
            continue;
        const QRect r = ColumnHeaderRect(column);
        // Dropping on the left half would insert in front. For a header 100 pixels wide starting
        // at 0, x up to 49 is refused and from 50 on allowed.
        return r.contains(pos) && pos.x() < r.left() + r.width() / 2;
    }
    return false;
}

TdxHeaderDrop TCustomdxTreeList::HeaderDropAt(int column, const QPoint &pos)
{
    const QRect header(m_header->mapTo(this, QPoint(0, 0)), m_header->size());
    // More than one header height above or below the header means taking the column away. With the
    // header from 20 to 43 and 24 high, that is y below -4 or above 67. Columns that may not be
    // customized refuse it.
    if (pos.y() < header.top() - header.height() || pos.y() > header.bottom() + header.height())
        return column >= 0 && column < ColumnCount() && !Columns(column)->DisableCustomizing ? hdHide : hdRefused;
    if (IsHeaderDropRefused(pos))
        return hdRefused;
    // The dragged header goes in front of the header under the pointer, or behind it on its right half.
    const QPoint inHeader = m_header->viewport()->mapFrom(this, pos);
    const int section = m_header->logicalIndexAt(inHeader.x());
    m_headerDropTarget = m_model->columnIndexOf(section);
    // Target and side are remembered for EndColumnHeaderDrag, so this must have been called for
    // the final position before the drop.
    m_headerDropAfter = section >= 0 && inHeader.x() >= m_header->sectionViewportPosition(section) +
                                                             m_header->sectionSize(section) / 2;
    return hdMove;
}

// Carries out the drop found by HeaderDropAt: the column is moved next to the target or hidden,
// then layout, state and form are brought up to date.
void TCustomdxTreeList::EndColumnHeaderDrag(int column, TdxHeaderDrop drop)
{
    if (column < 0 || column >= ColumnCount()) {
        HeaderDragging = false;
        return;
    }
    TdxTreeListColumn *c = Columns(column);
    // Taken and reset together, so a later drop cannot use an old target.
    const int target = std::exchange(m_headerDropTarget, -1);
    if (drop == hdMove && target >= 0 && target < ColumnCount() && target != column) {
        TdxTreeListColumn *t = Columns(target);
        std::vector<TdxTreeListColumn *> visual;
        for (int i : VisibleColumnOrder())
            if (i != column)
                visual.push_back(Columns(i));
        const auto at = std::find(visual.begin(), visual.end(), t);
        // The dragged column is already out of the list, so no index needs correcting. With A, B,
        // C, D and A dropped on the right half of C, the result is B, C, A, D.
        visual.insert(m_headerDropAfter ? at + 1 : at, c);
        for (size_t i = 0; i < visual.size(); ++i)
            visual[i]->ColIndex = int(i);
        // The column list follows the new display order; hidden columns keep their places behind.
        std::vector<TdxTreeListColumn *> order = visual;
        for (TdxTreeListColumn *other : m_columns)
            if (std::find(visual.begin(), visual.end(), other) == visual.end())
                order.push_back(other);
        m_columns = order;
        // The column also joins the row and band of its target, since it would otherwise stay in
        // its old band despite the new order.
        c->RowIndex = t->RowIndex;
        c->SetBandIndex(t->BandIndex());
    }
    if (drop == hdHide)
        c->SetVisible(false);
    applyLayout(); // the header view's own section move is replaced by the column order
    // The column list may have been reordered, so the index passed in can be out of date.
    column = c->Index();
    if (drop == hdHide && IsGroupColumn(column))
        RemoveGroupColumn(column);
    EndHeaderDrag(false);
    if (m_customizeForm)
        m_customizeForm->RefreshLists();
}

TdxLayoutBoxArea TCustomdxTreeList::LayoutBoxAreaAt(int band, int x) const
{
    const QRect r = BandHeaderRect(band);
    if (!r.isValid())
        return lbaNone;
    // The box is divided from its right side: 17 pixels to save, the 35 before them for the list,
    // the rest for the name. With left 0 and width 200 the list is 148 to 182 and saving 183 to
    // 200.
    const int right = r.left() + r.width();
    if (x >= right - 52 && x < right - 17)
        return lbaList;
    if (x >= right - 17 && x <= right)
        return lbaSave;
    return lbaName;
}

void TCustomdxTreeList::BandMousePress(const TdxTreeListHitInfo &hit, Qt::MouseButton button)
{
    m_layoutBoxPress = lbaNone;
    m_bandPressed = -1;
    m_bandDragging = false;
    if (button != Qt::LeftButton || hit.band < 0)
        return;
    if (ShowLayoutFilter && BandHasLayoutBox(hit.band)) {
        // Such a band is never pressed or dragged as a band: the press goes to its box.
        m_layoutBoxPress = LayoutBoxAreaAt(hit.band, hit.pos.x());
        m_layoutBoxBand = hit.band;
        m_bandHeader->update();
        return;
    }
    // A press on the edge is not the start of a band drag.
    if (hit.hitType == htBand) {
        m_bandPressed = hit.band;
        m_bandPressPos = hit.pos;
    }
}

void TCustomdxTreeList::BandMouseDrag(const QPoint &pos)
{
    // The drag starts once per press, when the band may be dragged and the mouse has gone far
    // enough.
    if (m_bandPressed < 0 || m_bandDragging || !BandMayDrag(m_bandPressed) ||
        (pos - m_bandPressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_bandDragging = true;
    HeaderDragging = true;
    LayoutChangedFlag = true;
    if (m_customizeForm)
        m_customizeForm->ShowPage(QStringLiteral("tsBands"));
}

void TCustomdxTreeList::BandMouseRelease(const TdxTreeListHitInfo &hit, Qt::MouseButton)
{
    if (m_layoutBoxPress != lbaNone) {
        if (hit.hitType != htBand && hit.hitType != htBandEdge)
            return; // released elsewhere: the next press starts afresh
        // The area is the one that was pressed, wherever in the bands the mouse is released. It is
        // cleared before the action, which may open a window or change the layout.
        const TdxLayoutBoxArea area = std::exchange(m_layoutBoxPress, lbaNone);
        m_bandHeader->update();
        if (DisableLayoutFilter)
            return;
        if (area == lbaList)
            ShowLayoutList(hit.band);
        else if (area == lbaSave)
            SaveOrDeleteLayout();
        else if (area == lbaName)
            EditLayoutName(m_layoutBoxBand);
        return;
    }
    const int band = std::exchange(m_bandPressed, -1);
    // A press without a drag changes nothing here.
    if (!std::exchange(m_bandDragging, false) || band < 0)
        return;
    const QRect area(m_bandHeader->mapTo(this, QPoint(0, 0)),
                     QSize(width(), m_bandHeader->height() + m_header->height()));
    const int margin = m_bandHeader->height();
    // Bands and column headers together form the area, with one band header height of tolerance.
    // With 20 and 24 pixels from the top at 0, a drop above -20 or below 63 hides the band if that
    // is allowed.
    if ((hit.pos.y() < area.top() - margin || hit.pos.y() > area.bottom() + margin) && BandMayHide(band)) {
        SetBandVisible(band, false);
        BandHiddenByDrag(band);
        if (m_customizeForm)
            m_customizeForm->RefreshLists();
    } else if (hit.band >= 0 && hit.band != band) {
        MoveBandPosition(band, hit.band);
    }
    EndHeaderDrag(true);
}

void TCustomdxTreeList::BandEdgeDoubleClick(int band)
{
    if (band < 0 || band >= BandCount())
        return;
    {
        // The inner block ends the update before the layout is reported as modified, so the
        // handler sees the new widths in place.
        TTreeListUpdateLock lock(*this);
        for (int column : VisibleColumnOrder())
            if (Columns(column)->BandIndex() == band)
                Columns(column)->SetWidth(BestFitWidth(column));
    }
    SetLayoutModified(true);
}

void TCustomdxTreeList::ColumnWidthsChanged()
{
    SetLayoutModified(true);
    if (OnChangedColumnsWidth)
        OnChangedColumnsWidth(this);
}

void TCustomdxTreeList::moveFocusBy(int rows, Qt::KeyboardModifiers modifiers)
{
    TdxTreeListNode *n = m_focused ? m_focused : TopNode();
    if (!n)
        return;
    // Without a focused row the first key press goes to the top row, whatever the distance asked
    // for.
    if (m_focused) {
        // Stops at the first or last row, so a page move near the end lands on the last row
        // instead of doing nothing.
        for (int i = 0; i < std::abs(rows); ++i) {
            TdxTreeListNode *next = rows > 0 ? n->GetNextVisible() : n->GetPrevVisible();
            if (!next)
                break;
            n = next;
        }
    }
    const bool keepSelection = m_options.testFlag(aoMultiSelect) && modifiers.testFlag(Qt::ControlModifier);
    ChangeFocus(n, m_focusedColumn, true, false);
    // The selection follows when the focus really got there; a refused move leaves it alone. The
    // loop runs over a copy as SelectNode edits the list.
    if (!keepSelection && m_options.testFlag(aoMultiSelect) && m_focused == n) {
        for (TdxTreeListNode *s : std::vector<TdxTreeListNode *>(m_selection))
            if (s != n)
                SelectNode(s, false);
        SelectNode(n, true);
    }
}

// Returns whether the key was used up. Keys that move the focus also end the running search by
// clearing its text.
bool TCustomdxTreeList::KeyPress(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // While the editor is open, Escape and Enter are the only keys handled here. Enter counts as
    // handled even if the text is not valid and the editor stays open.
    if (m_editor) {
        if (key == Qt::Key_Escape) {
            HideEditor();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            PostEditor();
            return true;
        }
        return false;
    }
    // One row less than a page, so a row from the previous page stays in sight, but at least one.
    const int page = std::max(1, RowsPerPage() - 1);
    switch (key) {
    case Qt::Key_Down:
        m_searchText.clear();
        moveFocusBy(1, modifiers);
        return true;
    case Qt::Key_Up:
        m_searchText.clear();
        moveFocusBy(-1, modifiers);
        return true;
    case Qt::Key_PageDown:
        m_searchText.clear();
        moveFocusBy(page, modifiers);
        return true;
    case Qt::Key_PageUp:
        m_searchText.clear();
        moveFocusBy(-page, modifiers);
        return true;
    case Qt::Key_Home:
        m_searchText.clear();
        if (TopNode())
            ChangeFocus(TopNode(), m_focusedColumn, true, false);
        return true;
    case Qt::Key_End: {
        m_searchText.clear();
        TdxTreeListNode *last = m_root->GetLastChild();
        // The last visible row is found by going down through the last children for as long as
        // they are expanded.
        while (last && last->m_expanded && last->GetLastChild())
            last = last->GetLastChild();
        if (last)
            ChangeFocus(last, m_focusedColumn, true, false);
        return true;
    }
    // Right first expands and, on a node already expanded, moves to the first child; Plus only
    // expands.
    case Qt::Key_Right:
    case Qt::Key_Plus:
        if (m_focused && !m_focused->Expanded())
            ExpandNode(m_focused);
        else if (key == Qt::Key_Right && m_focused && m_focused->GetFirstChild())
            ChangeFocus(m_focused->GetFirstChild(), m_focusedColumn, true, false);
        return true;
    // Left first collapses and otherwise moves to the parent; Minus only collapses.
    case Qt::Key_Left:
    case Qt::Key_Minus:
        if (m_focused && m_focused->Expanded())
            CollapseNode(m_focused);
        else if (key == Qt::Key_Left && m_focused && m_focused->Parent())
            ChangeFocus(m_focused->Parent(), m_focusedColumn, true, false);
        return true;
    case Qt::Key_Space:
        if (modifiers.testFlag(Qt::ControlModifier) && m_focused && m_options.testFlag(aoMultiSelect)) {
            SelectNode(m_focused, !m_focused->Selected());
            return true;
        }
        // A space without Ctrl goes on to the text handling below, where it can open the editor or
        // join the search.
        break;
    case Qt::Key_F2:
        return ShowEditor();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_options.testFlag(aoEnterShowEditor))
            return ShowEditor();
        return false;
    case Qt::Key_Escape:
        m_searchText.clear();
        return true;
    case Qt::Key_Backspace:
        if (!m_searchText.isEmpty()) {
            // Shortens the search text without moving the focus; the next typed letter searches
            // with the shorter text.
            m_searchText.chop(1);
            return true;
        }
        return false;
    default:
        break;
    }
    if (!text.isEmpty() && text.at(0).isPrint() && !modifiers.testFlag(Qt::ControlModifier)) {
        // Typing opens the editor where the options allow it. If the cell cannot be edited, the
        // same key falls through to the search.
        if (m_options.testFlag(aoImmediateEditor) && m_options.testFlag(aoEditing) && ShowEditor()) {
            // The typed text replaces the cell text that ShowEditor has just loaded.
            m_editor->SetText(text);
            return true;
        }
        if (m_options.testFlag(aoAutoSearch))
            return SearchStep(text);
    }
    return false;
}

// ---------------------------------------------------------------- hook points: defaults

bool TCustomdxTreeList::CanShowLevelSummaryText(int)
{
    return true;
}

void TCustomdxTreeList::LoadFromIniFile(const QString &) {}
void TCustomdxTreeList::SaveToIniFile(const QString &) {}

// The default keeps the arguments in public fields and leaves the third one untouched.
void TCustomdxTreeList::LoadLayoutList(const QString &directory, const QString &section, QString &,
                                       const QString &itemId)
{
    LayoutListDirectory = directory;
    LayoutListSection = section;
    LayoutListItemId = itemId;
}

void TCustomdxTreeList::BeforeApplyLayout() {}

bool TCustomdxTreeList::GetHideFocusRect() const
{
    return HideFocusRect;
}

void TCustomdxTreeList::CreateBandClick() {}
void TCustomdxTreeList::DeleteBandClick() {}
void TCustomdxTreeList::CustomizePageChange(QTabWidget *) {}

bool TCustomdxTreeList::BandHasLayoutBox(int)
{
    // With this default, BandMousePress treats a press as one on the band itself and not on a
    // layout box.
    return false;
}

bool TCustomdxTreeList::CanExpandParentToShow()
{
    return true;
}

// Takes the same button rectangle as DrawColumnHeader draws: two pixels in from the border, 15
// wide at the right, and none where fewer than 16 remain. A change there has to be made here too.
bool TCustomdxTreeList::IsInFilterButton(int x, int y, int column)
{
    QRect r = HeaderCellRect(column);
    const QPoint p(x, y);
    if (!r.contains(p))
        return false;
    r.adjust(2, 2, -2, -2);
    if (r.width() < 16)
        return false;
    const QRect button(r.right() - 14, r.top(), 15, r.height());
    return button.contains(p);
}

bool TCustomdxTreeList::BandShowsLayoutName(int)
{
    return false;
}

void TCustomdxTreeList::LayoutFileApplied(const QString &) {}

bool TCustomdxTreeList::FilterIsEmpty()
{
    return true;
}

void TCustomdxTreeList::BeforeClearNodes() {}

bool TCustomdxTreeList::IsBandHighlighted(int)
{
    return false;
}

bool TCustomdxTreeList::IsColumnHighlighted(int)
{
    return false;
}

void TCustomdxTreeList::SetBandHighlight(int, bool) {}
void TCustomdxTreeList::InvalidateColumnHeaders() {}

bool TCustomdxTreeList::IsColumnBandHighlighted(int)
{
    return false;
}

bool TCustomdxTreeList::HighlightChanged()
{
    return false;
}

void TCustomdxTreeList::SetHighlightedBand(int) {}

int TCustomdxTreeList::GetHighlightedBand()
{
    return -1;
}

void TCustomdxTreeList::SetPreviousHighlightedBand(int) {}

bool TCustomdxTreeList::GetColumnDisableCaption(int)
{
    return false;
}

void TCustomdxTreeList::GetColumnCaptionText(int, QString &text)
{
    text.clear();
}

quint8 TCustomdxTreeList::GetFilterButtonState(int)
{
    // Zero means no button; 2 makes DrawColumnHeader paint it in the highlight colour and other
    // values in the light one.
    return 0;
}

void TCustomdxTreeList::UpdateFilterStates(bool) {}

int TCustomdxTreeList::GetHeaderImageIndex(int)
{
    // A negative index draws no icon and leaves the full width to the caption.
    return -1;
}

bool TCustomdxTreeList::StatusBarHasButton()
{
    return false;
}

void TCustomdxTreeList::GetStatusBarText(QString &text)
{
    text.clear();
}

void TCustomdxTreeList::GetStatusButtonHint(QString &text)
{
    text.clear();
}

bool TCustomdxTreeList::IsFilterActive()
{
    return false;
}

bool TCustomdxTreeList::StatusBarVisible()
{
    return false;
}

void TCustomdxTreeList::FilterButtonClick(int) {}
void TCustomdxTreeList::ShowLayoutList(int) {}
void TCustomdxTreeList::EditLayoutName(int) {}
void TCustomdxTreeList::SaveOrDeleteLayout() {}
void TCustomdxTreeList::StatusButtonClick(bool, const QString &) {}
void TCustomdxTreeList::HeaderDroppedFromList() {}

void TCustomdxTreeList::UpdateStatusBarHover(const TdxTreeListHitInfo &hit)
{
    // Another press state (filter button, layout box) tracks the mouse on its own.
    if (m_pressedFilterColumn >= 0 || m_layoutBoxPress != lbaNone)
        return;
    const bool button = hit.hitType == htStatusButton;
    const bool text = hit.hitType == htStatusBar;
    // Acts when the pointer enters or leaves a part, not on each movement, so the delay of a hint
    // is not restarted while the mouse moves within it.
    if (button != StatusButtonHover) {
        StatusButtonHover = button;
        if (m_statusBar->isVisible())
            m_statusBar->update(m_statusBar->ButtonRect());
        // A button held down starts no hint.
        if (button && !m_statusButtonPressed)
            startHint(true);
        else if (!button)
            endHint(true);
    }
    if (text != StatusTextHover) {
        StatusTextHover = text;
        if (text)
            startHint(false);
        else
            endHint(false);
    }
}

// Maps a timer id to the slot filled by the constructor; an unknown id gives null.
QTimer *TCustomdxTreeList::hintTimer(int timer) const
{
    switch (timer) {
    case shtButtonShow:
        return m_hintTimers[0].get();
    case shtButtonEnd:
        return m_hintTimers[1].get();
    case shtTextShow:
        return m_hintTimers[2].get();
    case shtTextEnd:
        return m_hintTimers[3].get();
    default:
        return nullptr;
    }
}

bool TCustomdxTreeList::StatusHintTimerActive(int timer) const
{
    const QTimer *t = hintTimer(timer);
    return t && t->isActive();
}

QWidget *TCustomdxTreeList::StatusHintWindow() const
{
    return m_hintWindow.get();
}

void TCustomdxTreeList::startHint(bool button)
{
    endHint(button);
    hintTimer(button ? shtButtonShow : shtTextShow)->start();
}

// Stops both timers of one part. The window is shared by button and text, so ending either one
// closes whatever hint is open.
void TCustomdxTreeList::endHint(bool button)
{
    hintTimer(button ? shtButtonShow : shtTextShow)->stop();
    hintTimer(button ? shtButtonEnd : shtTextEnd)->stop();
    m_hintWindow.reset();
}

void TCustomdxTreeList::StopStatusHints()
{
    for (auto &t : m_hintTimers)
        t->stop();
    m_hintWindow.reset();
}

// The window has no parent and lives in the smart pointer, so storing a new one closes the old.
// The anchor is relative to the status bar.
void TCustomdxTreeList::showHintWindow(const QString &text, const QPoint &anchor)
{
    m_hintWindow = std::make_unique<QLabel>(text, nullptr, Qt::ToolTip);
    m_hintWindow->setObjectName(QStringLiteral("StatusHint"));
    m_hintWindow->setFont(font());
    m_hintWindow->adjustSize();
    m_hintWindow->move(m_statusBar->mapToGlobal(anchor));
    m_hintWindow->show();
}

// Moves a hint through its two stages: a show timer opens the window and starts the matching end
// timer, which then closes it.
void TCustomdxTreeList::StatusHintTimerFired(int timer)
{
    QTimer *t = hintTimer(timer);
    if (!t)
        return;
    t->stop();
    const int textHeight = QFontMetrics(font()).height();
    switch (timer) {
    case shtButtonShow: {
        QString hint;
        GetStatusButtonHint(hint);
        const QRect button = m_statusBar->ButtonRect();
        // The right side of a QRect is its last pixel, so one more plus 4 leaves a gap of 4 pixels
        // beside the button, one text line above its top.
        showHintWindow(hint, QPoint(button.right() + 1 + 4, button.top() - textHeight));
        hintTimer(shtButtonEnd)->start();
        break;
    }
    case shtTextShow: {
        QString text;
        GetStatusBarText(text);
        // The text is repeated as a hint when it does not fit the bar. At a width of 200 that
        // means text wider than 177 pixels.
        if (QFontMetrics(font()).horizontalAdvance(text) > m_statusBar->width() - 23)
            showHintWindow(text, QPoint(m_statusBar->width() + 4, -textHeight));
        hintTimer(shtTextEnd)->start();
        break;
    }
    default:
        // Just the two end timers get here, so the comparison tells which part is finished.
        endHint(timer == shtButtonEnd);
        break;
    }
}

bool TCustomdxTreeList::IsNumericSortColumn(int)
{
    // With this default GetSortValue compares cell text, so "10" sorts in front of "9" until a
    // subclass names the column as numeric.
    return false;
}

bool TCustomdxTreeList::MayEditGlobalLayouts()
{
    return false;
}

void TCustomdxTreeList::GetGlobalLayoutFolder(QString &name)
{
    name = QStringLiteral(".");
}

void TCustomdxTreeList::GetLocalLayoutFolder(QString &name)
{
    name = QStringLiteral(".");
}

bool TCustomdxTreeList::IsLocalLayout()
{
    return false;
}

void TCustomdxTreeList::GetCustomizeGroups(std::optional<std::vector<TdxCustomizeGroup>> &groups)
{
    groups.reset();
}

int TCustomdxTreeList::CreateGroupColumn(int)
{
    return -1;
}

bool TCustomdxTreeList::IsGroupColumn(int)
{
    return false;
}

void TCustomdxTreeList::RemoveGroupColumn(int) {}
void TCustomdxTreeList::BandHiddenByDrag(int) {}

bool TCustomdxTreeList::CanCustomizeBand(int band)
{
    // Bands already shown are not offered; only a hidden one can be brought back.
    return !BandVisible(band);
}

TdxScrollInfo TCustomdxTreeList::GetVertScrollInfo()
{
    return ComputeScrollInfo(RowCount(), RowsPerPage(), m_infiniteScroll);
}
void TCustomdxTreeList::CustomizeFormClosed() {}

void TCustomdxTreeList::GetColumnGroupPage(int, QString &pageName)
{
    pageName.clear();
}

int TCustomdxTreeList::FindGroupColumnIndex(const QString &)
{
    return -1;
}

void TCustomdxTreeList::SetLayoutModified(bool modified)
{
    // The event is raised on each call, also when the state stays the same.
    LayoutState = modified ? lsModified : lsStored;
    if (OnLayoutStateChanged)
        OnLayoutStateChanged(this);
}

void TCustomdxTreeList::GetNodeSearchText(TdxTreeListNode *node, int column, QString &text)
{
    // The search looks at the text as displayed, which may differ from the stored value.
    text = CellDisplayText(node, column);
}
