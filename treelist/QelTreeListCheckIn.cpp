// What the check-in controller asks of a tree list and of its node data.
#include "treelist/QelTreeList.h"

#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"

// Supplies the check-in controller with a copy of a node's data, which the caller owns, with
// columns made ready for use, with the tree's security bytes gathered in one structure, and with a
// way to set the background colour.
std::unique_ptr<IQelControllerNodeData> TQelNodeData::CloneForController() const
{
    return std::make_unique<TQelNodeData>(this);
}

void TQelTreeList::PrepareColumnsForController()
{
    for (int i = 0; i < ColumnCount(); ++i) {
        TdxTreeListColumn *column = Columns(i);
        if (auto *dataField = dynamic_cast<QelTreeListDataFieldColumn *>(column)) {
            // Only an empty list is filled, so items already loaded are kept.
            if (dataField->QelDataFieldType() > 0 && dataField->Items.isEmpty())
                FillDataFieldColumn(*dataField);
        } else if (auto *currency = dynamic_cast<QelTreeListCurrencyColumn *>(column)) {
            // A maximum of 0 is taken as not set; any other limit stays.
            if (currency->MaxValue == 0)
                currency->MaxValue = 9999999999999.0;
        }
    }
}

TQelRightsBytes TQelTreeList::TreeRights() const
{
    TQelRightsBytes b;
    b.Read1 = SecureReadByte1;
    b.Read2 = SecureReadByte2;
    b.Read5 = SecureReadByte5;
    b.Write3 = SecureWriteByte3;
    b.Write4 = SecureWriteByte4;
    b.Write6 = SecureWriteByte6;
    b.Write7 = SecureWriteByte7;
    b.Write8 = SecureWriteByte8;
    return b;
}

void TQelTreeList::SetControllerColor(const QColor &color)
{
    // Changing a copy of the current palette keeps its other colours.
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}
