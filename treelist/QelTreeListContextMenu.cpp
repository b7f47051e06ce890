// Window teardown while a new row is named, and the context-menu request of the rows.
#include "treelist/QelTreeList.h"

#include "platform/treelistbase/TdxTreeListView.h"

#include <QApplication>
#include <QContextMenuEvent>

void TQelTreeList::DestroyWnd()
{
    if (!NamingNewNode)
        return;
    // The row is not posted from a window that goes away.
    HideEditor();
    InsertingNode = false;
    NamingNewNode = false;
}

void TQelTreeList::ContextMenuRequest(const QContextMenuEvent &event)
{
    const bool keyboard = event.reason() == QContextMenuEvent::Keyboard;
    // A menu asked for from the keyboard opens at the client origin.
    QPoint point = keyboard ? QPoint() : View()->viewport()->mapTo(this, event.pos());
    if (QApplication::layoutDirection() == Qt::RightToLeft) {
        // Cancel mode: a press or drag in progress ends before the menu takes the mouse.
        if (QWidget *grabber = QWidget::mouseGrabber(); grabber && (grabber == this || isAncestorOf(grabber)))
            grabber->releaseMouse();
        if (keyboard)
            point = QPoint(width() - 1, 0);
    }
    bool handled = false;
    DoContextPopup(point, handled);
}
