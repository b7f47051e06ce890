// Window teardown while a new row is named, and the context-menu request of the rows.
#include "treelist/QelTreeList.h"

#include "platform/treelistbase/TdxTreeListModel.h"
#include "platform/treelistbase/TdxTreeListView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <algorithm>

void TQelTreeList::DestroyWnd()
{
    if (!NamingNewNode)
        return;
    // The row is not posted from a window that goes away.
    HideEditor();
    InsertingNode = false;
    NamingNewNode = false;
}

namespace
{
// A menu opened by keys shows its first item highlighted, so that Return takes it.
void highlightFirstItem()
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return;
    for (QAction *item : menu->actions())
        if (item->isVisible() && item->isEnabled() && !item->isSeparator()) {
            menu->setActiveAction(item);
            return;
        }
}
} // namespace

void TQelTreeList::ContextMenuRequest(const QContextMenuEvent &event)
{
    const bool keyboard = event.reason() == QContextMenuEvent::Keyboard;
    if (QApplication::layoutDirection() == Qt::RightToLeft) {
        // Cancel mode: a press or drag in progress ends before the menu takes the mouse.
        if (QWidget *grabber = QWidget::mouseGrabber(); grabber && (grabber == this || isAncestorOf(grabber)))
            grabber->releaseMouse();
    }
    if (keyboard && event.modifiers().testFlag(Qt::ControlModifier)) {
        // Ctrl with the menu key or Shift+F10: the header menu, under the focused column's header.
        if (HeaderMenuByKeys())
            highlightFirstItem();
        return;
    }
    // A menu asked for from the keyboard opens at the focused cell.
    const QPoint point = keyboard ? KeyboardMenuPoint() : View()->viewport()->mapTo(this, event.pos());
    bool handled = false;
    DoContextPopup(point, handled);
    if (keyboard)
        highlightFirstItem();
}

bool TQelTreeList::HeaderMenuByKeys()
{
    TdxTreeListHeader *header = Header();
    if (!header || !header->isVisible())
        return false;
    TdxTreeListHitInfo hit;
    hit.hitType = htColumn;
    hit.column = FocusedColumn() >= 0 && FocusedColumn() < ColumnCount() ? FocusedColumn() : -1;
    const int section = hit.column >= 0 ? Model()->viewColumnOf(hit.column) : -1;
    const int x = section >= 0 ? std::max(0, header->sectionViewportPosition(section)) : 0;
    return HeaderMenuPress(hit, header->mapTo(this, QPoint(x, header->height())));
}
