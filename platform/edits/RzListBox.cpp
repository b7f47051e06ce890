/*
 * Gives a list widget access by row number, storing each row's value in its item under
 * Qt::UserRole, so that the value goes wherever the row goes. The reading methods answer with an
 * empty result for a row that does not exist.
 */
#include "platform/edits/RzListBox.h"

#include <algorithm>

TRzListBox::TRzListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *) {
        if (OnClick)
            OnClick(this);
    });
}

int TRzListBox::AddItem(const QString &text, const QVariant &object)
{
    InsertItem(count(), text, object);
    return count() - 1;
}

void TRzListBox::InsertItem(int index, const QString &text, const QVariant &object)
{
    auto item = std::make_unique<QListWidgetItem>(text);
    item->setData(Qt::UserRole, object);
    // A row number outside the list is moved to its nearest end: 9 in a list of 3 appends, -1 puts
    // the row first.
    insertItem(std::clamp(index, 0, count()), item.release()); // the list takes the row
}

QString TRzListBox::ItemText(int index) const
{
    const QListWidgetItem *row = item(index);
    return row ? row->text() : QString();
}

QVariant TRzListBox::ItemObject(int index) const
{
    const QListWidgetItem *row = item(index);
    return row ? row->data(Qt::UserRole) : QVariant();
}

int TRzListBox::ItemIndex() const
{
    const QListWidgetItem *row = currentItem();
    // The current row can be unselected, so both are checked.
    return row && row->isSelected() ? currentRow() : -1;
}

void TRzListBox::SetItemIndex(int index)
{
    if (index >= 0 && index < count()) {
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    } else {
        clearSelection();
        setCurrentRow(-1);
    }
}

void TRzListBox::SetVisibleRows(int rows)
{
    m_visibleRows = std::max(rows, 1);
    // An empty list has no row to measure, so the font gives an estimate; rows added later do not
    // change the height.
    const int rowHeight = count() > 0 ? sizeHintForRow(0) : fontMetrics().height() + 2;
    setFixedHeight(m_visibleRows * rowHeight + 2 * frameWidth());
}
