// The typed column classes of both families under their names, in the order the program registers
// them.
#include "columns/dbgrid/QelGrComs.h"
#include "columns/typed/QelColumnClassRegistry.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsMultyType.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "columns/typed/QelHourSpinColumns.h"
#include "columns/typed/QelPercentColumns.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"

#include <QMetaObject>

namespace
{
template <class T> TdxTreeListColumn *make(TCustomdxTreeList *owner)
{
    return new T(owner);
}

const TQelColumnClassRow kColumnClasses[] = {
    {"QelTreelistColumn", cfTreeList, make<QelTreelistColumn>},
    {"QelTreeListButtonColumn", cfTreeList, make<QelTreeListButtonColumn>},
    {"QelTreeListDateTimeColumn", cfTreeList, make<QelTreeListDateTimeColumn>},
    {"QelTreeListCalcColumn", cfTreeList, make<QelTreeListCalcColumn>},
    {"QelTreeListCheckColumn", cfTreeList, make<QelTreeListCheckColumn>},
    {"QelTreeListCurrencyColumn", cfTreeList, make<QelTreeListCurrencyColumn>},
    {"QelTreeListDataFieldColumn", cfTreeList, make<QelTreeListDataFieldColumn>},
    {"QelTreeListDateColumn", cfTreeList, make<QelTreeListDateColumn>},
    {"QelTreeListHyperLinkColumn", cfTreeList, make<QelTreeListHyperLinkColumn>},
    {"QelTreeListImageColumn", cfTreeList, make<QelTreeListImageColumn>},
    {"QelTreelistMaskColumn", cfTreeList, make<QelTreelistMaskColumn>},
    {"QelTreeListMemoColumn", cfTreeList, make<QelTreeListMemoColumn>},
    {"QelTreeListPickColumn", cfTreeList, make<QelTreeListPickColumn>},
    {"QelTreeListSubsetPickColumn", cfTreeList, make<QelTreeListSubsetPickColumn>},
    {"QelTreeListSpinColumn", cfTreeList, make<QelTreeListSpinColumn>},
    {"QelHourColumn", cfTreeList, make<QelHourColumn>},
    {"QelTreeListTimeColumn", cfTreeList, make<QelTreeListTimeColumn>},
    {"QelTreeListTranslatedColumn", cfTreeList, make<QelTreeListTranslatedColumn>},
    {"QelTreeListMultyTypeColumn", cfTreeList, make<QelTreeListMultyTypeColumn>},
    {"QelTreeListCalculatedColumn", cfTreeList, make<QelTreeListCalculatedColumn>},
    {"QelTreeListCalculatedImageColumn", cfTreeList, make<QelTreeListCalculatedImageColumn>},
    {"QelTreeListBitColumn", cfTreeList, make<QelTreeListBitColumn>},
    {"QelTreeListHourSpinColumn", cfTreeList, make<QelTreeListHourSpinColumn>},
    {"QelTreelistPercentColumn", cfTreeList, make<QelTreelistPercentColumn>},
    {"TQelGridColumn", cfGrid, make<TQelGridColumn>},
    {"TQelGridButtonColumn", cfGrid, make<TQelGridButtonColumn>},
    {"TQelGridDateTimeColumn", cfGrid, make<TQelGridDateTimeColumn>},
    {"TQelGridCalcColumn", cfGrid, make<TQelGridCalcColumn>},
    {"TQelGridCheckColumn", cfGrid, make<TQelGridCheckColumn>},
    {"TQelGridCurrencyColumn", cfGrid, make<TQelGridCurrencyColumn>},
    {"TQelGridDataFieldColumn", cfGrid, make<TQelGridDataFieldColumn>},
    {"TQelGridDateColumn", cfGrid, make<TQelGridDateColumn>},
    {"TQelGridHyperLinkColumn", cfGrid, make<TQelGridHyperLinkColumn>},
    {"TQelGridImageColumn", cfGrid, make<TQelGridImageColumn>},
    {"TQelGridMaskColumn", cfGrid, make<TQelGridMaskColumn>},
    {"TQelGridMemoColumn", cfGrid, make<TQelGridMemoColumn>},
    {"TQelGridPickColumn", cfGrid, make<TQelGridPickColumn>},
    {"TQelGridSubsetPickColumn", cfGrid, make<TQelGridSubsetPickColumn>},
    {"TQelGridSpinColumn", cfGrid, make<TQelGridSpinColumn>},
    {"TQelGridHourColumn", cfGrid, make<TQelGridHourColumn>},
    {"TQelGridTimeColumn", cfGrid, make<TQelGridTimeColumn>},
    {"TQelGridTranslatedColumn", cfGrid, make<TQelGridTranslatedColumn>},
    {"TQelGridPercentColumn", cfGrid, make<TQelGridPercentColumn>},
    {"TQelGridRTFColumn", cfGrid, make<TQelGridRTFColumn>},
    {"TQelGridMultyColumn", cfGrid, make<TQelGridMultyColumn>},
    {"TQelGridNewColumn", cfGrid, make<TQelGridNewColumn>},
    {"TQelGridCalculatedColumn", cfGrid, make<TQelGridCalculatedColumn>},
    {"TQelGridCalculatedImageColumn", cfGrid, make<TQelGridCalculatedImageColumn>},
    {"TQelGridNumericColumn", cfGrid, make<TQelGridNumericColumn>},
    {"TQelGridAttributeColumn", cfGrid, make<TQelGridAttributeColumn>},
};
} // namespace

std::span<const TQelColumnClassRow> QelColumnClassRows()
{
    return kColumnClasses;
}

bool IsQelColumnOfFamily(const TdxTreeListColumn *column, TQelColumnFamily family)
{
    if (!column)
        return false;
    for (const QMetaObject *meta = column->metaObject(); meta; meta = meta->superClass())
        for (const TQelColumnClassRow &row : kColumnClasses)
            if (row.Family == family && qstrcmp(meta->className(), row.Name) == 0)
                return true;
    return false;
}

void RegisterQelColumnFamily(TQelColumnFamily family)
{
    for (const TQelColumnClassRow &row : kColumnClasses)
        if (row.Family == family)
            RegisterColumnClass(QString::fromLatin1(row.Name), row.Factory);
}

void RegisterQelColumnClasses()
{
    RegisterQelColumnFamily(cfTreeList);
}
