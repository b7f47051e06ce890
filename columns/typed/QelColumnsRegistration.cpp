// The typed column classes of both families under their names, in the order the program registers
// them.
#include "columns/dbgrid/QelGrComs.h"
#include "columns/typed/QelColumnClassRegistry.h"
#include "columns/typed/QelColumnValues.h"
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

// Stored: the class shows its stored text and has no cell-drawing step; by stored text: its display
// and cell-drawing steps read only the cell's text and the column's settings, on any thread; amount:
// the currency column's steps, written from the stored text.
constexpr TQelCsvFastForm kStored = TQelCsvFastForm::Stored, kByStored = TQelCsvFastForm::ByStoredText,
                          kAmount = TQelCsvFastForm::Amount;

const TQelColumnClassRow kColumnClasses[] = {
    {"QelTreelistColumn", cfTreeList, make<QelTreelistColumn>, kStored},
    {"QelTreeListButtonColumn", cfTreeList, make<QelTreeListButtonColumn>, kByStored},
    {"QelTreeListDateTimeColumn", cfTreeList, make<QelTreeListDateTimeColumn>, kByStored},
    {"QelTreeListCalcColumn", cfTreeList, make<QelTreeListCalcColumn>, kStored},
    {"QelTreeListCheckColumn", cfTreeList, make<QelTreeListCheckColumn>, kStored},
    {"QelTreeListCurrencyColumn", cfTreeList, make<QelTreeListCurrencyColumn>, kAmount},
    {"QelTreeListDataFieldColumn", cfTreeList, make<QelTreeListDataFieldColumn>, kStored},
    {"QelTreeListDateColumn", cfTreeList, make<QelTreeListDateColumn>, kByStored},
    {"QelTreeListHyperLinkColumn", cfTreeList, make<QelTreeListHyperLinkColumn>, kStored},
    {"QelTreeListImageColumn", cfTreeList, make<QelTreeListImageColumn>, kByStored},
    {"QelTreelistMaskColumn", cfTreeList, make<QelTreelistMaskColumn>, kStored},
    {"QelTreeListMemoColumn", cfTreeList, make<QelTreeListMemoColumn>, kStored},
    {"QelTreeListPickColumn", cfTreeList, make<QelTreeListPickColumn>, kStored},
    {"QelTreeListSubsetPickColumn", cfTreeList, make<QelTreeListSubsetPickColumn>, kStored},
    {"QelTreeListSpinColumn", cfTreeList, make<QelTreeListSpinColumn>, kStored},
    {"QelHourColumn", cfTreeList, make<QelHourColumn>, kByStored},
    {"QelTreeListTimeColumn", cfTreeList, make<QelTreeListTimeColumn>, kStored},
    {"QelTreeListTranslatedColumn", cfTreeList, make<QelTreeListTranslatedColumn>, kStored},
    {"QelTreeListMultyTypeColumn", cfTreeList, make<QelTreeListMultyTypeColumn>, kByStored},
    {"QelTreeListCalculatedColumn", cfTreeList, make<QelTreeListCalculatedColumn>, kAmount},
    {"QelTreeListCalculatedImageColumn", cfTreeList, make<QelTreeListCalculatedImageColumn>, kByStored},
    {"QelTreeListBitColumn", cfTreeList, make<QelTreeListBitColumn>, kStored},
    {"QelTreeListHourSpinColumn", cfTreeList, make<QelTreeListHourSpinColumn>, kByStored},
    {"QelTreelistPercentColumn", cfTreeList, make<QelTreelistPercentColumn>, kByStored},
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

const TQelColumnClassRow *QelColumnClassRowOf(const TdxTreeListColumn *column)
{
    if (!column)
        return nullptr;
    const char *name = column->metaObject()->className();
    for (const TQelColumnClassRow &row : kColumnClasses)
        if (qstrcmp(name, row.Name) == 0)
            return &row;
    return nullptr;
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
