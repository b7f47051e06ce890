/*
 * Passes the mouse, key and paint events of a tree list's parts to the one owner they all share,
 * which holds the lasting state and decides. Mouse handlers map the event's position into the
 * owner's coordinates, ask GetHitInfo what lies there and hand the hit on; for cells and headers
 * the owner draws into rectangles supplied during painting. What stays here is short-lived: the
 * rows' armed click and the header's pressed column and drag flag, set while a button is down and
 * used up by the release. The rows' and header's handlers also choose which events the Qt base
 * class gets to see.
 */
#include "platform/treelistbase/TdxTreeListView.h"

#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistbase/TdxGroupCustomizingListBox.h"
#include "platform/treelistbase/TdxTreeListModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

namespace
{
// No pointer to the drag label is kept: placeDragImage and endDragImage both find it among the
// header's children by this name.
QString headerDragImageName()
{
    return QStringLiteral("HeaderDragImage");
}

// Off the header's row a dragged header is shown under the pointer, held where it was pressed: a
// window of its own that the header owns, closed when the drag ends.
void placeDragImage(QHeaderView &header, const QPoint &pressPos, const QPoint &inViewport)
{
    QWidget *viewport = header.viewport();
    // Only the height counts: with a viewport 20 pixels high, y from 0 to 19 is on the row, even
    // left or right of the header. There the header view's own indicator shows the drag.
    const bool onHeaderRow = inViewport.y() >= 0 && inViewport.y() < viewport->height();
    auto *image = header.findChild<QLabel *>(headerDragImageName(), Qt::FindDirectChildrenOnly);
    if (onHeaderRow) {
        // Hidden, not deleted, so that leaving the row again in the same drag shows the picture
        // already taken.
        if (image)
            image->hide();
        return;
    }
    // The header view's own indicator never leaves the header's row.
    for (QLabel *indicator : viewport->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        indicator->hide();
    // A press past the last section gives -1, and there is no header to picture.
    const int section = header.logicalIndexAt(pressPos);
    if (section < 0)
        return;
    const QRect taken(header.sectionViewportPosition(section), 0, header.sectionSize(section),
                      viewport->height());
    // The picture is taken once per drag, when the pointer first leaves the row; later moves only
    // shift it.
    if (!image) {
        image = new QLabel(&header, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
        image->setObjectName(headerDragImageName());
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        image->setAttribute(Qt::WA_ShowWithoutActivating);
        image->setPixmap(viewport->grab(taken));
        image->resize(taken.size());
    }
    // The offset inside the section is kept: pressed at x 130 in a section that starts at 100, the
    // picture's left edge stays 30 pixels left of the pointer.
    image->move(viewport->mapToGlobal(inViewport) - (pressPos - taken.topLeft()));
    image->show();
}

// Deleting null does nothing, so this may be called when no picture was ever made, as a plain
// press or release does.
void endDragImage(QHeaderView &header)
{
    delete header.findChild<QLabel *>(headerDragImageName(), Qt::FindDirectChildrenOnly);
}
} // namespace

TdxTreeListView::TdxTreeListView(TCustomdxTreeList *owner) : QTreeView(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("TreeListView"));
    // Lets the tree view measure one row for all; it holds because the delegate gives each row the
    // owner's DefaultRowHeight.
    setUniformRowHeights(true);
    setItemsExpandable(false); // every expansion goes through the tree list and its veto
    setExpandsOnDoubleClick(false);
    // Selection lives in the nodes, not in a Qt selection model: the delegate draws from
    // node->Selected().
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The scroll bar then counts rows, not pixels, which the range set in ApplyScrollRange relies
    // on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setAllColumnsShowFocus(true);
}

// Counts whole rows only: a viewport of 205 pixels with rows of 20 gives 10. The two lower bounds
// of 1 prevent a division by zero and a page of no rows in a very low view.
int TdxTreeListView::RowsPerPage() const
{
    const int rowHeight = std::max(1, m_owner->DefaultRowHeight);
    return std::max(1, viewport()->height() / rowHeight);
}

// With Min 0, Max 99 and Page 10 the bar ends at 90, where rows 90 to 99 fill the last page. Fewer
// rows than a page, or no range at all, leave both ends at Min, so the bar cannot move.
void TdxTreeListView::ApplyScrollRange()
{
    const TdxScrollInfo info = m_owner->GetVertScrollInfo();
    QScrollBar *bar = verticalScrollBar();
    // The bar's maximum is the top row of the last page; the info names the last row reachable.
    bar->setRange(info.Min, info.HasRange ? std::max(info.Min, info.Max - info.Page + 1) : info.Min);
    bar->setPageStep(info.Page);
}

void TdxTreeListView::ResetExpansion(const QModelIndexList &expanded)
{
    collapseAll();
    if (expanded.isEmpty())
        return;
    scheduleDelayedItemsLayout(); // expand() only records while a layout is pending
    for (const QModelIndex &index : expanded)
        expand(index);
    // Runs the pending layout now instead of on a later turn of the event loop, so the expanded
    // rows are in place on return.
    executeDelayedItemsLayout();
}

// The base class sets the scroll bar's range from its own rows whenever the geometry changes, so
// the owner's range has to be put back after it, not before.
void TdxTreeListView::updateGeometries()
{
    QTreeView::updateGeometries();
    if (m_owner->InfiniteScroll())
        ApplyScrollRange();
}

// The base handler is not called, so Qt's own current-item and selection handling stays out and
// the owner alone acts on the press. A left press off the expand buttons arms a click, which the
// release completes.
void TdxTreeListView::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position().toPoint();
    const QPoint pos = viewport()->mapTo(m_owner, m_pressPos);
    const TdxTreeListHitInfo hit = m_owner->GetHitInfo(pos);
    // A press on a node's expand button only expands or collapses it: it makes no click.
    m_clickArmed = event->button() == Qt::LeftButton && hit.hitType != htButton;
    // The click after a refused update leaves the focus where it is, once. A click that ends an open
    // edit is not that click: the focus is in the list already.
    const bool keepFocus = m_owner->NoFocusReturnOnClick() && !m_owner->Editing();
    if (keepFocus)
        m_owner->SetNoFocusReturnOnClick(false);
    // Set before MousePress and cleared at the end of the release, so it holds for the whole
    // click, including the owner's Click.
    m_owner->m_clickLeavesFocus = keepFocus;
    // The view may be destroyed while the owner handles the press; after that neither m_owner nor
    // setFocus may be touched.
    QPointer<TdxTreeListView> self(this);
    m_owner->MousePress(hit, event->button(), event->modifiers());
    // If the press opened an editor, the focus is left alone, since taking it for the rows would
    // pull it out of that editor.
    if (self && !m_owner->Editing() && !keepFocus)
        setFocus();
}

void TdxTreeListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = viewport()->mapTo(m_owner, event->position().toPoint());
    // The exchange runs first, so the release of whichever button uses up the armed click. A left
    // release outside the viewport makes no click.
    const bool click = std::exchange(m_clickArmed, false) && event->button() == Qt::LeftButton &&
                       viewport()->rect().contains(event->position().toPoint());
    QPointer<TdxTreeListView> self(this);
    // The owner sees the release before the click, and each later step checks again that the view
    // is still there.
    m_owner->MouseRelease(m_owner->GetHitInfo(pos), event->button());
    if (self && click)
        m_owner->Click(event->modifiers());
    if (self)
        m_owner->m_clickLeavesFocus = false;
}

void TdxTreeListView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = viewport()->mapTo(m_owner, event->position().toPoint());
    m_owner->MouseMoveWithButtons(m_owner->GetHitInfo(pos), event->buttons(), event->modifiers());
}

void TdxTreeListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends the second press of a double click here and not to mousePressEvent. Left disarmed,
    // its release makes no second Click.
    m_clickArmed = false;
    const QPoint pos = viewport()->mapTo(m_owner, event->position().toPoint());
    m_owner->MouseDoublePress(m_owner->GetHitInfo(pos), event->button(), event->modifiers());
}

void TdxTreeListView::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is dropped because the modifiers are compared for equality below.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F10 &&
        (held == Qt::ShiftModifier || held == (Qt::ShiftModifier | Qt::ControlModifier))) {
        // Shift+F10 asks for the menu as the menu key does (with Ctrl, the header's).
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), mapToGlobal(QPoint()),
                                  event->modifiers());
        // sendEvent returns only after delivery, so the request can live on the stack.
        QCoreApplication::sendEvent(this, &request);
        return;
    }
    // A key the owner does not take skips QTreeView and goes to the scroll area, so the tree
    // view's own navigation and expanding by keys never runs beside the owner's.
    if (!m_owner->KeyPress(event->key(), event->modifiers(), event->text()))
        QAbstractScrollArea::keyPressEvent(event);
}

namespace
{
// Ctrl+Tab and Ctrl+Shift+Tab typed in a list or its editor leave the list, also where another watcher
// of the application (a workspace that switches its windows by them) would take them first.
class TListLeaveKeyWatch final : public QObject
{
public:
    // The class has no Q_OBJECT of its own, so this name is what lets focusInEvent find the watch
    // again.
    explicit TListLeaveKeyWatch(QObject *parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("ListLeaveKeyWatch"));
    }
    // Climbs from the object that gets the key to its window, so a key typed in an editor inside
    // the rows finds the view too. Objects that are not widgets cast to null and pass. Returning
    // true ends the event: neither its receiver nor earlier filters see it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl must be held and Alt must not; Shift is left open, as it only gives the direction.
        // Qt usually reports Shift+Tab as Key_Backtab, so either sign means backwards.
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != Qt::ControlModifier)
            return false;
        for (auto *w = qobject_cast<QWidget *>(watched); w && !w->isWindow(); w = w->parentWidget())
            if (auto *view = qobject_cast<TdxTreeListView *>(w)) {
                view->LeaveKey(key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier));
                return true;
            }
        return false;
    }
};
} // namespace

void TdxTreeListView::focusInEvent(QFocusEvent *event)
{
    // Installed again, the watch acts before every watcher installed since.
    auto *watch = qApp->findChild<TListLeaveKeyWatch *>(QStringLiteral("ListLeaveKeyWatch"),
                                                        Qt::FindDirectChildrenOnly);
    // One watch, owned by the application, serves all the row views. It is made at the first focus
    // and stays installed when the focus goes; installing it again moves it to the front and adds
    // no second one.
    qApp->installEventFilter(watch ? watch : new TListLeaveKeyWatch(qApp));
    QTreeView::focusInEvent(event);
}

// Public because the watch knows only the view and cannot reach its private owner.
void TdxTreeListView::LeaveKey(bool back)
{
    m_owner->LeaveKey(back);
}

// QWidget::event turns a plain Tab into a focus change before keyPressEvent is called, so Tab has
// to be caught here. If TabKey answers false, the event goes on to the base class, which moves the
// focus.
bool TdxTreeListView::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        const bool back = key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && m_owner->TabKey(back)) {
            event->accept();
            return true;
        }
    }
    return QTreeView::event(event);
}

void TdxTreeListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QTreeView::drawRow(painter, option, index);
}

TdxTreeListHeader::TdxTreeListHeader(TCustomdxTreeList *owner)
    : QHeaderView(Qt::Horizontal, owner), m_owner(owner)
{
    setObjectName(QStringLiteral("TreeListHeader"));
    setSectionsMovable(true);
    setSectionsClickable(true);
    setStretchLastSection(false);
    // Moves with no button down are reported too, so the owner can follow the pointer over the
    // headers.
    setMouseTracking(true);
}

void TdxTreeListHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // Qt's section number and the owner's column index are separate numberings that the model
    // translates; a section without a column gives a negative index and is left unpainted.
    const int column = m_owner->Model()->columnIndexOf(logicalIndex);
    if (column >= 0)
        m_owner->DrawColumnHeader(*painter, rect, column);
}

void TdxTreeListHeader::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = viewport()->mapTo(m_owner, event->position().toPoint());
    const TdxTreeListHitInfo hit = m_owner->GetHitInfo(pos);
    if (event->button() == Qt::RightButton && m_owner->m_pressedFilterColumn >= 0) {
        m_owner->m_pressedFilterColumn = -1; // a right press cancels the filter press
        return;
    }
    // The header view never hears of a press on a filter button, so it starts no click, resize or
    // move there.
    if (hit.hitType == htFilterButton) {
        m_owner->MousePress(hit, event->button(), event->modifiers());
        return;
    }
    // Clears what a drag that never got its release may have left behind.
    m_dragging = false;
    m_dragColumn = -1;
    endDragImage(*this);
    if (event->button() == Qt::LeftButton && hit.hitType == htColumn) {
        m_pressPos = event->position().toPoint();
        m_dragColumn = hit.column;
        // Decided afresh for each pressed column, and before the base handler, which looks at it
        // to decide whether a section move may start. mouseMoveEvent tests it as well.
        setSectionsMovable(m_owner->CanDragColumnHeader(hit.column));
    }
    QHeaderView::mousePressEvent(event);
}

void TdxTreeListHeader::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = viewport()->mapTo(m_owner, event->position().toPoint());
    const TdxTreeListHitInfo hit = m_owner->GetHitInfo(pos);
    // While a filter press is pending the release belongs to the owner wherever the pointer is,
    // and the header view is left out, as it was for the press.
    if (m_owner->m_pressedFilterColumn >= 0) {
        m_owner->MouseRelease(hit, event->button());
        return;
    }
    endDragImage(*this);
    if (Dragging()) {
        // The drag state is cleared before the owner is called, so Dragging() is already false in
        // EndColumnHeaderDrag.
        const int column = std::exchange(m_dragColumn, -1);
        m_dragging = false;
        viewport()->unsetCursor();
        // Worked out before the base handler runs, since that may move the section and change what
        // lies under the pointer.
        const TdxHeaderDrop drop = m_owner->HeaderDropAt(column, pos);
        // The tree list orders the columns itself; the header view's own move is undone.
        m_owner->m_keepHeaderOrder = true;
        QHeaderView::mouseReleaseEvent(event);
        m_owner->m_keepHeaderOrder = false;
        m_owner->EndColumnHeaderDrag(column, drop);
        return;
    }
    m_dragColumn = -1;
    const bool click = hit.hitType == htColumn && event->button() == Qt::LeftButton;
    QHeaderView::mouseReleaseEvent(event);
    if (click)
        m_owner->DoHeaderClick(hit.column);
}

void TdxTreeListHeader::mouseMoveEvent(QMouseEvent *event)
{
    // The press becomes a drag once the pointer has gone far enough, across and down added
    // together: with a drag distance of 10, a move of 6 across and 4 down starts it. Shorter moves
    // stay a click.
    if (m_dragColumn >= 0 && !m_dragging && (event->buttons() & Qt::LeftButton) && sectionsMovable() &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Set before the call, so the owner already finds Dragging() true in
        // BeginColumnHeaderDrag, and set once, so that call comes once per drag.
        m_dragging = true;
        m_owner->BeginColumnHeaderDrag(m_dragColumn);
    }
    // The base handler goes first because it shows and moves its own indicator, which
    // placeDragImage may then have to hide.
    QHeaderView::mouseMoveEvent(event);
    const QPoint pos = viewport()->mapTo(m_owner, event->position().toPoint());
    if (Dragging()) {
        placeDragImage(*this, m_pressPos, event->position().toPoint());
        if (m_owner->HeaderDropAt(m_dragColumn, pos) == hdMove)
            viewport()->unsetCursor();
        else
            viewport()->setCursor(Qt::ForbiddenCursor);
    }
    m_owner->MouseMoveWithButtons(m_owner->GetHitInfo(pos), event->buttons(), event->modifiers());
}

void TdxTreeListHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    QHeaderView::mouseDoubleClickEvent(event);
    const QPoint pos = viewport()->mapTo(m_owner, event->position().toPoint());
    m_owner->MouseDoublePress(m_owner->GetHitInfo(pos), event->button(), event->modifiers());
}

// Sets accept only for a header object of this same tree list that carries a column; for other
// objects, and when the drag leaves, the caller's value stands.
void TdxTreeListHeader::DragOver(TDragObject *source, int x, int y, TDragState state, bool &accept)
{
    auto *drag = dynamic_cast<TdxHeaderDragObject *>(source);
    if (state == dsDragLeave || !drag || drag->TreeList() != m_owner || !drag->Column())
        return;
    accept = m_owner->HeaderDropAt(drag->Column()->Index(), mapTo(m_owner, QPoint(x, y))) == hdMove;
}

// Tests the object as DragOver does. DropListHeader gets the position itself, not the answer
// DragOver worked out.
void TdxTreeListHeader::DragDrop(TDragObject *source, int x, int y)
{
    auto *drag = dynamic_cast<TdxHeaderDragObject *>(source);
    if (drag && drag->TreeList() == m_owner && drag->Column())
        m_owner->DropListHeader(drag->Column()->Index(), mapTo(m_owner, QPoint(x, y)));
}

TdxTreeListBandHeader::TdxTreeListBandHeader(TCustomdxTreeList *owner) : QWidget(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("TreeListBandHeader"));
}

// Each band row is the font's height plus 6: a font 14 high and two rows give 40. With no rows
// shown the height of one is still asked for.
QSize TdxTreeListBandHeader::sizeHint() const
{
    return {100, (fontMetrics().height() + 6) * std::max(1, m_owner->BandRowCountShown())};
}

void TdxTreeListBandHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // BandHeaderRect is used in this widget's own coordinates, unlike the mouse positions below,
    // which are mapped to the owner.
    for (int band : m_owner->BandDisplayOrder())
        m_owner->DrawBandHeader(painter, m_owner->BandHeaderRect(band), band);
}

void TdxTreeListBandHeader::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = mapTo(m_owner, event->position().toPoint());
    m_owner->BandMousePress(m_owner->GetHitInfo(pos), event->button());
}

void TdxTreeListBandHeader::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = mapTo(m_owner, event->position().toPoint());
    m_owner->BandMouseRelease(m_owner->GetHitInfo(pos), event->button());
}

void TdxTreeListBandHeader::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = mapTo(m_owner, event->position().toPoint());
    // The drag gets the bare position, not a hit, since Qt keeps sending moves to the pressed
    // widget after the pointer has left it.
    if (event->buttons() & Qt::LeftButton)
        m_owner->BandMouseDrag(pos);
    m_owner->MouseMoveWithButtons(m_owner->GetHitInfo(pos), event->buttons(), event->modifiers());
}

void TdxTreeListBandHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Taken before the edge is handled, so MouseDoublePress is told what was clicked even if the
    // band's width changes in between.
    const TdxTreeListHitInfo hit = m_owner->GetHitInfo(mapTo(m_owner, event->position().toPoint()));
    if (event->button() == Qt::LeftButton && hit.hitType == htBandEdge)
        m_owner->BandEdgeDoubleClick(hit.band);
    m_owner->MouseDoublePress(hit, event->button(), event->modifiers());
}

TdxTreeListStatusBar::TdxTreeListStatusBar(TCustomdxTreeList *owner) : QWidget(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("TreeListStatusBar"));
    setMouseTracking(true);
}

QSize TdxTreeListStatusBar::sizeHint() const
{
    // A small font does not shrink the bar below 17 pixels; a font 14 high gives 19.
    return {100, std::max(17, fontMetrics().height() + 5)};
}

// In the bar's own coordinates, centred in its height: a bar 21 high puts the button at y 5, over
// x 3 to 14.
QRect TdxTreeListStatusBar::ButtonRect() const
{
    // Hover and press use this place whether or not the button is drawn.
    return QRect(3, (height() - 11) / 2, 12, 11);
}

void TdxTreeListStatusBar::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Dark));
    QRect textRect = rect().adjusted(2, 2, -2, -2);
    if (m_owner->StatusBarHasButton()) {
        // The text then starts at x 20, five pixels clear of the button, whose last column is x
        // 14.
        textRect.setLeft(textRect.left() + 18);
        const QRect button = ButtonRect();
        // The pressed look needs the pointer on the button as well: dragged off with the mouse
        // held, it returns to the plain colours.
        const bool pressed = m_owner->StatusButtonPressed() && m_owner->StatusButtonHover;
        const bool hot = m_owner->StatusButtonHover && !m_owner->StatusButtonPressed();
        QColor fill = pal.color(QPalette::Button), cross = pal.color(QPalette::ButtonText);
        if (hot) {
            fill = pal.color(QPalette::Base);
            cross = pal.color(QPalette::Shadow);
        } else if (pressed) {
            fill = pal.color(QPalette::Shadow);
            cross = pal.color(QPalette::Base);
        }
        painter.fillRect(button, fill);
        const QRect inner = button.adjusted(2, 2, -2, -2);
        painter.setPen(QPen(cross, 2));
        painter.drawLine(inner.topLeft(), inner.bottomRight());
        painter.drawLine(inner.topRight(), inner.bottomLeft());
    }
    painter.setFont(m_owner->font());
    painter.setPen(pal.color(QPalette::Light));
    painter.setClipRect(rect());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     m_owner->StatusPanelText());
}

void TdxTreeListStatusBar::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = mapTo(m_owner, event->position().toPoint());
    m_owner->MousePress(m_owner->GetHitInfo(pos), event->button(), event->modifiers());
}

void TdxTreeListStatusBar::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = mapTo(m_owner, event->position().toPoint());
    m_owner->MouseRelease(m_owner->GetHitInfo(pos), event->button());
}

void TdxTreeListStatusBar::mouseMoveEvent(QMouseEvent *event)
{
    m_owner->MouseMove(m_owner->GetHitInfo(mapTo(m_owner, event->position().toPoint())));
}

TdxTreeListDelegate::TdxTreeListDelegate(TCustomdxTreeList *owner)
    : QStyledItemDelegate(owner), m_owner(owner)
{
}

void TdxTreeListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    TdxTreeListNode *node = m_owner->Model()->nodeOf(index);
    const int column = m_owner->Model()->columnIndexOf(index.column());
    if (!node)
        return;
    QRect rect = option.rect;
    if (index.column() == 0) {
        const int image = node->ImageIndex();
        // A node without a valid image index gets no gap either: its text starts at the cell's
        // left edge.
        if (image >= 0 && image < m_owner->Images.size()) {
            // Centred by height: in a row from y 0 to 19 the centre is 9, so the picture covers y
            // 1 to 16.
            const QRect icon(rect.left() + 1, rect.center().y() - 8, 16, 16);
            m_owner->Images.at(image).paint(painter, icon);
            rect.setLeft(rect.left() + NodeImageSpace);
        }
    }
    // A list that selects whole rows marks the whole focused row, unless it edits its cells: then the
    // cell that keys and clicks reached shows as in any other list.
    const bool wholeRow = m_owner->Options().testFlag(aoRowSelect) && !m_owner->EditsCells();
    const bool focusedCell =
        node == m_owner->FocusedNode() && (wholeRow || column == m_owner->FocusedColumn());
    // The selected state comes from the node, as the view's own selection mode is off and
    // option.state says nothing about it.
    m_owner->DrawCell(*painter, rect, node, column, node->Selected(), focusedCell);
}

// Only the width of the base class's answer is kept; the height is the same for each row, as the
// view's uniform row heights require.
QSize TdxTreeListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(m_owner->DefaultRowHeight);
    return size;
}
