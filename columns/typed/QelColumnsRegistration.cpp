// The typed column classes of both families under their names, in the order the program registers
// them.
#include "columns/dbgrid/QelGrComs.h"
#include "columns/typed/QelColumnClassRegistry.h"
#include "columns/typed/QelColumnValues.h"
#include "columns/typed/QelColumns.h"
#include "columns/typed/QelColumnsDate.h"
#include "columns/typed/QelColumnsDesignInfo.h"
#include "columns/typed/QelColumnsHour.h"
#include "columns/typed/QelColumnsMultyType.h"
#include "columns/typed/QelColumnsNumber.h"
#include "columns/typed/QelColumnsPick.h"
#include "columns/typed/QelHourSpinColumns.h"
#include "columns/typed/QelPercentColumns.h"
#include "platform/treelistcolumns/TdxTreeListColumnClasses.h"

#include <QMetaObject>
#include <algorithm>
#include <vector>

namespace
{
// Gives each column class a plain function that can stand in a table row as its Factory. A class
// named in the table therefore needs a constructor that takes the owning tree list, or its row
// does not compile.
template <class T> TdxTreeListColumn *make(TCustomdxTreeList *owner)
{
    return new T(owner);
}

// The class's display and cell-drawing steps read only the cell's stored text and the column's
// settings (CsvTextsByStoredText).
constexpr bool kByStored = true;

// The design-information export: a listed class at its place in the export's table of classes, with
// its class attributes; a class written as the listed class it descends from; a class not written.
constexpr TQelColumnDesignInfo listed(int rank, TQelColumnClassAttributes attributes)
{
    // The rank sets how early QelDesignInfoRowOf tries the class. The attributes must not be
    // empty, because listedRowsOf drops a listed row without them.
    return {TQelDesignInfoUse::Listed, rank, attributes};
}
// Needs no rank or attributes: listedRowsOf skips the row, and the search by inheritance then
// reaches the ancestor's. A QelTreeListSubsetPickColumn, for example, gets the row of
// QelTreeListPickColumn, rank 6.
constexpr TQelColumnDesignInfo kAsAncestor{TQelDesignInfoUse::AsAncestor};
constexpr TQelColumnDesignInfo kNotWritten{TQelDesignInfoUse::NotWritten};

// Each name must equal the class name in the Qt meta-object, since the lookups below compare the
// two as text. Row order matters twice: classes are registered in it, and it settles ties between
// equal ranks. The grid rows leave out the last field, which then takes its default.
const TQelColumnClassRow kColumnClasses[] = {
    {"QelTreelistColumn", cfTreeList, make<QelTreelistColumn>, listed(1, QelDesignInfoTreeText), kByStored},
    {"QelTreeListButtonColumn", cfTreeList, make<QelTreeListButtonColumn>, listed(10, QelDesignInfoKeyOnly),
     kByStored},
    {"QelTreeListDateTimeColumn", cfTreeList, make<QelTreeListDateTimeColumn>, kAsAncestor, kByStored},
    {"QelTreeListCalcColumn", cfTreeList, make<QelTreeListCalcColumn>, kNotWritten, kByStored},
    {"QelTreeListCheckColumn", cfTreeList, make<QelTreeListCheckColumn>, listed(10, QelDesignInfoKeyOnly),
     kByStored},
    {"QelTreeListCurrencyColumn", cfTreeList, make<QelTreeListCurrencyColumn>,
     listed(5, QelDesignInfoTreeCurrency), kByStored},
    {"QelTreeListDataFieldColumn", cfTreeList, make<QelTreeListDataFieldColumn>,
     listed(2, QelDesignInfoTreeDataField), kByStored},
    {"QelTreeListDateColumn", cfTreeList, make<QelTreeListDateColumn>, listed(3, QelDesignInfoTreeDate),
     kByStored},
    {"QelTreeListHyperLinkColumn", cfTreeList, make<QelTreeListHyperLinkColumn>, kNotWritten, kByStored},
    {"QelTreeListImageColumn", cfTreeList, make<QelTreeListImageColumn>, listed(7, QelDesignInfoTreeImage),
     kByStored},
    {"QelTreelistMaskColumn", cfTreeList, make<QelTreelistMaskColumn>, kNotWritten, kByStored},
    {"QelTreeListMemoColumn", cfTreeList, make<QelTreeListMemoColumn>, listed(9, QelDesignInfoTreeMemo),
     kByStored},
    {"QelTreeListPickColumn", cfTreeList, make<QelTreeListPickColumn>, listed(6, QelDesignInfoTreePick),
     kByStored},
    {"QelTreeListSubsetPickColumn", cfTreeList, make<QelTreeListSubsetPickColumn>, kAsAncestor, kByStored},
    {"QelTreeListSpinColumn", cfTreeList, make<QelTreeListSpinColumn>, listed(8, QelDesignInfoTreeSpin),
     kByStored},
    {"QelHourColumn", cfTreeList, make<QelHourColumn>, kAsAncestor, kByStored},
    {"QelTreeListTimeColumn", cfTreeList, make<QelTreeListTimeColumn>, listed(4, QelDesignInfoKeyOnly),
     kByStored},
    {"QelTreeListTranslatedColumn", cfTreeList, make<QelTreeListTranslatedColumn>, kAsAncestor, kByStored},
    {"QelTreeListMultyTypeColumn", cfTreeList, make<QelTreeListMultyTypeColumn>, kAsAncestor, kByStored},
    {"QelTreeListCalculatedColumn", cfTreeList, make<QelTreeListCalculatedColumn>, kAsAncestor, kByStored},
    {"QelTreeListCalculatedImageColumn", cfTreeList, make<QelTreeListCalculatedImageColumn>, kAsAncestor,
     kByStored},
    {"QelTreeListBitColumn", cfTreeList, make<QelTreeListBitColumn>, listed(11, QelDesignInfoTreeBit),
     kByStored},
    {"QelTreeListHourSpinColumn", cfTreeList, make<QelTreeListHourSpinColumn>, kAsAncestor, kByStored},
    {"QelTreelistPercentColumn", cfTreeList, make<QelTreelistPercentColumn>, kAsAncestor, kByStored},
    {"TQelGridColumn", cfGrid, make<TQelGridColumn>, listed(1, QelDesignInfoGridText)},
    {"TQelGridButtonColumn", cfGrid, make<TQelGridButtonColumn>, listed(3, QelDesignInfoKeyOnly)},
    {"TQelGridDateTimeColumn", cfGrid, make<TQelGridDateTimeColumn>, kAsAncestor},
    {"TQelGridCalcColumn", cfGrid, make<TQelGridCalcColumn>, kNotWritten},
    {"TQelGridCheckColumn", cfGrid, make<TQelGridCheckColumn>, kNotWritten},
    {"TQelGridCurrencyColumn", cfGrid, make<TQelGridCurrencyColumn>, listed(4, QelDesignInfoGridCurrency)},
    {"TQelGridDataFieldColumn", cfGrid, make<TQelGridDataFieldColumn>, listed(2, QelDesignInfoGridDataField)},
    {"TQelGridDateColumn", cfGrid, make<TQelGridDateColumn>, listed(3, QelDesignInfoKeyOnly)},
    {"TQelGridHyperLinkColumn", cfGrid, make<TQelGridHyperLinkColumn>, kNotWritten},
    {"TQelGridImageColumn", cfGrid, make<TQelGridImageColumn>, listed(5, QelDesignInfoGridImage)},
    {"TQelGridMaskColumn", cfGrid, make<TQelGridMaskColumn>, kNotWritten},
    {"TQelGridMemoColumn", cfGrid, make<TQelGridMemoColumn>, listed(3, QelDesignInfoKeyOnly)},
    {"TQelGridPickColumn", cfGrid, make<TQelGridPickColumn>, listed(3, QelDesignInfoKeyOnly)},
    {"TQelGridSubsetPickColumn", cfGrid, make<TQelGridSubsetPickColumn>, kAsAncestor},
    {"TQelGridSpinColumn", cfGrid, make<TQelGridSpinColumn>, listed(3, QelDesignInfoKeyOnly)},
    {"TQelGridHourColumn", cfGrid, make<TQelGridHourColumn>, kAsAncestor},
    {"TQelGridTimeColumn", cfGrid, make<TQelGridTimeColumn>, listed(3, QelDesignInfoKeyOnly)},
    {"TQelGridTranslatedColumn", cfGrid, make<TQelGridTranslatedColumn>, kAsAncestor},
    {"TQelGridPercentColumn", cfGrid, make<TQelGridPercentColumn>, kAsAncestor},
    {"TQelGridRTFColumn", cfGrid, make<TQelGridRTFColumn>, kAsAncestor},
    {"TQelGridMultyColumn", cfGrid, make<TQelGridMultyColumn>, kAsAncestor},
    {"TQelGridNewColumn", cfGrid, make<TQelGridNewColumn>, kAsAncestor},
    {"TQelGridCalculatedColumn", cfGrid, make<TQelGridCalculatedColumn>, kAsAncestor},
    {"TQelGridCalculatedImageColumn", cfGrid, make<TQelGridCalculatedImageColumn>, kAsAncestor},
    {"TQelGridNumericColumn", cfGrid, make<TQelGridNumericColumn>, kAsAncestor},
    {"TQelGridAttributeColumn", cfGrid, make<TQelGridAttributeColumn>, kAsAncestor},
};
} // namespace

// A view of the table itself, not a copy. The table has static storage, so the span and pointers
// to its rows stay valid until the program ends.
std::span<const TQelColumnClassRow> QelColumnClassRows()
{
    return kColumnClasses;
}

// True also for a class that has no row itself but descends from one that has. The
// design-information use plays no part, so a class marked kNotWritten counts too. A null column
// belongs to no family.
bool IsQelColumnOfFamily(const TdxTreeListColumn *column, TQelColumnFamily family)
{
    if (!column)
        return false;
    // Climbs from the column's own class to the root, where superClass() gives null and ends the
    // loop. Each level is compared with the rows of the wanted family only.
    for (const QMetaObject *meta = column->metaObject(); meta; meta = meta->superClass())
        for (const TQelColumnClassRow &row : kColumnClasses)
            if (row.Family == family && qstrcmp(meta->className(), row.Name) == 0)
                return true;
    return false;
}

namespace
{
// The family's listed rows in rank order; rows of one rank in registry order.
std::vector<const TQelColumnClassRow *> listedRowsOf(TQelColumnFamily family)
{
    // Holds pointers into the static table, so sorting moves no rows and the result can be kept.
    std::vector<const TQelColumnClassRow *> rows;
    for (const TQelColumnClassRow &row : kColumnClasses)
        if (row.Family == family && row.DesignInfo.Use == TQelDesignInfoUse::Listed &&
            row.DesignInfo.Attributes)
            rows.push_back(&row);
    // The sort has to be stable to keep table order within a rank. In the tree-list family the
    // button and check columns share rank 10, so button stays ahead of check, and the bit column
    // follows with 11.
    std::stable_sort(rows.begin(), rows.end(), [](const TQelColumnClassRow *a, const TQelColumnClassRow *b) {
        return a->DesignInfo.Rank < b->DesignInfo.Rank;
    });
    return rows;
}
} // namespace

// Finds the row under which the design-information export writes a column. The first match in rank
// order wins, not the closest ancestor, so a listed class that descends from another listed class
// needs the lower rank to be found under its own row. Gives null when neither the class nor an
// ancestor is listed in the family.
const TQelColumnClassRow *QelDesignInfoRowOf(const TdxTreeListColumn *column, TQelColumnFamily family)
{
    // Built once, on the first call, and reused afterwards. The family value is the index below,
    // so the two lists must stand in the order of the enumeration's values.
    static const std::vector<const TQelColumnClassRow *> listed[] = {listedRowsOf(cfTreeList),
                                                                     listedRowsOf(cfGrid)};
    if (!column)
        return nullptr;
    // inherits() accepts the class itself and its ancestors. QelTreeListBitColumn derives from the
    // platform's check column and not from QelTreeListCheckColumn, so it passes the rank 10 rows
    // and matches its own at 11.
    for (const TQelColumnClassRow *row : listed[family])
        if (column->inherits(row->Name))
            return row;
    return nullptr;
}

// Unlike the two lookups above, this one accepts only the column's exact class and searches both
// families. A subclass with its own meta-object but no row gives null, even if its base class has
// one.
const TQelColumnClassRow *QelColumnClassRowOf(const TdxTreeListColumn *column)
{
    if (!column)
        return nullptr;
    // The name comes from the most derived class that declares Q_OBJECT; a subclass without the
    // macro reports its base's name and so gets the base's row.
    const char *name = column->metaObject()->className();
    for (const TQelColumnClassRow &row : kColumnClasses)
        if (qstrcmp(name, row.Name) == 0)
            return &row;
    return nullptr;
}

// Hands the family's names and factories to the platform's class registry in table order. Rows of
// the other family are passed over, so each family can be registered on its own.
void RegisterQelColumnFamily(TQelColumnFamily family)
{
    for (const TQelColumnClassRow &row : kColumnClasses)
        if (row.Family == family)
            RegisterColumnClass(QString::fromLatin1(row.Name), row.Factory);
}

// Registers the tree-list family alone. The grid classes need a separate
// RegisterQelColumnFamily(cfGrid), though the lookups above find their rows without any
// registration, as they read the table directly.
void RegisterQelColumnClasses()
{
    RegisterQelColumnFamily(cfTreeList);
}
