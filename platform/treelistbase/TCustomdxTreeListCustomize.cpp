// The tree list base: header drags out of the customize form's lists, the look of its group
// lists and the banded control's page change.
#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistbase/TCustomdxTreeListControl.h"
#include "platform/treelistbase/TdxTreeListCustomizeForm.h"

#include <QApplication>
#include <QTabWidget>

void TCustomdxTreeList::SetFlatLookAndFeel(bool flat)
{
    m_flatLookAndFeel = flat;
    if (m_customizeForm)
        m_customizeForm->LookAndFeelChanged();
}

bool TCustomdxTreeList::BeginListHeaderDrag(int column)
{
    if (!CanDragColumnHeader(column))
        return false;
    BeginColumnHeaderDrag(column);
    return true;
}

bool TCustomdxTreeList::DropListHeader(int column, const QPoint &pos)
{
    if (!HeaderDragging || column < 0 || column >= ColumnCount() || HeaderDropAt(column, pos) != hdMove)
        return false;
    Columns(column)->SetVisible(true);
    EndColumnHeaderDrag(column, hdMove);
    return true;
}

void TCustomdxTreeList::EndListHeaderDrag(TdxTreeListColumn *column, bool created)
{
    if (HeaderDragging) {
        if (column)
            EndColumnHeaderDrag(column->Index(), hdRefused);
        else
            EndHeaderDrag(false);
    }
    HeaderDroppedFromList();
    // A column made for the drag that did not reach the header goes again.
    if (created && column && !column->Visible()) {
        const int index = column->Index();
        if (IsGroupColumn(index))
            RemoveGroupColumn(index);
    }
    if (m_customizeForm)
        m_customizeForm->RefreshLists();
}

void TCustomdxTreeListControl::CustomizePageChange(QTabWidget *pageControl)
{
    if (!pageControl)
        return;
    QWidget *page = pageControl->currentWidget();
    if (page && QApplication::layoutDirection() == Qt::RightToLeft) {
        const QRect client = page->parentWidget()->contentsRect();
        const int border = 0; // pages draw no border of their own
        page->setGeometry(client.left() + border, page->y(), client.width() - border - 4, page->height());
    }
    if (!CanCustomizeBands)
        return;
    if (TdxTreeListCustomizeForm *form = CustomizeForm())
        if (QWidget *panel = form->BandButtonPanel())
            panel->setVisible(pageControl->currentIndex() == 0);
}
