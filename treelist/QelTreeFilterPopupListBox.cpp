/*
 * A check list that reports its ticks once, on closing. Enter closes it through CloseUp with
 * acceptance, while Escape, F4 and Alt close it without calling OnAccept.
 */
#include "QelTreeFilterPopupListBox.h"

#include <QKeyEvent>

// The disconnect cuts only the itemChanged connections that the list itself receives; those of
// other objects stay.
TQelTreeFilterPopupListBox::TQelTreeFilterPopupListBox(QWidget *parent) : TdxPopupCheckList(parent)
{
    setObjectName(QStringLiteral("QelTreeFilterPopupListBox"));
    // Rows are ticked one by one: "(All)" neither ticks the others nor follows them.
    disconnect(this, &QListWidget::itemChanged, this, nullptr);
}

QStringList TQelTreeFilterPopupListBox::TickedTexts() const
{
    QStringList out;
    for (int r = 0; r < count(); ++r)
        if (item(r)->checkState() == Qt::Checked)
            out << item(r)->text();
    return out;
}

bool TQelTreeFilterPopupListBox::FirstRowTicked() const
{
    // An empty list counts as not ticked.
    return count() > 0 && item(0)->checkState() == Qt::Checked;
}

void TQelTreeFilterPopupListBox::CloseUp(bool accept)
{
    // Hidden before the handler runs; hiding keeps the rows, so the handler can still read the
    // ticks.
    hide();
    if (accept && OnAccept)
        OnAccept(this);
}

void TQelTreeFilterPopupListBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CloseUp(true);
        return;
    case Qt::Key_Escape:
    case Qt::Key_F4:
    case Qt::Key_Alt:
        CloseUp(false);
        return;
    default:
        TdxPopupCheckList::keyPressEvent(event);
    }
}
