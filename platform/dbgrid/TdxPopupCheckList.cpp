/*
 * Builds a checkable list and keeps its optional "(All)" row in step with the entries below it.
 * SetItems fills the rows with m_applying set. Afterwards each check change, by mouse, Space or
 * Toggle, arrives through itemChanged in itemToggled, which adjusts the other rows under the same
 * flag and then calls OnChanged once. Hiding, whatever caused it, ends in OnClosed.
 */
#include "platform/dbgrid/TdxPopupCheckList.h"
#include "platform/window/KeyChar.h"

#include <QKeyEvent>
#include <QScreen>

TdxPopupCheckList::TdxPopupCheckList(QWidget *parent) : QListWidget(parent)
{
    setWindowFlags(Qt::Popup);
    setObjectName(QStringLiteral("PopupCheckList"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemChanged, this, &TdxPopupCheckList::itemToggled);
}

void TdxPopupCheckList::SetItems(const std::vector<Item> &items, const QString &allText)
{
    // The rows already belong to the list while their data and check states are set, so
    // itemChanged fires; the flag keeps OnChanged silent during filling.
    m_applying = true;
    clear();
    m_hasAll = !allText.isEmpty();
    // With no items this stays true, so a lone "(All)" row starts checked.
    bool all = true;
    for (const Item &i : items)
        all = all && i.Checked;
    if (m_hasAll) {
        auto *entry = new QListWidgetItem(allText, this);
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        entry->setCheckState(all ? Qt::Checked : Qt::Unchecked);
    }
    for (const Item &i : items) {
        auto *entry = new QListWidgetItem(i.Text, this);
        entry->setData(Qt::UserRole, i.Data);
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        entry->setCheckState(i.Checked ? Qt::Checked : Qt::Unchecked);
    }
    m_applying = false;
}

// Without an "(All)" row the answer is false, even when each entry is checked.
bool TdxPopupCheckList::AllChecked() const
{
    return m_hasAll && count() > 0 && item(0)->checkState() == Qt::Checked;
}

QList<QVariant> TdxPopupCheckList::CheckedData() const
{
    QList<QVariant> out;
    for (int r = m_hasAll ? 1 : 0; r < count(); ++r)
        if (item(r)->checkState() == Qt::Checked)
            out << item(r)->data(Qt::UserRole);
    return out;
}

void TdxPopupCheckList::Toggle(int row)
{
    // A row out of range gives null and is ignored.
    if (QListWidgetItem *entry = item(row))
        entry->setCheckState(entry->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TdxPopupCheckList::itemToggled(QListWidgetItem *entry)
{
    if (m_applying)
        return;
    m_applying = true;
    const int row = this->row(entry);
    if (m_hasAll && row == 0) {
        const Qt::CheckState state = entry->checkState();
        for (int r = 1; r < count(); ++r)
            item(r)->setCheckState(state);
    } else if (m_hasAll) {
        // With entries checked, checked, unchecked, ticking the third makes this true and checks
        // row 0; clearing one again unchecks it.
        bool all = true;
        for (int r = 1; r < count(); ++r)
            all = all && item(r)->checkState() == Qt::Checked;
        item(0)->setCheckState(all ? Qt::Checked : Qt::Unchecked);
    }
    m_applying = false;
    if (OnChanged)
        OnChanged(CheckedData(), AllChecked());
}

void TdxPopupCheckList::Popup(const QPoint &globalPos, int minWidth, int rows)
{
    // rows must be at least 1, the lower bound of the clamp; an empty list still opens one row
    // high.
    const int shown = std::clamp(count(), 1, rows);
    const int rowHeight = std::max(sizeHintForRow(0), fontMetrics().height() + 2);
    const int width = std::max(minWidth, sizeHintForColumn(0) + 32);
    resize(width, shown * rowHeight + 2 * frameWidth());
    move(globalPos);
    show();
    setFocus();
}

void TdxPopupCheckList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || IsReturnOrEnter(event->key())) {
        hide();
        return;
    }
    if (event->key() == Qt::Key_Space && currentRow() >= 0) {
        Toggle(currentRow());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TdxPopupCheckList::hideEvent(QHideEvent *event)
{
    QListWidget::hideEvent(event);
    if (OnClosed)
        OnClosed();
}
