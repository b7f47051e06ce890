// The tree list base: mouse and keyboard, header and band dragging.
#include "platform/treelistbase/TCustomdxTreeList.h"

#include "platform/treelistbase/TdxTreeListCustomizeForm.h"
#include "platform/treelistbase/TdxTreeListModel.h"
#include "platform/treelistbase/TdxTreeListView.h"
#include "platform/window/KeyChar.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QStyleHints>
#include <QTimer>
#include <algorithm>

// ---------------------------------------------------------------- mouse and keyboard

void TCustomdxTreeList::MousePress(const TdxTreeListHitInfo &hit, Qt::MouseButton button,
                                   Qt::KeyboardModifiers modifiers)
{
    // Each press starts from a blank record, which MouseRelease and BeginNodeDrag later read to
    // decide between focus, edit and drag. Stopping the timer keeps an earlier click from opening
    // the editor under a new press.
    m_dragStarted = false;
    m_pressedNode = nullptr;
    m_pressedColumn = -1;
    m_pressedOnButton = false;
    m_clickToEditTimer->stop();
    switch (hit.hitType) {
    case htFilterButton:
        // The press is only noted here; the filter opens in MouseRelease, and just when the button
        // comes up over the same column.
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
    case htButton:
        // The node opens or closes on the press itself. m_pressedNode stays null and this flag is
        // set, so the release neither moves the focus nor starts an edit, and moving the mouse
        // begins no node drag.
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
    // Node, column and position are kept for later: BeginNodeDrag needs the node, MouseRelease the
    // node and column, and MouseMoveWithButtons measures the drag distance from the position.
    m_pressedNode = node;
    m_pressedColumn = hit.column;
    m_pressPos = hit.pos;
    // An editor open on another cell has to hand over its value before the focus may leave it. If
    // the post is refused, the press ends here with focus and selection as they were.
    if (m_editor && (node != m_editNode || hit.column != m_editColumn)) {
        if (!PostEditor())
            return;
        // Posting may rebuild the rows (a data-aware grid does): the press finds its row again.
        node = GetHitInfo(hit.pos).node;
        if (!node)
            return;
        m_pressedNode = node;
    }
    const bool multi = m_options.testFlag(aoMultiSelect);
    // Returning here skips the selection changes below as well, so a drag can begin without
    // disturbing the focused row.
    if (button == Qt::LeftButton && QELNoFocusOnDrag)
        return; // the focus moves on release unless a drag begins
    // A press outside the columns, with a negative hit.column, keeps the column that already had
    // the focus.
    ChangeFocus(node, hit.column >= 0 ? hit.column : m_focusedColumn, true, button == Qt::RightButton);
    // The focus change may not have taken place. The selection is touched only when the pressed
    // node really holds the focus, so the two do not drift apart.
    if (m_focused != node || button != Qt::LeftButton)
        return;
    // Ctrl toggles the pressed node and leaves the others as they are. Without Ctrl the pressed
    // node becomes the whole selection.
    if (multi && modifiers.testFlag(Qt::ControlModifier)) {
        SelectNode(node, !node->Selected());
    } else if (multi) {
        // The loop runs over a copy of m_selection, so that SelectNode may change the member
        // without upsetting the iteration.
        for (TdxTreeListNode *n : std::vector<TdxTreeListNode *>(m_selection))
            if (n != node)
                SelectNode(n, false);
        SelectNode(node, true);
    }
}

// A release is matched to whatever its press began, in this order: filter button, status button,
// node. The first two return at once, so a press on a button cannot also count as a click on a
// row.
void TCustomdxTreeList::MouseRelease(const TdxTreeListHitInfo &hit, Qt::MouseButton button)
{
    if (m_pressedFilterColumn >= 0) {
        // The column is taken out and reset before the click is handled, so the next release does
        // not count as a second filter click.
        const int column = std::exchange(m_pressedFilterColumn, -1);
        // The release need not hit the button itself, as anywhere on the same column's header
        // counts. Pressed on column 2's button and released on column 2's caption, the filter
        // opens; released over column 3, nothing happens.
        const bool overHeader =
            hit.hitType == htFilterButton || hit.hitType == htColumn || hit.hitType == htColumnEdge;
        if (overHeader && hit.column == column && !Designing)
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
    // Taking the node out of the member means that one press gives at most one click on a node.
    // Right button releases stop here, since MousePress has already moved the focus for them.
    TdxTreeListNode *pressed = std::exchange(m_pressedNode, nullptr);
    if (!pressed || m_pressedOnButton || button == Qt::RightButton)
        return;
    // In this mode the left press left the focus alone, so it moves now, unless the press turned
    // into a drag.
    if (QELNoFocusOnDrag) {
        if (!m_dragStarted)
            ChangeFocus(pressed, m_pressedColumn >= 0 ? m_pressedColumn : m_focusedColumn, true, false);
        m_noFocusDragStarted = false;
    }
    // Forgetting the earlier node here makes ClickToEditTimerFired do nothing when
    // DisableClickToEdit is set.
    if (button == Qt::LeftButton && hit.node != m_focused)
        m_nodeFocusedBeforeClick = nullptr;
    // Click to edit needs press and release on the same, now focused node, no drag and no open
    // editor. The wait outlasts the double-click interval by 20 ms, for example 420 ms for an
    // interval of 400. A new press in MousePress or a drag stops the timer.
    if (PlatformClickToEdit && button == Qt::LeftButton && hit.node == pressed && pressed == m_focused &&
        !m_dragStarted && m_options.testFlag(aoEditing) && !m_editor)
        m_clickToEditTimer->start(QApplication::styleHints()->mouseDoubleClickInterval() + 20);
    // Cleared last, because the focus and edit decisions above still have to know whether a drag
    // took place.
    m_dragStarted = false;
}

// The timer is stopped first, so one click gives one attempt. With DisableClickToEdit set, the
// editor opens only on a node that had the focus before the click too; the click that first
// focuses a node does not edit it.
void TCustomdxTreeList::ClickToEditTimerFired()
{
    m_clickToEditTimer->stop();
    if (DisableClickToEdit && (!m_focused || m_focused != m_nodeFocusedBeforeClick))
        return;
    ShowEditor();
}

// OnStartNodeDrag may refuse by clearing allow, and then the press still ends as an ordinary
// click. Once m_dragStarted is set, the coming release neither moves the focus nor starts the edit
// timer.
void TCustomdxTreeList::BeginNodeDrag()
{
    if (!m_pressedNode)
        return;
    bool allow = true;
    if (OnStartNodeDrag)
        OnStartNodeDrag(this, m_pressedNode, allow);
    if (!allow)
        return;
    m_dragStarted = true;
    m_clickToEditTimer->stop();
    // The press did not focus or select the node in this mode, so the dragged node is selected
    // here.
    if (QELNoFocusOnDrag) {
        m_noFocusDragStarted = true;
        SelectNode(m_pressedNode, true);
    }
}

// With the pressed node forgotten, a release that still arrives finds nothing to click.
// m_dragStarted is left for the next MousePress to reset.
void TCustomdxTreeList::EndNodeDrag()
{
    m_pressedNode = nullptr;
    m_noFocusDragStarted = false;
}

void TCustomdxTreeList::MouseMove(const TdxTreeListHitInfo &hit)
{
    if (hit.column >= 0 &&
        (hit.hitType == htColumn || hit.hitType == htFilterButton || hit.hitType == htColumnEdge))
        IsInFilterButton(hit.pos.x(), hit.pos.y(), hit.column);
    UpdateStatusBarHover(hit);
}

void TCustomdxTreeList::MouseMoveWithButtons(const TdxTreeListHitInfo &hit, Qt::MouseButtons buttons,
                                             Qt::KeyboardModifiers)
{
    // The distance is the sum of the horizontal and vertical way from the press. With a drag
    // distance of 10, a move of 6 right and 4 down is enough, while 6 and 3 is not.
    if (buttons & Qt::LeftButton && m_pressedNode &&
        (hit.pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        BeginNodeDrag();
    MouseMove(hit);
}

void TCustomdxTreeList::MouseDoublePress(const TdxTreeListHitInfo &hit, Qt::MouseButton button,
                                         Qt::KeyboardModifiers)
{
    // Double presses on the expand button are left out, since MousePress toggles the node there.
    // Where editing is allowed the editor takes precedence over opening or closing the node.
    if (hit.node && hit.hitType != htButton && button == Qt::LeftButton) {
        if (m_options.testFlag(aoEditing))
            ShowEditor();
        else if (hit.node->Expanded())
            CollapseNode(hit.node);
        else
            ExpandNode(hit.node);
    }
    // The event goes out for a left double press anywhere in the list, even where there is no
    // node.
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
    // An enter brings no hit information of the list's own, so it is worked out from the cursor's
    // present position.
    UpdateStatusBarHover(GetHitInfo(mapFromGlobal(QCursor::pos())));
}

void TCustomdxTreeList::MouseLeave()
{
    // A header may be dragged out of the list, to hide its column for instance. The highlights and
    // hover state have to survive that.
    if (HeaderDragging)
        return;
    if (m_customizeForm && !HighlightChanged()) {
        SetBandHighlight(-1, false);
        SetHighlightedBand(-1);
        InvalidateColumnHeaders();
        m_customizeForm->RepaintHiddenLists();
    }
    // An empty hit tells the status bar that the mouse is over none of its parts.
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
    // During a header drag even QFrame does not see the leave event.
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

// Column and band drags both finish here. The layout counts as modified from now on, which also
// tells OnLayoutStateChanged; the argument is not used.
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
    // While this flag is set, MouseLeave and leaveEvent do nothing. EndColumnHeaderDrag must be
    // reached to clear it again.
    HeaderDragging = true;
    LayoutChangedFlag = true;
    if (m_customizeForm) {
        QString page;
        GetColumnGroupPage(column, page);
        // The customize form turns to the page of the column's group, or to the general header
        // page when the column has none.
        m_customizeForm->ShowPage(page.isEmpty() ? QStringLiteral("tsHeaders") : page);
    }
}

// Keeps a header from being dropped in front of the first column when the leftmost band is fixed
// on the left. CanDragHeaderToMargin lifts the rule.
bool TCustomdxTreeList::IsHeaderDropRefused(const QPoint &pos) const
{
    if (CanDragHeaderToMargin)
        return false;
    const std::vector<int> bands = BandDisplayOrder();
    if (bands.empty() || BandFixedOf(bands.front()) != bfLeft)
        return false;
    const int band = bands.front();
    // The first visible column in that band's top row decides alone. With its header at x 0 and
    // 100 wide, positions 0 to 49 are refused and 50 onwards is allowed.
    for (int column : VisibleColumnOrder()) {
        const TdxTreeListColumn *c = Columns(column);
        if (c->BandIndex() != band || c->RowIndex != 0)
            continue;
        const QRect r = ColumnHeaderRect(column);
        return r.contains(pos) && pos.x() < r.left() + r.width() / 2;
    }
    return false;
}

// Besides its answer this leaves the target column and side in m_headerDropTarget and
// m_headerDropAfter, which EndColumnHeaderDrag uses for hdMove. The last call before the drop
// therefore decides where the column lands.
TdxHeaderDrop TCustomdxTreeList::HeaderDropAt(int column, const QPoint &pos)
{
    const QRect header(m_header->mapTo(this, QPoint(0, 0)), m_header->size());
    // One header height of slack above and below still counts as the header. With the header at y
    // 20 and 20 high, y from 0 to 59 is inside; beyond that the drop hides the column, if it may
    // be customized.
    if (pos.y() < header.top() - header.height() || pos.y() > header.bottom() + header.height())
        return column >= 0 && column < ColumnCount() && !Columns(column)->DisableCustomizing ? hdHide
                                                                                             : hdRefused;
    if (IsHeaderDropRefused(pos))
        return hdRefused;
    // The dragged header goes in front of the header under the pointer, or behind it on its right half.
    const QPoint inHeader = m_header->viewport()->mapFrom(this, pos);
    const int section = m_header->logicalIndexAt(inHeader.x());
    m_headerDropTarget = m_model->columnIndexOf(section);
    // The halves are compared in viewport coordinates, so scrolling is allowed for. A section at
    // 100 that is 80 wide puts the column behind it from x 140 on.
    m_headerDropAfter = section >= 0 && inHeader.x() >= m_header->sectionViewportPosition(section) +
                                                            m_header->sectionSize(section) / 2;
    // A column crosses into or out of a band that keeps only its own columns nowhere.
    if (column >= 0 && column < ColumnCount() && m_headerDropTarget >= 0 &&
        m_headerDropTarget < ColumnCount()) {
        const int from = Columns(column)->BandIndex();
        const int to = Columns(m_headerDropTarget)->BandIndex();
        // One such band on either side of the move is enough to refuse it. Moves within a single
        // band pass.
        if (from != to && (BandOnlyOwnColumns(from) || BandOnlyOwnColumns(to))) {
            m_headerDropTarget = -1;
            return hdRefused;
        }
    }
    return hdMove;
}

// Works on column pointers, because the reordering changes the indices. Target and side come from
// the last HeaderDropAt.
void TCustomdxTreeList::EndColumnHeaderDrag(int column, TdxHeaderDrop drop)
{
    // With no valid column the drag just ends, without marking the layout as modified.
    if (column < 0 || column >= ColumnCount()) {
        HeaderDragging = false;
        return;
    }
    TdxTreeListColumn *c = Columns(column);
    const int target = std::exchange(m_headerDropTarget, -1);
    if (drop == hdMove && target >= 0 && target < ColumnCount() && target != column) {
        TdxTreeListColumn *t = Columns(target);
        // The dragged column is taken out before the target is looked up, so its old place cannot
        // shift the new one. With 0, 1, 2, 3 shown and 0 dropped behind 2, the list is 1, 2, 3 and
        // becomes 1, 2, 0, 3.
        std::vector<TdxTreeListColumn *> visual;
        for (int i : VisibleColumnOrder())
            if (i != column)
                visual.push_back(Columns(i));
        const auto at = std::find(visual.begin(), visual.end(), t);
        visual.insert(m_headerDropAfter ? at + 1 : at, c);
        // Numbering the whole row afresh leaves no gaps or duplicates among the display positions.
        for (size_t i = 0; i < visual.size(); ++i)
            visual[i]->ColIndex = int(i);
        // The column list follows the new display order; hidden columns keep their places behind.
        std::vector<TdxTreeListColumn *> order = visual;
        for (TdxTreeListColumn *other : m_columns)
            if (std::find(visual.begin(), visual.end(), other) == visual.end())
                order.push_back(other);
        m_columns = order;
        // The column joins the header row and the band of its target, as a new order alone would
        // leave it in its old band.
        c->RowIndex = t->RowIndex;
        c->SetBandIndex(t->BandIndex());
    }
    if (drop == hdHide)
        c->SetVisible(false);
    applyLayout(); // the header view's own section move is replaced by the column order
    // The old index may now belong to another column, so it is read again before the grouping is
    // looked at.
    column = c->Index();
    if (drop == hdHide && IsGroupColumn(column))
        RemoveGroupColumn(column);
    EndHeaderDrag(false);
    if (m_customizeForm)
        m_customizeForm->RefreshLists();
}

// Splits the layout box by distance from its right edge. In a box from 0 to 200, x 148 to 182 is
// the list button, 183 to 200 the save button, and the rest the name.
TdxLayoutBoxArea TCustomdxTreeList::LayoutBoxAreaAt(int band, int x) const
{
    const QRect r = BandHeaderRect(band);
    if (!r.isValid())
        return lbaNone;
    const int right = r.left() + r.width();
    if (x >= right - 52 && x < right - 17)
        return lbaList;
    if (x >= right - 17 && x <= right)
        return lbaSave;
    return lbaName;
}

void TCustomdxTreeList::BandMousePress(const TdxTreeListHitInfo &hit, Qt::MouseButton button)
{
    // The earlier press is dropped first, including a layout box press whose release came
    // elsewhere.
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
    // A press on a band's edge is not recorded, so it cannot turn into a band drag.
    if (hit.hitType == htBand) {
        m_bandPressed = hit.band;
        m_bandPressPos = hit.pos;
    }
}

void TCustomdxTreeList::BandMouseDrag(const QPoint &pos)
{
    // Repeated moves fall out here until the band has gone far enough, and again once the drag is
    // under way, so the steps below run once for each drag.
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
        // The part of the box noted at the press picks the action, even if the release lies over
        // another part. With DisableLayoutFilter set, the click is used up without effect.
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
    // Both members are reset whatever follows. A band pressed but not dragged ends here, without
    // marking the layout as modified.
    const int band = std::exchange(m_bandPressed, -1);
    if (!std::exchange(m_bandDragging, false) || band < 0)
        return;
    const QRect area(m_bandHeader->mapTo(this, QPoint(0, 0)),
                     QSize(width(), m_bandHeader->height() + m_header->height()));
    // The area covers band and column headers, with one band header height of slack on both sides.
    // With both 20 high from y 0, it spans 0 to 39, and a drop above -20 or below 59 hides the
    // band, if BandMayHide agrees.
    const int margin = m_bandHeader->height();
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
        // The inner block ends the update lock before the layout is reported as modified, so the
        // new widths are set under one lock.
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

// Focus for the keyboard, with the selection following it. In a multi-select list the target
// becomes the only selected node, unless Ctrl is held or the focus change did not succeed.
void TCustomdxTreeList::focusRow(TdxTreeListNode *node, int column, Qt::KeyboardModifiers modifiers)
{
    const bool keepSelection = m_options.testFlag(aoMultiSelect) && modifiers.testFlag(Qt::ControlModifier);
    ChangeFocus(node, column, true, false);
    if (!keepSelection && m_options.testFlag(aoMultiSelect) && m_focused == node) {
        for (TdxTreeListNode *s : std::vector<TdxTreeListNode *>(m_selection))
            if (s != node)
                SelectNode(s, false);
        SelectNode(node, true);
    }
}

// With no focused node the first one simply takes the focus, without moving on. Otherwise the walk
// stops at the last visible node it reaches: a page of 9 with 4 rows left ends on the fourth.
void TCustomdxTreeList::moveFocusBy(int rows, Qt::KeyboardModifiers modifiers)
{
    TdxTreeListNode *n = m_focused ? m_focused : TopNode();
    if (!n)
        return;
    if (m_focused) {
        for (int i = 0; i < std::abs(rows); ++i) {
            TdxTreeListNode *next = rows > 0 ? n->GetNextVisible() : n->GetPrevVisible();
            if (!next)
                break;
            n = next;
        }
    }
    focusRow(n, m_focusedColumn, modifiers);
}

// Steps through the display order rather than the column indices. With the order 2, 0, 1 and
// column 0 focused, a step of 1 goes to column 1. False means that the row ends here, which
// KeyPress uses to go to a child or the parent.
bool TCustomdxTreeList::moveFocusedColumn(int step)
{
    const std::vector<int> order = VisibleColumnOrder();
    if (!m_focused || order.empty())
        return false;
    const auto at = std::find(order.begin(), order.end(), m_focusedColumn);
    int to = -1;
    // A focused column that is not shown enters the row from the side the step comes from.
    if (at == order.end())
        to = step > 0 ? order.front() : order.back();
    else if (step > 0 && at + 1 != order.end())
        to = *(at + 1);
    else if (step < 0 && at != order.begin())
        to = *(at - 1);
    if (to < 0)
        return false;
    ChangeFocus(m_focused, to, true, false);
    return true;
}

bool TCustomdxTreeList::tabsThroughCells() const
{
    // A list that selects whole rows has cells of its own only while it edits them.
    const bool cells = !m_options.testFlag(aoRowSelect) || EditsCells();
    // Either option lets Tab move between cells; TabCell decides whether it may also leave the
    // row.
    return cells && (m_options.testFlag(aoTabs) || m_options.testFlag(aoTabThrough));
}

// Works out the next cell without moving anything, and sets node and column only when it returns
// true. With the order 2, 0, 1 and column 1 focused, Tab goes to column 2 of the next visible row,
// if aoTabThrough is set.
bool TCustomdxTreeList::TabCell(bool back, TdxTreeListNode *&node, int &column) const
{
    if (!m_focused || !tabsThroughCells())
        return false;
    const std::vector<int> order = VisibleColumnOrder();
    if (order.empty())
        return false;
    const auto at = std::find(order.begin(), order.end(), m_focusedColumn);
    // A hidden focused column counts as lying before the first visible one, or after the last.
    if (at == order.end()) {
        node = m_focused;
        column = back ? order.back() : order.front();
        return true;
    }
    if (back ? at != order.begin() : at + 1 != order.end()) {
        node = m_focused;
        column = back ? *(at - 1) : *(at + 1);
        return true;
    }
    if (!m_options.testFlag(aoTabThrough))
        return false;
    TdxTreeListNode *next = back ? m_focused->GetPrevVisible() : m_focused->GetNextVisible();
    if (!next)
        return false;
    node = next;
    column = back ? order.back() : order.front();
    return true;
}

// True means that the key is used up. False lets the caller pass it on, so that Tab can leave the
// list.
bool TCustomdxTreeList::TabKey(bool back)
{
    if (!tabsThroughCells())
        return false;
    if (m_editor) {
        // Typed into a part of the editor the watch does not see: the same step, after the key.
        QWidget *widget = m_editor->Widget();
        QTimer::singleShot(0, m_view, [this, widget, back] { tabFromEditor(back, widget); });
        return true;
    }
    m_searchText.clear();
    TdxTreeListNode *node = nullptr;
    int column = -1;
    if (!TabCell(back, node, column))
        return false;
    focusRow(node, column, Qt::NoModifier);
    return true;
}

QPoint TCustomdxTreeList::KeyboardMenuPoint() const
{
    const bool rightToLeft = QApplication::layoutDirection() == Qt::RightToLeft;
    QWidget *rows = m_view->viewport();
    const QRect view(rows->mapTo(this, QPoint()), rows->size());
    // The cell is cut to the visible part of the rows. A cell scrolled out of view leaves nothing,
    // and the menu then opens at the list's own top corner.
    const QRect cell = m_focused ? CellRect(m_focused, m_focusedColumn) & view : QRect();
    if (!cell.isEmpty())
        return rightToLeft ? cell.bottomRight() : cell.bottomLeft();
    return rightToLeft ? QPoint(width() - 1, 0) : QPoint();
}

void TCustomdxTreeList::PopupByKeys(QMenu *menu)
{
    if (!menu)
        return;
    menu->popup(mapToGlobal(KeyboardMenuPoint()));
    // The first entry that can be chosen is made active once the menu is open, so Enter works
    // without an arrow key first.
    for (QAction *item : menu->actions())
        if (item->isVisible() && item->isEnabled() && !item->isSeparator()) {
            menu->setActiveAction(item);
            return;
        }
}

void TCustomdxTreeList::LeaveKey(bool back)
{
    // After the key: an editor that sent it is freed by the post.
    QTimer::singleShot(0, m_view, [this, back] {
        // If the editor will not post, the focus stays with it and Tab does not leave the list.
        if (m_editor && !PostEditor())
            return;
        m_searchText.clear();
        // The focus goes to the view first, so that leaving by Tab starts from the list and not
        // from the editor just closed.
        m_view->setFocus(Qt::TabFocusReason);
        m_view->LeaveByTab(back);
    });
}

void TCustomdxTreeList::tabFromEditor(bool back, QWidget *editor)
{
    // An editor other than the one that sent the key is left alone, as is one that refuses to
    // post.
    if (!m_editor || m_editor->Widget() != editor || !PostEditor())
        return;
    TdxTreeListNode *node = nullptr;
    int column = -1;
    // The cell is looked up after the post, which may have rebuilt the rows. With no next cell,
    // Tab leaves the list, provided the view has the focus.
    if (TabCell(back, node, column))
        focusRow(node, column, Qt::NoModifier);
    else if (m_view && m_view->hasFocus())
        m_view->LeaveByTab(back);
}

// True means that the key was used. An open editor comes first, then ButtonKeyPress, then the
// navigation keys, and last of all typed text.
bool TCustomdxTreeList::KeyPress(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    if (m_editor) {
        if (key == Qt::Key_Escape) {
            HideEditor();
            return true;
        }
        if (IsReturnOrEnter(key)) {
            // The key counts as used even when the editor refuses the value, so Enter does not
            // reach the window meanwhile.
            PostEditor();
            return true;
        }
        return false;
    }
    if (ButtonKeyPress(key, modifiers))
        return true;
    // A page keeps one row of the old view in sight: 10 rows move the focus by 9. The lower bound
    // of 1 keeps the key working in a very small list.
    const int page = std::max(1, RowsPerPage() - 1);
    // With the immediate editor a sign typed on a row without children starts the edit with it: only a
    // node that can open or close takes "+" and "-" for that.
    const bool signTyped = (key == Qt::Key_Plus || key == Qt::Key_Minus) && m_focused &&
                           !m_focused->GetFirstChild() && m_options.testFlag(aoImmediateEditor) &&
                           m_options.testFlag(aoEditing);
    // The substituted key matches none of the cases, so the sign arrives at the text handling
    // below.
    switch (signTyped ? int(Qt::Key_unknown) : key) {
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
        // Going from last child to last child through the open nodes ends on the lowest visible
        // row. A closed node stops the walk even if it has children.
        TdxTreeListNode *last = m_root->GetLastChild();
        while (last && last->m_expanded && last->GetLastChild())
            last = last->GetLastChild();
        if (last)
            ChangeFocus(last, m_focusedColumn, true, false);
        return true;
    }
    case Qt::Key_Plus:
        if (m_focused && !m_focused->Expanded())
            ExpandNode(m_focused);
        return true;
    case Qt::Key_Minus:
        if (m_focused && m_focused->Expanded())
            CollapseNode(m_focused);
        return true;
    case Qt::Key_Right:
        // A closed node with children opens; elsewhere the focus moves to the next column, and from
        // the row's last one an open node's first child takes it.
        m_searchText.clear();
        // The order matters: opening the node comes before moving the column, and the child is
        // tried only once moveFocusedColumn reports the end of the row.
        if (m_focused && m_focused->HasChildren() && !m_focused->Expanded())
            ExpandNode(m_focused);
        else if (!moveFocusedColumn(1) && m_focused && m_focused->Expanded() && m_focused->GetFirstChild())
            ChangeFocus(m_focused->GetFirstChild(), m_focusedColumn, true, false);
        return true;
    case Qt::Key_Left:
        // An open node closes; elsewhere the focus moves to the previous column, and from the row's
        // first one the parent takes it.
        m_searchText.clear();
        if (m_focused && m_focused->Expanded())
            CollapseNode(m_focused);
        else if (!moveFocusedColumn(-1) && m_focused && m_focused->Parent())
            ChangeFocus(m_focused->Parent(), m_focusedColumn, true, false);
        return true;
    case Qt::Key_Space:
        // Space without Ctrl goes on to the text handling, where it can start an edit or extend a
        // search.
        if (modifiers.testFlag(Qt::ControlModifier) && m_focused && m_options.testFlag(aoMultiSelect)) {
            SelectNode(m_focused, !m_focused->Selected());
            return true;
        }
        break;
    case Qt::Key_F2:
        return ShowEditor();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_options.testFlag(aoEnterShowEditor))
            return ShowEditor();
        return false;
    case Qt::Key_Escape:
        // Escape ends an incremental search; with none under way it goes on to the window (a dialog's
        // Cancel).
        if (m_searchText.isEmpty())
            return false;
        m_searchText.clear();
        return true;
    case Qt::Key_Backspace:
        if (!m_searchText.isEmpty()) {
            // Only the search text gets shorter; the focus stays on the node found so far.
            m_searchText.chop(1);
            return true;
        }
        return false;
    default:
        break;
    }
    if (TypesText(modifiers, text)) {
        // The editor is opened first and then given the typed key, so the first character is not
        // lost. If it does not open, the text can still feed the search.
        if (m_options.testFlag(aoImmediateEditor) && m_options.testFlag(aoEditing) && ShowEditor()) {
            m_editor->TypeKey(key, modifiers, text);
            return true;
        }
        if (m_options.testFlag(aoAutoSearch))
            return SearchStep(text);
    }
    return false;
}
