// One server value into one cell: the read rights of the column and the column's own rule for the
// text it shows; the item lists of data-field cells.
#include "treelist/QelTreeList.h"

#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsPick.h"

const TQelTreeList::TQelSecuredColumnInfo *TQelTreeList::columnInfo(const TdxTreeListColumn *column)
{
    auto it = m_columnInfo.find(column->Id());
    if (it == m_columnInfo.end()) {
        std::pair<bool, TQelSecuredColumnInfo> entry;
        entry.first = GetSecuredColumn(column, entry.second);
        it = m_columnInfo.emplace(column->Id(), std::move(entry)).first;
    }
    return it->second.first ? &it->second.second : nullptr;
}

void TQelTreeList::prepareColumnInfo()
{
    m_columnInfo.clear();
    for (int i = 0; i < ColumnCount(); ++i)
        columnInfo(Columns(i));
}

void TQelTreeList::LoadDataFieldItems(bool allowOverride)
{
    for (int i = 0; i < ColumnCount(); ++i) {
        auto *values = dynamic_cast<IQelColumnValues *>(Columns(i));
        if (!values || values->ItemListType() <= 0)
            continue;
        if (allowOverride && OverrideDataFieldLoad)
            OverrideDataFieldLoad(this, Columns(i), values->ItemListType());
        else
            values->LoadItemList();
    }
}

void TQelTreeList::SetCellValue(TdxTreeListNode *node, QString value, const Variant &row,
                                TdxTreeListColumn *column)
{
    if (!node || !column)
        return;
    const TQelSecuredColumnInfo *info = columnInfo(column);
    auto *rules = dynamic_cast<IQelColumnValues *>(column);
    if (!info || !rules)
        return; // only typed columns take server values

    const auto *data = dynamic_cast<const TQelNodeData *>(node->Data());
    bool readable = UseSecurityOverride || !data || !data->Security;
    if (!readable) {
        static const int words[11] = {1, 2, 3, 4, 5, 6, 7, 8, 20, 21, 22};
        for (int i = 0; i < 11 && !readable; ++i)
            readable = data->Security->HasBit(words[i], info->ReadBits[size_t(i)]);
    }
    TQelCellValueContext context;
    context.Node = node;
    context.Row = row;
    context.Readable = readable;
    if (data && !data->MinutesPerDay.isEmpty())
        context.MinutesPerDay = data->MinutesPerDay;
    try {
        if (rules->ServerToCell(context, value))
            node->SetStrings(column->Index(), value);
    } catch (const std::exception &) {
        // A number or date that does not convert is shown as the server sent it, when it may be read.
        if (!readable)
            node->SetStrings(column->Index(), QString());
        else if (!value.isEmpty())
            node->SetStrings(column->Index(), value);
    }
}
