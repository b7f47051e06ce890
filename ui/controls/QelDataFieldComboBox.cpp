/*
 * Turns the cached entries of one type into drop-down items and translates between an item's index
 * and its key. QelDataFieldType and ClearanceID take effect only when LoadItems runs, so set both
 * before it and call SelectByKey after it.
 */
#include "ui/controls/QelDataFieldComboBox.h"

namespace
{
constexpr int KeyRole = Qt::UserRole;
}

TQelDataFieldComboBox::TQelDataFieldComboBox(QWidget *parent) : TQelComboBox(parent)
{
    SetStyle(csDropDownList);
}

void TQelDataFieldComboBox::LoadItems()
{
    clear();
    if (QelDataFieldType == pdfNONE)
        return;
    // The cache is keyed by the type's number as decimal text.
    const TQelDataFieldEntries *list = GetDataFieldLookupList(QString::number(int(QelDataFieldType)));
    if (!list)
        return;
    // Each item keeps its key as text, so that a refilled cache never leaves the box a dead object.
    for (const auto &line : FilterByClearance(*list, ClearanceID))
        addItem(line.first, line.second->Key);
}

QString TQelDataFieldComboBox::ItemKey(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return itemData(index, KeyRole).toString();
}

void TQelDataFieldComboBox::SelectByKey(const QString &Key)
{
    for (int i = 0; i < count(); ++i)
        if (ItemKey(i) == Key) {
            SetItemIndex(i);
            return;
        }
}

QString TQelDataFieldComboBox::GetSelectedKey() const
{
    // An ItemIndex of -1 fails ItemKey's range check and so gives an empty key.
    return ItemKey(ItemIndex());
}
